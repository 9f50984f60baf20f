/*
 * Keeps a count's per-site bookkeeping in the shared summary and tells the observer as sites start
 * and finish. The constructor records how many error reports had been shown. fetch adds up the
 * reports it raises about pages, so otherReports can leave those out.
 */
#include "count/siterun.h"

#include "count/countobserver.h"
#include "network/pagesource.h"
#include "platform/errorreport.h"

#include <utility>

namespace tv {

SiteRun::SiteRun(const CountRequest& request, PageSource& pages, CountObserver& observer,
                 CountSummary& summary, StepHome home)
    : m_request(request), m_pages(pages), m_observer(observer), m_summary(summary),
      m_home(std::move(home)), m_reportsBefore(reportsShown())
{
}

void SiteRun::announce()
{
    m_pages.announce(m_request.sites);
}

bool SiteRun::goOn()
{
    if (!m_observer.stopRequested())
        return true;
    m_summary.stopped = true;
    return false;
}

void SiteRun::begin(int site)
{
    m_observer.siteStarted(site, address(site));
    ++m_summary.sitesCounted;
}

CountStep<FetchedPage> SiteRun::fetch(int site)
{
    FetchedPage page = co_await PageArrival(m_home, m_pages, address(site));
    if (m_request.failures == FailurePolicy::ReportEach) {
        reportFetchedPage(page);
        // Each warning is one report, and a failed page is one more.
        m_pageReports += int(page.warnings.size()) + (page.failed() ? 1 : 0);
    }
    if (page.outcome != FetchedPage::Outcome::Read)
        page.text.clear();
    co_return page;
}

void SiteRun::finish(int site, FetchedPage page, qint64 words, const WordTally* tally,
                     QStringView counted)
{
    page.text = QString();
    // A cancelled page still reaches the observer but is not counted as finished.
    if (page.outcome != FetchedPage::Outcome::Cancelled)
        ++m_summary.sitesFinished;
    const SiteOutcome outcome{site, std::move(page), words, tally, counted};
    m_observer.siteFinished(outcome);
}

int SiteRun::otherReports() const
{
    // For example, with 10 reports at the start, 15 now and 3 about pages, this gives 2.
    return int(reportsShown() - m_reportsBefore) - m_pageReports;
}

} // namespace tv
