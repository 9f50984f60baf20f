/*
 * Builds the column-aligned text of the ticked rows and puts it on the clipboard, retrying each
 * clipboard call because another program may hold the clipboard. Widths are measured over the list
 * before the rows are walked, so every line lines up.
 */
#include "results/copyresults.h"

#include "platform/desktop.h"
#include "results/alignedtext.h"
#include "results/resultrows.h"
#include "results/rowwalk.h"

namespace tv {

QString copiedToClipboardMessage()
{
    return QStringLiteral("Results have been copied to the clipboard.\r\rClick a text area where "
                          "you normally type and press Ctrl+V to paste the clipboard.");
}

QString clipboardText(const ResultRows& list)
{
    if (list.rows() == 0)
        return {};
    // false leaves the captions out of the widths, because the clipboard text has no caption line,
    // unlike the saved file.
    const QList<qsizetype> widths = columnWidths(list, false);
    QString text;
    QString line;
    QStringList cells;
    RowWalk walk(list);
    while (walk.next()) {
        if (!walk.isChecked())
            continue;
        if (!walk.readCells(cells))
            break; // never a line of a row that went away half-read
        clipboardLine(line, cells, widths);
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

void copyAlignedResults(const ResultRows& list, Desktop& desktop)
{
    if (list.rows() == 0)
        return;
    // The text is built before the clipboard is touched, so a Failure from an unreadable cell
    // leaves the clipboard as it was.
    const QString text = clipboardText(list);
    clearClipboardRetrying(desktop);
    setClipboardTextRetrying(desktop, text);
}

bool clearClipboardRetrying(Desktop& desktop)
{
    // Another program may hold the clipboard for a moment; a refusal is simply tried again.
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        if (desktop.clearClipboard())
            return true;
    }
    return false;
}

bool setClipboardTextRetrying(Desktop& desktop, const QString& text)
{
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        if (desktop.setClipboardText(text))
            return true;
    }
    return false;
}

} // namespace tv
