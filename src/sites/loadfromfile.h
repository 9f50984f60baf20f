#pragma once
// Reading site-list files into the site list: one row per line, exactly as written.
#include "platform/files.h"

#include <QString>
#include <functional>

class QIODevice;

namespace tv {

class SiteListModel;

// Who reads a list: the window takes only regular files (a pipe or a terminal would hold it
// up); the command line also takes pipes, sockets and a terminal (standard input).
enum class ListReader { Window, CommandLine };

// Throws Failure naming `name` when a list must not be read from a source of this kind: a
// folder, a device (/dev/zero, /dev/urandom never end and hold no lines), and for the window
// anything but a regular file.
void checkListSource(FileKind kind, const QString& name, ListReader reader);

// The most one list source gives: an endless one (`yes address | ...`) would otherwise fill
// memory. Reading stops at either, with a Failure saying so.
struct ListLimits {
    qsizetype rows = 1'000'000;
    qint64 bytes = qint64(128) << 20;
};

// Appends the lines of the text file at `path` to `list`. Returns false, adding nothing, when
// there is no file at `path` (the window then says "File not found"). Throws Failure when the
// file cannot be opened or read, is no regular file, or passes the limits; the rows read until
// then stay and the file is closed. A file with lines too long for an address is read to its
// end without them, and then throws Failure saying so.
bool appendSitesFromFile(SiteListModel& list, const QString& path);

// Tells, once per device, that lines too long for an address were skipped.
using LongLineNotice = std::function<void(const QString& message)>;

// Appends the lines read from the open `device` to `list`, yielding once per row; a line too
// long for an address gives no row, and `notice` is told at the first such line. Throws
// Failure (naming `name`) when a read fails or the device gives more than `limits`; the rows
// read until then stay.
void appendLinesFromDevice(SiteListModel& list, QIODevice& device, const QString& name,
                           const LongLineNotice& notice = {}, const ListLimits& limits = {});

} // namespace tv
