#pragma once
// Helpers for files and paths: an existence test that never fails, the parts of a path, and a
// write that tells why it fell short.
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace tv {

// True when the path names something whose time stamp can be read; never throws.
bool fileExists(const QString& path);
// The text after the last backslash, as a Windows path's file name: a web address comes back
// whole, "C:\a\" gives "". The database method shows a site by it.
QString textAfterLastBackslash(const QString& path);
// The file-name part of a local path on this platform.
QString localFileName(const QString& path);

// What a path or an open file is, as far as reading it goes.
enum class FileKind {
    Missing,
    Folder,
    Regular,
    Pipe, // a named pipe, or a pipe from another program
    Socket,
    Terminal, // someone typing (an open handle only: a path gives Device)
    Device,   // a character or block device: /dev/zero, /dev/urandom, a disk (not /dev/null,
              // which reads as an empty regular file)
};
// What `path` names, links followed; Missing when it cannot be looked at. Never throws.
FileKind fileKind(const QString& path);
// What the open handle reads from; Missing when it is not open. Never throws.
FileKind fileKind(int handle);

// Writes all of `bytes` to the open device, again after a short write, so that a failure is
// told with the system's own reason ("No space left on device"). False when the device took
// less; `error` then says why.
bool writeWhole(QIODevice& device, QByteArrayView bytes, QString& error);

} // namespace tv
