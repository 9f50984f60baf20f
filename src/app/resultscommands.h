#pragma once
// The bodies of the window's commands on the results list: "Save Results As Text File", "Copy
// Results To Clipboard" and "Save Results As Excel File". Each asks the user what it needs, shows
// the busy mark while it writes, and reports failures under its button's click procedure.
#include "platform/spreadsheet.h"

#include <functional>

namespace tv {

class Desktop;
class Dialogs;
class Pointer;
class ProgressSink;
class ResultRows;

// "Save Results As Text File": asks for the file name, asks before replacing an existing file,
// and writes the list with the busy mark showing. Failures are reported; nothing is written on
// cancel.
void saveResultsAsText(const ResultRows& list, Dialogs& dialogs, Pointer& pointer,
                       ProgressSink* progress);

// "Copy Results To Clipboard": copies the list and shows the confirmation, also when nothing
// was copied. Failures are reported.
void copyResultsToClipboard(const ResultRows& list, Dialogs& dialogs, Desktop& desktop);

// True when a spreadsheet application can take the workbook (`applicationRegistered`, by
// default the desktop's registration for .xlsx; it must not throw). When not, shows its
// message and returns false; it never reports a failure.
bool spreadsheetApplicationAvailable(
    Dialogs& dialogs,
    const std::function<bool()>& applicationRegistered = spreadsheetApplicationRegistered);

// "Save Results As Excel File": the list into a new workbook of `sheet` (writeResultsWorkbook),
// shown, with the busy mark showing meanwhile; an empty list writes nothing. Without a
// spreadsheet application it says so twice and writes nothing. Failures are reported.
void exportResultsToSpreadsheet(
    const ResultRows& list, Dialogs& dialogs, Pointer& pointer, Spreadsheet& sheet,
    const std::function<bool()>& combinedSelected,
    const std::function<bool()>& applicationRegistered = spreadsheetApplicationRegistered);

} // namespace tv
