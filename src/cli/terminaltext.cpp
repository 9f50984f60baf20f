/*
 * Escapes the characters isEscapedOnTerminal picks out so that text can be written to a terminal.
 * Each public function first scans with hasControlCharacters and returns an unchanged copy when
 * nothing needs escaping. The anonymous escaped() does the work for both escapeControls and
 * terminalLines, which differ only in keeping line feeds and tabs. escapedForTerminal wraps a
 * ResultRows in a view that escapes captions and cells as they are read, leaving row counts and
 * checks unchanged.
 */
#include "terminaltext.h"

#include "results/resultrows.h"

#include <QFileDevice>
#include <unistd.h>

namespace tv {

namespace {

QString escaped(QStringView text, bool keepLines)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // With keepLines, line feed and tab pass through as they are. Every other escaped
        // character, carriage return included, becomes an escape.
        if (!isEscapedOnTerminal(u) || (keepLines && (u == u'\n' || u == u'\t'))) {
            out += c;
            continue;
        }
        switch (u) {
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += controlEscape(u);
        }
    }
    return out;
}

} // namespace

bool hasControlCharacters(QStringView text)
{
    for (const QChar c : text) {
        if (isEscapedOnTerminal(c.unicode()))
            return true;
    }
    return false;
}

bool isTerminalDevice(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    // Only a QFileDevice with an open descriptor can be a terminal; any other device gives false.
    return file && file->handle() >= 0 && isatty(file->handle()) == 1;
}

QString escapeControls(QStringView text)
{
    return hasControlCharacters(text) ? escaped(text, false) : text.toString();
}

QString terminalLines(QStringView text)
{
    return hasControlCharacters(text) ? escaped(text, true) : text.toString();
}

namespace {

class EscapedRows : public ResultRows {
public:
    explicit EscapedRows(const ResultRows& rows) : m_rows(rows) {}
    int columns() const override { return m_rows.columns(); }
    QString caption(int column) const override { return escapeControls(m_rows.caption(column)); }
    int rows() const override { return m_rows.rows(); }
    QString cell(int row, int column) const override
    {
        return escapeControls(m_rows.cell(row, column));
    }
    bool isChecked(int row) const override { return m_rows.isChecked(row); }

private:
    const ResultRows& m_rows;
};

} // namespace

std::unique_ptr<ResultRows> escapedForTerminal(const ResultRows& rows)
{
    bool needed = false;
    // The scan stops at the first caption or cell that needs escaping. Rows and columns count from
    // 1.
    for (int c = 1; c <= rows.columns() && !needed; ++c)
        needed = hasControlCharacters(rows.caption(c));
    for (int r = 1; r <= rows.rows() && !needed; ++r)
        for (int c = 1; c <= rows.columns() && !needed; ++c)
            needed = hasControlCharacters(rows.cell(r, c));
    // nullptr tells the caller to write the original rows directly, without the wrapping view.
    if (!needed)
        return nullptr;
    return std::make_unique<EscapedRows>(rows);
}

} // namespace tv
