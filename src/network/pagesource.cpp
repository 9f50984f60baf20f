/*
 * Supplies what every page source shares: wait notices passed to a watcher when one is set, a
 * default requestPage, and the engines' fetch step, which reports a page at once and returns only
 * a read page's text.
 */
#include "network/pagesource.h"

#include "platform/guard.h"

#include <QCoreApplication>

namespace tv {

void PageSource::waitBegins(const PageWait& wait) const
{
    if (m_waitWatcher.begins)
        m_waitWatcher.begins(wait);
}

void PageSource::waitEnds() const
{
    if (m_waitWatcher.ends)
        m_waitWatcher.ends();
}

void PageSource::requestPage(const QString& address, PageDelivery done)
{
    // Queued on the application object, so `done` runs later from the event loop and never from
    // inside this call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, address, done = std::move(done)] { done(fetchPage(address)); },
        Qt::QueuedConnection);
}

void reportFetchedPage(const FetchedPage& page)
{
    Guard g(location::fetchPage());
    if (page.failed())
        g.report(104, page.error);
    for (const QString& warning : page.warnings)
        g.report(106, warning);
}

QString fetchUrl(PageSource& pages, const QString& address, FetchedPage* page)
{
    FetchedPage fetched = pages.fetchPage(address);
    reportFetchedPage(fetched);
    QString text = fetched.outcome == FetchedPage::Outcome::Read ? fetched.text : QString();
    if (page)
        *page = std::move(fetched);
    return text;
}

} // namespace tv
