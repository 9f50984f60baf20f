#pragma once
// The walk over a count's sites that both counting methods share: the page source told which
// pages are coming, the caller asked before each site whether to stop and told as each site
// starts and ends, and each page fetched by the count's failure policy. The walk's waits are
// steps that go on from the event loop (countstep.h).
#include "count/countrequest.h"
#include "count/countresults.h"
#include "count/countstep.h"

namespace tv {

class CountObserver;
class PageSource;

class SiteRun {
public:
    // `summary` learns how many sites were counted and whether the run stopped early.
    SiteRun(const CountRequest& request, PageSource& pages, CountObserver& observer,
            CountSummary& summary, StepHome home);

    int sites() const { return int(m_request.sites.size()); }
    // How pages are split into words; null for the program's own rule.
    WordSplitter* splitter() const { return m_request.splitter; }
    // Site `site` (from 1) as typed.
    const QString& address(int site) const { return m_request.sites[site - 1]; }
    // Lets downloads start early: the sites, in order, as the run will ask for them.
    void announce();
    // Asked before each site: false once the caller wants the run to stop.
    bool goOn();
    // Tells the caller that site `site` begins; its page is asked for next.
    void begin(int site);
    // Site `site`'s page, once it has come. Under FailurePolicy::ReportEach a failure or a
    // warning is reported through the error report of "Sorting.fetchUrl" as it comes. The text
    // is "" unless the page was read.
    CountStep<FetchedPage> fetch(int site);
    // Lets the event loop through now and then.
    Breather breather() { return Breather(m_home, m_lastBreath); }
    // `work` done on `value` on a helper thread; gives the value back.
    template <class T, class Work> AsideWork<T, Work> aside(T value, Work work)
    {
        return AsideWork<T, Work>(std::move(value), std::move(work));
    }
    // Tells the caller what became of the site: its page (without its text), the words counted
    // and the text they were counted from, for the caller to look at while it is told.
    void finish(int site, FetchedPage page, qint64 words, const WordTally* tally = nullptr,
                QStringView counted = {});
    // Error reports shown since the run began that were not about its pages.
    int otherReports() const;

private:
    const CountRequest& m_request;
    PageSource& m_pages;
    CountObserver& m_observer;
    CountSummary& m_summary;
    StepHome m_home;
    QElapsedTimer m_lastBreath;
    quint64 m_reportsBefore;
    int m_pageReports = 0;
};

} // namespace tv
