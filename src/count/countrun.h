#pragma once
// A count as an object on the event loop it is given: started with its request, it asks for each
// page, tallies it as it comes, adds the rows and tells its observer as it goes, then says
// finished with the summary. It never waits: whoever started it keeps running their loop.
#include "count/countobserver.h"
#include "count/countrequest.h"
#include "count/countresults.h"
#include "count/countstep.h"
#include "count/siterun.h"

#include <QObject>
#include <memory>
#include <optional>

namespace tv {

class PageSource;

class CountRun : public QObject {
    Q_OBJECT
public:
    // A count of `request` by `method` (the database method counting in `databasePath`). The
    // request, the source and the observer must outlive the run.
    CountRun(CountMethod method, const CountRequest& request, PageSource& pages,
             CountObserver& observer, QString databasePath = {}, QObject* parent = nullptr);
    // A run still going is abandoned: see abandon().
    ~CountRun() override;

    // Begins the count from the event loop (nothing is reported from inside this call). Once.
    void start();
    // Ends a run still going at once and for good: the page source is cancelled, nothing more is
    // reported, and finished() never comes (for closing the program). A stop that keeps what
    // was counted is the observer's stopRequested(). Not from inside the run's own calls to its
    // observer (nor a loop they spin): the step then running would lose its frame under it.
    void abandon();

    bool isFinished() const { return m_finished; }
    // What the count handed back; complete once finished() has come.
    const CountSummary& summary() const { return m_summary; }

Q_SIGNALS:
    // The count has ended: every row and outcome is reported. The last thing the run reports.
    void finished(const tv::CountSummary& summary);

private:
    CountStep<> steps();

    CountMethod m_method;
    const CountRequest& m_request;
    PageSource& m_pages;
    CountObserver& m_observer;
    QString m_databasePath;
    CountSummary m_summary;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::optional<SiteRun> m_siteRun;
    std::optional<CountStep<>> m_steps;
    bool m_started = false;
    bool m_finished = false;
};

// Runs `run` to its end on a local event loop and gives its summary: for callers that wait for
// a count (the blocking entry points of the two methods).
CountSummary waitForCount(CountRun& run);

} // namespace tv
