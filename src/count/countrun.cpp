// A count driven by the event loop: the method's steps resumed as pages and helper work come in.
#include "count/countrun.h"

#include "count/databasemethod.h"
#include "count/textmethod.h"
#include "network/pagesource.h"
#include "platform/errorreport.h"
#include "platform/failure.h"

#include <QEventLoop>

namespace tv {

CountRun::CountRun(CountMethod method, const CountRequest& request, PageSource& pages,
                   CountObserver& observer, QString databasePath, QObject* parent)
    : QObject(parent), m_method(method), m_request(request), m_pages(pages), m_observer(observer),
      m_databasePath(std::move(databasePath))
{
}

CountRun::~CountRun()
{
    abandon();
}

void CountRun::start()
{
    if (std::exchange(m_started, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_alive)
                return;
            m_siteRun.emplace(m_request, m_pages, m_observer, m_summary, StepHome{this, m_alive});
            m_steps.emplace(steps());
            m_steps->start();
        },
        Qt::QueuedConnection);
}

CountStep<> CountRun::steps()
{
    const bool database = m_method == CountMethod::Database;
    // The methods report their own failures; this only keeps a stray one from ending the run
    // without its finished().
    try {
        if (database)
            co_await databaseMethodSteps(m_request, *m_siteRun, m_observer, m_summary,
                                         m_databasePath);
        else
            co_await textMethodSteps(m_request, *m_siteRun, m_observer, m_summary);
    } catch (...) {
        showErrorReport(
            errorReportText(describeException(std::current_exception()),
                            database ? location::databaseMethod() : location::textMethod(), 0));
    }
    // Said from the event loop, so that whoever hears it may let go of the run at once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_alive)
                return;
            m_finished = true;
            m_steps.reset();
            Q_EMIT finished(m_summary);
        },
        Qt::QueuedConnection);
}

void CountRun::abandon()
{
    if (!m_alive || m_finished)
        return;
    // Nothing resumes the steps from here on; their frames go, each wait with them.
    m_alive.reset();
    if (m_steps && !m_steps->done())
        m_pages.cancel();
    m_steps.reset();
}

CountSummary waitForCount(CountRun& run)
{
    QEventLoop loop;
    QObject::connect(&run, &CountRun::finished, &loop, &QEventLoop::quit);
    run.start();
    if (!run.isFinished())
        loop.exec();
    return run.summary();
}

} // namespace tv
