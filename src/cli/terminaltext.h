#pragma once
// Text that came from servers, pages or list files, made safe to show on a terminal: a control
// character there would move the cursor, recolour or retitle the window, or hide what was
// written, and a bidirectional control would show the text after it reordered, so each is
// shown as an escape instead (ESC as \x1b, RIGHT-TO-LEFT OVERRIDE as \u202e).
#include "results/controlescape.h"

#include <QString>
#include <QStringView>
#include <memory>

class QIODevice;

namespace tv {

class ResultRows;

// The characters a terminal is shown as escapes: the controls and the bidirectional controls.
constexpr bool isEscapedOnTerminal(char16_t c)
{
    return isControlCharacter(c) || isBidiControl(c);
}

// Whether the text holds a character that is escaped on a terminal.
bool hasControlCharacters(QStringView text);

// Whether the open device writes to a terminal.
bool isTerminalDevice(const QIODevice& device);

// Every such character escaped: tab, line feed and carriage return as \t, \n and \r, the
// others as \xHH or \uHHHH. The result is one line.
QString escapeControls(QStringView text);
// Lines for standard error: the same, but line feeds (the lines' own ends) and tabs stay.
QString terminalLines(QStringView text);

// The rows as seen through escapeControls (captions and cells), or nullptr when nothing in them
// needs escaping. The view reads `rows`, which must outlive it.
std::unique_ptr<ResultRows> escapedForTerminal(const ResultRows& rows);

} // namespace tv
