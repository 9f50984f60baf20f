/*
 * Runs the sheet step for each page: a pool worker decodes an HTML page, the result is handed back
 * on the stage's thread, and the page's linked sheets go to the loader, whose downloads the nested
 * Fetcher makes through that page's network. The Fetcher's running map, keyed by fully encoded
 * address, pairs each download under way with its network and ticket so the loader can cancel it.
 * Each download's callback removes its own entry.
 */
#include "network/sheetstage.h"

#include "network/addressdisplay.h"
#include "network/download.h"

#include <QPointer>

namespace tv {

namespace {

// Whole mebibytes read as MiB and anything else as bytes: 2097152 gives "2 MiB", 1500000 gives
// "1500000 bytes", and 0 gives "0 MiB".
QString sizeText(qint64 bytes)
{
    return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024))
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

PageTrouble sheetTrouble(const Download& download, qint64 maxBytes)
{
    // A download's own trouble wins over truncation, so a sheet that both failed and was cut off
    // reports the failure.
    if (!download.trouble().isNone())
        return download.trouble();
    // A sheet cut off would style the page by half its rules.
    if (download.truncated())
        return {PageTrouble::Kind::TooLarge, download.url(),
                QStringLiteral("it is larger than %1").arg(sizeText(maxBytes))};
    return {};
}

void SheetStage::Fetcher::fetchSheet(const QUrl& url, qint64 maxBytes,
                                     std::function<void(const css::SheetDownload&)> done)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    // Held weakly: the callback touches the running map only if it still exists.
    std::weak_ptr<Running> weakRunning = running;
    const quint64 ticket =
        network->fetch(rankedWith, address, maxBytes,
                       [maxBytes, address, weakRunning, done = std::move(done)](const Download& d) {
                           if (const auto r = weakRunning.lock())
                               r->remove(address);
                           css::SheetDownload result;
                           result.finalUrl = QUrl(d.finalUrl());
                           // The loader names the sheet itself: only the detail goes to it.
                           result.error = sheetTrouble(d, maxBytes).detail;
                           result.body = d.body();
                           result.contentType = d.contentType();
                           done(result);
                       });
    // A zero ticket is not recorded, so cancelSheet finds nothing for that address; a second fetch
    // of the same address replaces the earlier entry.
    if (ticket != 0)
        running->insert(address, {network, ticket});
}

void SheetStage::Fetcher::cancelSheet(const QUrl& url)
{
    const auto found = running->constFind(url.toString(QUrl::FullyEncoded));
    if (found == running->constEnd())
        return;
    // Copied out before erase invalidates the iterator.
    const auto [net, ticket] = *found;
    running->erase(found);
    net->cancelFetch(ticket);
}

SheetStage::SheetStage(css::SheetLimits limits, QObject* parent)
    : QObject(parent), m_loader(m_fetcher, limits)
{
    // Finding a page's sheets takes a parse: off the thread that runs the window.
    m_workers.setMaxThreadCount(2);
}

SheetStage::~SheetStage()
{
    // The loader is cancelled first; then tasks not yet started are dropped and running ones are
    // awaited.
    m_loader.cancelAll();
    m_workers.clear();
    m_workers.waitForDone();
}

void SheetStage::process(const std::shared_ptr<DownloadedPage>& page, StageNetwork& network,
                         std::function<void()> done)
{
    if (pageKind(page->contentType) != PageKind::Html) {
        done();
        return;
    }
    QPointer<SheetStage> self(this);
    StageNetwork* net = &network;
    // Pages earlier in the run rank higher in the pool: run order 2 gives priority -2, which
    // starts before run order 5 at -5.
    const int priority = int(std::clamp<qint64>(-page->runOrder, INT_MIN + 1, INT_MAX));
    m_workers.start(
        [self, page, net, done = std::move(done)]() mutable {
            std::shared_ptr<const DecodedPage> decoded;
            // A decoding that throws leaves decoded null, and the page then goes on without
            // sheets.
            try {
                decoded = std::make_shared<const DecodedPage>(
                    decodePage(page->body, page->contentType, QUrl(page->url), true));
            } catch (...) {
                // The text step decodes it again and reports why it cannot.
            }
            // The destructor waits for this task, so `self` is still alive here.
            QMetaObject::invokeMethod(
                self,
                [self, page, net, decoded = std::move(decoded), done = std::move(done)]() mutable {
                    // If the stage is gone, done is never called for this page.
                    if (!self)
                        return;
                    page->decoded = decoded;
                    // Bytes that were UTF-8 already are shared with the page, not held twice.
                    if (decoded && decoded->utf8Html.constData() != page->body.constData())
                        page->attachedBytes = decoded->utf8Html.size();
                    // A page that failed to decode or links no sheets is done without touching the
                    // loader.
                    if (!decoded || decoded->sheetLinks.isEmpty()) {
                        done();
                        return;
                    }
                    self->loadSheets(page, *net, std::move(done));
                },
                Qt::QueuedConnection);
        },
        priority);
}

void SheetStage::loadSheets(const std::shared_ptr<DownloadedPage>& page, StageNetwork& network,
                            std::function<void()> done)
{
    // The fetcher's network and rank are set for this page before load, so the downloads the load
    // starts go through this page's network and rank with it.
    m_fetcher.network = &network;
    m_fetcher.rankedWith.runOrder = page->runOrder;
    m_loader.load(
        page->decoded->sheetLinks,
        [page, done = std::move(done)](const css::LoadedSheets& sheets) {
            page->sheets = sheets.sheets;
            // A sheet's address, resolved against the page's, may carry the page's
            // password too.
            std::vector<css::SkippedSheet> skipped = sheets.skipped;
            for (css::SkippedSheet& s : skipped)
                s.url = displayAddress(s.url);
            const QString note = css::skippedSheetsNote(page->shown, skipped);
            if (!note.isEmpty())
                page->warnings << note;
            done();
        },
        page->deadline);
}

} // namespace tv
