/*
 * Answers questions about paths and open handles without throwing: whether a path exists, the
 * file-name parts of a path, and what kind of thing it names, found through stat or fstat. It also
 * writes a whole buffer to a device, looping over short writes until every byte is taken or one
 * write fails.
 */
#include "platform/files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tv {

bool fileExists(const QString& path)
{
    // A path holding a NUL character cannot name a file, so it is refused before any lookup.
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

QString textAfterLastBackslash(const QString& path)
{
    // "C:\a\b.txt" gives "b.txt". With no backslash, lastIndexOf gives -1 and the path comes back
    // whole.
    const qsizetype slash = path.lastIndexOf(u'\\');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString localFileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

namespace {

FileKind kindOfMode(const struct stat& status)
{
    const mode_t mode = status.st_mode;
    // /dev/null reads as an empty file, and `< /dev/null` is the usual way to give nothing.
    if (S_ISCHR(mode) && status.st_rdev == makedev(1, 3))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    // Whatever is left, a character or block device, is Device here. Only fileKind(int) can tell a
    // terminal apart, because it asks isatty.
    return FileKind::Device;
}

} // namespace

FileKind fileKind(const QString& path)
{
    struct stat status {};
    if (path.isEmpty() || path.contains(QChar(0)) ||
        ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return FileKind::Missing;
    return kindOfMode(status);
}

FileKind fileKind(int handle)
{
    struct stat status {};
    if (handle < 0 || ::fstat(handle, &status) != 0)
        return FileKind::Missing;
    // This is checked before kindOfMode, because a terminal is a character device and would
    // otherwise come back as Device.
    if (S_ISCHR(status.st_mode) && ::isatty(handle) == 1)
        return FileKind::Terminal;
    return kindOfMode(status);
}

bool writeWhole(QIODevice& device, QByteArrayView bytes, QString& error)
{
    // A short write (a nearly full disk, a file size limit) sets no error: the next write
    // fails with the reason.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            error = device.errorString();
            return false;
        }
        // written is positive here, so every pass of the loop advances and the loop ends.
        done += qsizetype(written);
    }
    return true;
}

} // namespace tv
