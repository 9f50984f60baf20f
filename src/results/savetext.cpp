/*
 * Writes the results as column-aligned text, to a file or to another output, under a Guard whose
 * run and test calls label each step with a line of the procedure Main.SaveListviewProperlySpaced.
 * AlignedWriter measures widths, opens the output, writes the caption line and the ticked rows,
 * and commits last. Between steps it moves an optional progress bar and yields to the window.
 */
#include "results/savetext.h"

#include "platform/files.h"
#include "platform/guard.h"
#include "platform/yield.h"
#include "results/alignedtext.h"
#include "results/resultrows.h"
#include "results/rowwalk.h"
#include "results/textoutput.h"

#include <algorithm>

namespace tv {

namespace {

// The per-row bar value. From 2000 rows on, the formula overshoots 100 slightly near the end;
// the bar's range is 0 to 100, so it is capped there.
double rowProgress(qsizetype r, qsizetype rows)
{
    // With rows = 4000 the offset is 2, so row 4000 gives 4002 / 4000 × 100 = 100.05, which is
    // capped to 100. Under 2000 rows the offset is 0, and the last row gives exactly 100.
    const double value = double(rows / 2000 + r) / double(rows) * 100.0;
    return std::min(value, 100.0);
}

// The aligned text into `out`, its steps labelled as the guarded procedure's lines.
class AlignedWriter {
public:
    AlignedWriter(const ResultRows& list, TextOutput& out, Guard& g, const QString& name,
                  ProgressSink* progress)
        : m_list(list), m_out(out), m_g(g), m_progress(progress),
          m_writing(QStringLiteral("Writing file: ") + name)
    {
    }

    void write()
    {
        // Each number is the line the report names, so a failure says which step it came from.
        // Widths are taken from all rows before the output is opened.
        report(102, 1, m_writing);
        m_g.run(104, [&] { m_widths = columnWidths(m_list, true); });
        report(108, 10, m_writing);
        m_g.run(110, [&] { m_out.open(); });
        writeCaptions();
        report(116, 20, m_writing);
        writeRows();
        report(126, 100, QStringLiteral("Done."), false);
        m_g.run(128, [&] { m_out.commit(); });
        report(130, 0, QStringLiteral("Progress Bar"), false);
    }

private:
    // Sets the bar, with a yield before and after when `yielding`; nothing at all without one.
    void report(int line, double value, const QString& text, bool yielding = true)
    {
        if (!m_progress)
            return;
        m_g.run(line, [&] {
            if (yielding)
                yieldToWindow();
            m_progress->setProgressValue(value);
            m_progress->setProgressText(text);
            if (yielding)
                yieldToWindow();
        });
    }

    void writeCaptions()
    {
        QString line;
        // Widths may outnumber the list's columns if a column went away during a yield. The loop
        // stops at the current count, so caption(c) is never asked for a missing column.
        for (int c = 1; c <= int(m_widths.size()); ++c) {
            yieldToWindow();
            if (c > m_list.columns())
                break;
            m_g.run(112, [&] { appendPaddedCell(line, m_list.caption(c), m_widths[c - 1]); });
        }
        m_g.run(114, [&] { m_out.writeLine(line); });
    }

    void writeRows()
    {
        RowWalk walk(m_list);
        QStringList cells;
        QString line;
        while (walk.next()) {
            if (m_g.test(118, [&] { return !walk.isChecked(); }))
                continue;
            bool whole = false;
            m_g.run(120, [&] {
                whole = walk.readCells(cells);
                fileLine(line, cells, m_widths);
            });
            if (!whole)
                break; // never a line of a row that went away half-read
            if (m_progress)
                showRow(walk.row(), walk.rows());
            m_g.run(124, [&] { m_out.writeLine(line); });
        }
    }

    void showRow(int r, int rows)
    {
        m_g.run(122, [&] {
            yieldToWindow();
            m_progress->setProgressValue(rowProgress(r, rows));
            // The bar moves on every row, but the text is renewed only every thousandth row. For
            // example, row 3000 shows "Writing file: out.txt (3000)".
            if (r % 1000 == 0)
                m_progress->setProgressText(m_writing + QStringLiteral(" (") + QString::number(r) +
                                            u')');
            yieldToWindow();
        });
    }

    const ResultRows& m_list;
    TextOutput& m_out;
    Guard& m_g;
    ProgressSink* m_progress;
    const QString m_writing;
    QList<qsizetype> m_widths;
};

} // namespace

QString saveDialogTitle()
{
    return QStringLiteral("Save List");
}

QString saveDialogFilter()
{
    return QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
}

QString overwriteQuestion(const QString& path)
{
    return QStringLiteral("Are you sure you wish to overwrite ") + path + QStringLiteral(" ?");
}

void saveAlignedResults(const ResultRows& list, const QString& path, ProgressSink* progress)
{
    Guard g(location::alignedResults());
    QString name;
    // Only the file name, not its folder, goes into the bar's "Writing file:" text.
    g.run(100, [&] { name = localFileName(path); });
    TextOutput file(path);
    AlignedWriter(list, file, g, name, progress).write();
}

void writeAlignedResults(const ResultRows& list, TextOutput& out)
{
    Guard g(location::alignedResults());
    // With no progress sink, report and showRow do nothing, and the empty name is never shown.
    // Only the caption loop still yields.
    AlignedWriter(list, out, g, QString(), nullptr).write();
}

} // namespace tv
