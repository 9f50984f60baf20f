#include "loadfromfile.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/yield.h"
#include "sites/sitelinesplitter.h"
#include "sites/sitelistmodel.h"

#include <QFile>
#include <QLocale>

namespace tv {

namespace {

constexpr qint64 kChunkSize = 64 * 1024;

// Rows go in one by one, with a yield before each, so a command started during the load
// (Clear List, a filter) sees exactly the rows read so far. At most `room` go in; false when
// there were more.
bool appendRows(SiteListModel& list, QStringList& rows, qsizetype& room)
{
    for (const QString& row : rows) {
        if (room == 0) {
            rows.clear();
            return false;
        }
        yieldToWindow();
        list.append(row);
        --room;
    }
    rows.clear();
    return true;
}

// "1,000,000": a number of that size is read more easily grouped.
QString grouped(qint64 number)
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions({});
    return locale.toString(number);
}

QString tooManyRowsMessage(const QString& name, qsizetype rows)
{
    return QStringLiteral("\"%1\" holds more than %2 rows, the most a list may give: reading "
                          "stopped there")
        .arg(name, grouped(rows));
}

QString tooLargeMessage(const QString& name, qint64 bytes)
{
    return QStringLiteral("\"%1\" is larger than %2 MiB, the most a list may give: reading "
                          "stopped there")
        .arg(name, grouped(bytes >> 20));
}

QString longLineMessage(const QString& name, qsizetype line)
{
    return QStringLiteral("\"%1\": line %2 is too long (more than %3 bytes); it and any other "
                          "lines that long are skipped")
        .arg(name)
        .arg(line)
        .arg(SiteLineSplitter::kMaxLineBytes);
}

} // namespace

void checkListSource(FileKind kind, const QString& name, ListReader reader)
{
    switch (kind) {
    case FileKind::Regular:
        return;
    case FileKind::Missing:
        throw Failure(QStringLiteral("Cannot read \"%1\": no such file").arg(name));
    case FileKind::Folder:
        throw Failure(QStringLiteral("Cannot read \"%1\": it is a folder").arg(name));
    case FileKind::Device:
        throw Failure(QStringLiteral("Cannot read \"%1\": it is a device, not a list of addresses")
                          .arg(name));
    case FileKind::Pipe:
    case FileKind::Socket:
    case FileKind::Terminal:
        // Nothing waits on the command line while another program writes the list.
        if (reader == ListReader::CommandLine)
            return;
        break;
    }
    throw Failure(QStringLiteral("Cannot read \"%1\": it is not a regular file").arg(name));
}

void appendLinesFromDevice(SiteListModel& list, QIODevice& device, const QString& name,
                           const LongLineNotice& notice, const ListLimits& limits)
{
    SiteLineSplitter splitter;
    bool noticed = false;
    const auto tell = [&] {
        if (noticed || splitter.firstLongLine() == 0)
            return;
        noticed = true;
        if (notice)
            notice(longLineMessage(name, splitter.firstLongLine()));
    };
    QStringList rows;
    qsizetype room = limits.rows;
    qint64 left = limits.bytes;
    QByteArray buffer(kChunkSize, Qt::Uninitialized);
    for (;;) {
        // A file without line ends still lets the window breathe while it is read.
        yieldToWindow();
        // One byte past the limit tells a list of exactly that size from a larger one.
        const qint64 got = device.read(buffer.data(), qMin<qint64>(buffer.size(), left + 1));
        if (got < 0)
            throw Failure(QStringLiteral("Cannot read \"%1\": %2").arg(name, device.errorString()));
        if (got == 0)
            break;
        const bool tooLarge = got > left;
        left -= got;
        splitter.feed(QByteArrayView(buffer.constData(), tooLarge ? got - 1 : got), rows);
        if (!appendRows(list, rows, room))
            throw Failure(tooManyRowsMessage(name, limits.rows));
        tell();
        if (tooLarge)
            throw Failure(tooLargeMessage(name, limits.bytes));
    }
    splitter.finish(rows);
    // The empty row of a last line feed: a list of exactly the most rows still fits.
    if (room == 0 && rows.size() == 1 && rows.first().isEmpty())
        room = 1;
    if (!appendRows(list, rows, room))
        throw Failure(tooManyRowsMessage(name, limits.rows));
    tell();
}

bool appendSitesFromFile(SiteListModel& list, const QString& path)
{
    if (!fileExists(path))
        return false;
    // Looked at before opening: opening a named pipe waits for its writer.
    checkListSource(fileKind(path), path, ListReader::Window);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
    // The file closes when `file` goes, also when reading fails part-way. Long lines are told
    // of once the file is read, so that the report does not cut the load short.
    QString longLines;
    appendLinesFromDevice(list, file, path, [&](const QString& message) { longLines = message; });
    if (!longLines.isEmpty())
        throw Failure(longLines);
    return true;
}

} // namespace tv
