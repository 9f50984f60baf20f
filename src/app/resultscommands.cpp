// The window's commands on the results list; the writing itself is the results library's.
// The labels follow the lines of each procedure, so a report names the line that failed.
#include "app/resultscommands.h"

#include "app/windowcontrols.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/pointer.h"
#include "results/copyresults.h"
#include "results/resultrows.h"
#include "results/savetext.h"
#include "results/spreadsheetexport.h"

namespace tv {

void saveResultsAsText(const ResultRows& list, Dialogs& dialogs, Pointer& pointer,
                       ProgressSink* progress)
{
    // Each step runs under its own numbered label, so a failure report names that step.
    Guard g(clickLocation(control::saveResultsAsText));
    QString name;
    g.run(100, [&] { name = dialogs.saveFileName(saveDialogTitle(), saveDialogFilter()); });
    // An empty name ends the command before anything is written.
    if (g.test(102, [&] { return name.isEmpty(); }))
        return;
    // Only an existing file brings up the question; declining leaves it untouched.
    if (g.test(104, [&] { return fileExists(name); })) {
        if (g.test(106, [&] { return !dialogs.question(overwriteQuestion(name), true); }))
            return;
    }
    g.run(108, [&] { pointer.setPointerMode(PointerHourglass); });
    g.run(110, [&] { saveAlignedResults(list, name, progress); });
    // The pointer is reset only after the write step.
    g.run(112, [&] { pointer.setPointerMode(PointerDefault); });
}

void copyResultsToClipboard(const ResultRows& list, Dialogs& dialogs, Desktop& desktop)
{
    Guard g(clickLocation(control::copyResults));
    g.run(100, [&] { copyAlignedResults(list, desktop); });
    // The confirmation follows the copy whatever the row count.
    g.run(102, [&] { dialogs.information(copiedToClipboardMessage()); });
}

bool spreadsheetApplicationAvailable(Dialogs& dialogs,
                                     const std::function<bool()>& applicationRegistered)
{
    // The registration is checked once, and its message is shown only when the application is
    // absent.
    const bool installed = applicationRegistered();
    if (!installed)
        dialogs.information(noSpreadsheetTestMessage());
    return installed;
}

void exportResultsToSpreadsheet(const ResultRows& list, Dialogs& dialogs, Pointer& pointer,
                                Spreadsheet& sheet, const std::function<bool()>& combinedSelected,
                                const std::function<bool()>& applicationRegistered)
{
    Guard g(clickLocation(control::exportResults));
    if (g.test(100,
               [&] { return !spreadsheetApplicationAvailable(dialogs, applicationRegistered); })) {
        // The check above has already shown its own message, so the user sees two.
        g.run(102, [&] { dialogs.information(noSpreadsheetMessage()); });
        return;
    }
    // An empty list returns before the hourglass is set, so no pointer reset is needed.
    if (g.test(104, [&] { return list.rows() == 0; }))
        return;
    g.run(106, [&] { pointer.setPointerMode(PointerHourglass); });
    // The workbook writer is handed the guard, and the labels jump from 106 to 134 around it.
    writeResultsWorkbook(list, sheet, g, combinedSelected);
    g.run(134, [&] { pointer.setPointerMode(PointerDefault); });
}

} // namespace tv
