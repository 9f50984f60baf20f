/*
 * Reads the pages named by "file:" rows from disk into the same FetchedPage a download gives, and
 * wraps another page source so that only those rows are read here while every other row passes
 * through unchanged. readLocalFile checks the address, the host and the kind of file before
 * opening it, reads at most one byte past the limit, and picks HTML or plain text by suffix or by
 * sniffing the start. It then turns the bytes into text through pageText. Every failure comes back
 * as a failed page rather than an exception. LocalFilePages keeps no state beyond the inner source
 * and its byte limit.
 */
#include "network/localfilepages.h"

#include "network/addressdisplay.h"
#include "pagetext/pagetext.h"
#include "platform/failure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace tv {

namespace {

// How much of a file's start is looked at to tell HTML from text.
constexpr qsizetype kSniffBytes = 1024;

bool looksLikeHtml(const QByteArray& body)
{
    // Lowercased so that marks match in any case; a mark that first appears past the first 1024
    // bytes is not seen.
    const QByteArray start = body.left(kSniffBytes).toLower();
    for (const char* mark :
         {"<!doctype html", "<html", "<head", "<body", "<meta", "<title", "<p>", "<div", "<br"}) {
        if (start.contains(mark))
            return true;
    }
    return false;
}

QByteArrayView contentTypeOf(const QString& path, const QByteArray& body)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"html" || suffix == u"htm" || suffix == u"xhtml" || suffix == u"xht")
        return "text/html";
    if (suffix == u"txt" || suffix == u"text")
        return "text/plain";
    // Any other suffix, or none, falls back to sniffing: a "notes.md" that starts with "<div" is
    // read as HTML.
    return looksLikeHtml(body) ? "text/html" : "text/plain";
}

// Takes the page by value and returns the filled copy; the trouble names page.url, which before a
// successful read is still the trimmed row.
FetchedPage failed(FetchedPage page, PageTrouble::Kind kind, const QString& why)
{
    page.fail({kind, page.url, why});
    return page;
}

} // namespace

bool isLocalFileAddress(const QString& address)
{
    return address.trimmed().startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

QString localFileAddress(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

FetchedPage readLocalFile(const QString& address, qint64 maxBytes)
{
    QElapsedTimer clock;
    clock.start();
    FetchedPage page;
    page.address = address;
    page.url = address.trimmed();
    const QUrl url(page.url);
    if (!url.isValid() || url.scheme().compare(u"file", Qt::CaseInsensitive) != 0)
        return failed(page, PageTrouble::Kind::BadFileAddress,
                      QStringLiteral("it is not a file address"));
    if (!url.host().isEmpty() && url.host().compare(u"localhost", Qt::CaseInsensitive) != 0)
        return failed(page, PageTrouble::Kind::NotSupported,
                      QStringLiteral("only files on this machine can be read"));
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return failed(page, PageTrouble::Kind::FileNotFound, QStringLiteral("no such file"));
    if (info.isDir())
        return failed(page, PageTrouble::Kind::NotAFile, QStringLiteral("it is a folder"));
    // A device or a pipe may never end.
    if (!info.isFile())
        return failed(page, PageTrouble::Kind::NotAFile,
                      QStringLiteral("it is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(page, PageTrouble::Kind::UnreadableFile, file.errorString());
    // Asking for one byte past the limit tells a file of exactly maxBytes from a larger one
    // without knowing its size first.
    QByteArray body = file.read(maxBytes + 1);
    // A read that fails (EIO from a disk or from /proc) gives what came before it, often
    // nothing: counted, that would pass for an empty page.
    if (file.error() != QFileDevice::NoError)
        return failed(page, PageTrouble::Kind::UnreadableFile, file.errorString());
    if (body.size() > maxBytes) {
        body.truncate(maxBytes);
        page.warnings << QStringLiteral(
                             "%1 is larger than %2 bytes: only its first %2 were counted")
                             .arg(displayAddress(page.url), QLocale::c().toString(maxBytes));
    }
    // Only a file that was read gets its address rewritten to the absolute, fully encoded form;
    // failed pages keep the row as typed.
    page.url = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    page.bytes = body.size();
    // Catching everything here keeps readLocalFile from throwing; the text is cleared so the
    // failed page carries none.
    try {
        page.text = pageText(body, contentTypeOf(path, body), &page.encoding);
        page.outcome = FetchedPage::Outcome::Read;
    } catch (...) {
        page.text.clear();
        return failed(page, PageTrouble::Kind::UnreadableFileText,
                      describeException(std::current_exception()));
    }
    // Only a page that was read gets its elapsed time; failed pages return before this.
    page.elapsedMs = clock.elapsed();
    return page;
}

LocalFilePages::LocalFilePages(PageSource& inner, qint64 maxBytes)
    : m_inner(inner), m_maxBytes(maxBytes)
{
}

FetchedPage LocalFilePages::fetchPage(const QString& address)
{
    if (isLocalFileAddress(address))
        return readLocalFile(address, m_maxBytes);
    return m_inner.fetchPage(address);
}

// The file is read right now, inside the lambda's capture, but done only runs from the event loop,
// after requestPage has returned.
void LocalFilePages::requestPage(const QString& address, PageDelivery done)
{
    if (!isLocalFileAddress(address)) {
        m_inner.requestPage(address, std::move(done));
        return;
    }
    // A file is read at once, but handed over from the event loop as every page is.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [page = readLocalFile(address, m_maxBytes), done = std::move(done)] { done(page); },
        Qt::QueuedConnection);
}

// File rows have nothing to prepare, so the whole list goes on to the inner source.
void LocalFilePages::announce(const QStringList& addresses)
{
    m_inner.announce(addresses);
}

// A file read is finished before requestPage returns, so only the inner source has work to cancel.
void LocalFilePages::cancel()
{
    m_inner.cancel();
}

} // namespace tv
