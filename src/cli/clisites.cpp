#include "cli/clisites.h"

#include "cli/console.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "sites/loadfromfile.h"
#include "sites/sitelistmodel.h"

#include <QFile>
#include <unistd.h>

namespace tv {

namespace {

void appendList(const QString& path, SiteListModel& sites, Console& console)
{
    // Told at once: an endless line (a pipe of zeros) takes long to reach the limits.
    const LongLineNotice notice = [&](const QString& message) { console.message(message); };
    if (path == u"-") {
        const QString name = QStringLiteral("standard input");
        const FileKind kind = fileKind(STDIN_FILENO);
        if (kind == FileKind::Missing)
            throw Failure(QStringLiteral("Cannot read standard input: it is closed"));
        checkListSource(kind, name, ListReader::CommandLine);
        QFile in;
        if (!in.open(STDIN_FILENO, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            throw Failure(QStringLiteral("Cannot read standard input: ") + in.errorString());
        appendLinesFromDevice(sites, in, name, notice);
        return;
    }
    if (!fileExists(path))
        throw Failure(QStringLiteral("File not found: ") + path);
    // Unlike the window, a pipe is welcome here ("--list <(command)"): nothing waits on it. A
    // device is refused before it is opened; opening some does something of its own.
    checkListSource(fileKind(path), path, ListReader::CommandLine);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
    appendLinesFromDevice(sites, file, path, notice);
}

} // namespace

void loadSites(const QList<SiteSource>& sources, SiteListModel& sites, Console& console)
{
    for (const SiteSource& source : sources) {
        if (source.isList)
            appendList(source.value, sites, console);
        else
            sites.append(source.value);
    }
}

} // namespace tv
