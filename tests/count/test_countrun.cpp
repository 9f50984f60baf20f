// A count driven on the event loop: a page source that answers when the test says (out of order,
// late, never, after a stop), and what the run reports meanwhile and once it has finished.
#include "count/countrun.h"
#include "fakecount.h"
#include "support/recorders.h"
#include "support/testenv.h"
#include "support/worddatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

using namespace tv;
using namespace tv::test;

namespace {

// Hands a page over only once the test has made it ready and the run has asked for it, always
// from the event loop; cancel() hands every page asked for over as cancelled.
class ScriptedPageSource : public PageSource {
public:
    QStringList asked;
    QStringList announced;
    int cancels = 0;
    int delivered = 0;

    FetchedPage fetchPage(const QString& address) override
    {
        FetchedPage page;
        page.address = address;
        page.outcome = FetchedPage::Outcome::Failed;
        page.error = QStringLiteral("a run must not wait for ") + address;
        return page;
    }
    void requestPage(const QString& address, PageDelivery done) override
    {
        asked << address;
        m_waiting.insert(address, std::move(done));
        handOver(address);
    }
    void announce(const QStringList& addresses) override { announced = addresses; }
    void cancel() override
    {
        ++cancels;
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            FetchedPage page;
            page.address = it.key();
            page.outcome = FetchedPage::Outcome::Cancelled;
            post(std::move(it.value()), page);
        }
        m_waiting.clear();
    }

    // The page of `address` is in: its text, or its failure.
    void ready(const QString& address, const QString& text, bool failed = false)
    {
        FetchedPage page;
        page.address = address;
        page.url = address;
        page.outcome = failed ? FetchedPage::Outcome::Failed : FetchedPage::Outcome::Read;
        (failed ? page.error : page.text) = text;
        m_ready.insert(address, page);
        handOver(address);
    }

private:
    void handOver(const QString& address)
    {
        if (!m_ready.contains(address) || !m_waiting.contains(address))
            return;
        post(m_waiting.take(address), m_ready.take(address));
    }
    void post(PageDelivery done, FetchedPage page)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, done = std::move(done), page = std::move(page)] {
                ++delivered;
                done(page);
            },
            Qt::QueuedConnection);
    }

    QHash<QString, PageDelivery> m_waiting;
    QHash<QString, FetchedPage> m_ready;
};

// A recording window that also notes anything it is told once the run has said finished.
class WatchedWindow : public FakeCountingWindow {
public:
    bool ended = false;
    QStringList afterEnd;

    void siteStarted(int site, const QString& address) override
    {
        note(QStringLiteral("siteStarted"));
        FakeCountingWindow::siteStarted(site, address);
    }
    void siteFinished(const SiteOutcome& outcome) override
    {
        note(QStringLiteral("siteFinished"));
        FakeCountingWindow::siteFinished(outcome);
    }
    void addRow(const CountRow& row) override
    {
        note(QStringLiteral("addRow"));
        FakeCountingWindow::addRow(row);
    }
    void setProgressValue(double value) override
    {
        note(QStringLiteral("progress"));
        FakeCountingWindow::setProgressValue(value);
    }
    void setProgressText(const QString& text) override
    {
        note(QStringLiteral("progress"));
        FakeCountingWindow::setProgressText(text);
    }

    // The addresses of the outcomes, in the order they came.
    QStringList outcomeAddresses() const
    {
        QStringList result;
        for (const SiteOutcome& outcome : outcomes)
            result << QString::number(outcome.site) + u':' + outcome.page.address;
        return result;
    }

private:
    void note(const QString& what)
    {
        if (ended)
            afterEnd << what;
    }
};

} // namespace

class TestCountRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void pagesComingOutOfOrderAreCountedInListOrder_data();
    void pagesComingOutOfOrderAreCountedInListOrder();
    void stopWhileAPageNeverComes_data();
    void stopWhileAPageNeverComes();
    void abandonedRunSaysNothingMore_data();
    void abandonedRunSaysNothingMore();

private:
    static void addEnginesAndLayouts();

    QTemporaryDir m_dir;
    QString m_database;
    int m_serial = 0;
};

void TestCountRun::init()
{
    QVERIFY(m_dir.isValid());
    m_database = makeWordDatabase(m_dir.path(), QStringLiteral("db%1.mdb").arg(++m_serial));
}

void TestCountRun::addEnginesAndLayouts()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<bool>("perSite");
    QTest::newRow("text method, one count") << false << false;
    QTest::newRow("text method, per site") << false << true;
    QTest::newRow("database method, one count") << true << false;
    QTest::newRow("database method, per site") << true << true;
}

void TestCountRun::pagesComingOutOfOrderAreCountedInListOrder_data()
{
    addEnginesAndLayouts();
}

// The last page is in first and the first comes late; a failed page is reported when its turn
// comes. Sites, outcomes, reports and rows still go in list order, and finished comes once,
// after everything else.
void TestCountRun::pagesComingOutOfOrderAreCountedInListOrder()
{
    QFETCH(bool, database);
    QFETCH(bool, perSite);
    WatchedWindow view;
    view.sites = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    view.combined = !perSite;
    view.perSite = perSite;
    ScriptedPageSource pages;
    RecordingSink sink;
    const CountRequest request = view.request();
    CountRun run(database ? CountMethod::Database : CountMethod::Text, request, pages, view,
                 m_database);
    QList<CountSummary> finished;
    connect(&run, &CountRun::finished, this, [&](const CountSummary& summary) {
        finished << summary;
        view.ended = true;
    });

    pages.ready(QStringLiteral("c"), QStringLiteral("cat cat"));
    pages.ready(QStringLiteral("b"), QStringLiteral("b could not be loaded"), true);
    run.start();
    // Nothing happens inside start().
    QVERIFY(pages.asked.isEmpty());
    QVERIFY(view.startedSites.isEmpty());
    QTRY_COMPARE(pages.asked, QStringList{QStringLiteral("a")});
    QCOMPARE(pages.announced, view.sites);
    QCOMPARE(view.startedSites, QStringList{QStringLiteral("1:a")});
    // The first page comes late.
    QTimer::singleShot(50, this,
                       [&] { pages.ready(QStringLiteral("a"), QStringLiteral("ant cat")); });
    QTRY_COMPARE(finished.size(), 1);

    QCOMPARE(pages.asked, view.sites);
    QCOMPARE(view.startedSites,
             (QStringList{QStringLiteral("1:a"), QStringLiteral("2:b"), QStringLiteral("3:c")}));
    QCOMPARE(view.outcomeAddresses(),
             (QStringList{QStringLiteral("1:a"), QStringLiteral("2:b"), QStringLiteral("3:c")}));
    QCOMPARE(sink.descriptions(), QStringList{QStringLiteral("b could not be loaded")});
    const QStringList rows = perSite
                                 ? QStringList{QStringLiteral("a|ant|1"), QStringLiteral("a|cat|1"),
                                               QStringLiteral("c|cat|2")}
                                 : QStringList{QStringLiteral("ant|1"), QStringLiteral("cat|3")};
    QCOMPARE(view.rowTexts(), rows);
    const CountSummary& summary = finished.first();
    QCOMPARE(summary.total.value_or(-1), 4);
    QCOMPARE(summary.sitesFinished, 3);
    QVERIFY(!summary.stopped);
    QVERIFY(run.isFinished());
    QCOMPARE(pages.cancels, 0);
    QVERIFY2(view.afterEnd.isEmpty(), qPrintable(view.afterEnd.join(u',')));
}

void TestCountRun::stopWhileAPageNeverComes_data()
{
    addEnginesAndLayouts();
}

// The second page never comes: the user stops the run while it waits (the stop flag and the
// source cancelled, as the window does). What was counted is kept, the third site is never
// asked for, and a page that comes after the stop changes nothing.
void TestCountRun::stopWhileAPageNeverComes()
{
    QFETCH(bool, database);
    QFETCH(bool, perSite);
    WatchedWindow view;
    view.sites = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    view.combined = !perSite;
    view.perSite = perSite;
    bool stop = false;
    view.stop = [&] { return stop; };
    ScriptedPageSource pages;
    RecordingSink sink;
    pages.ready(QStringLiteral("a"), QStringLiteral("one two two"));
    pages.ready(QStringLiteral("c"), QStringLiteral("never counted"));
    const CountRequest request = view.request();
    CountRun run(database ? CountMethod::Database : CountMethod::Text, request, pages, view,
                 m_database);
    int finished = 0;
    connect(&run, &CountRun::finished, this, [&] {
        ++finished;
        view.ended = true;
    });
    run.start();
    QTRY_COMPARE(pages.asked.size(), 2);
    QCOMPARE(view.outcomes.size(), 1);
    stop = true;
    pages.cancel();
    QTRY_COMPARE(finished, 1);

    QCOMPARE(pages.asked, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    const CountSummary summary = run.summary();
    QVERIFY(summary.stopped);
    QCOMPARE(summary.sitesFinished, 1);
    QCOMPARE(summary.total.value_or(-1), 3);
    const QStringList rows = perSite
                                 ? QStringList{QStringLiteral("a|one|1"), QStringLiteral("a|two|2")}
                                 : QStringList{QStringLiteral("one|1"), QStringLiteral("two|2")};
    QCOMPARE(view.rowTexts(), rows);
    QCOMPARE(view.outcomes.size(), 2);
    QCOMPARE(view.outcomes[1].page.outcome, FetchedPage::Outcome::Cancelled);
    QCOMPARE(sink.reports, QStringList());

    // The page that never came comes now: the run has ended and says nothing.
    const int deliveredBefore = pages.delivered;
    pages.ready(QStringLiteral("b"), QStringLiteral("too late"));
    pages.requestPage(QStringLiteral("c"), [](FetchedPage) {});
    QTRY_COMPARE(pages.delivered, deliveredBefore + 1);
    QCOMPARE(finished, 1);
    QVERIFY2(view.afterEnd.isEmpty(), qPrintable(view.afterEnd.join(u',')));
}

void TestCountRun::abandonedRunSaysNothingMore_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<bool>("destroy");
    QTest::newRow("text method, abandoned") << false << false;
    QTest::newRow("text method, destroyed") << false << true;
    QTest::newRow("database method, abandoned") << true << false;
    QTest::newRow("database method, destroyed") << true << true;
}

// Closing the program while a page is awaited: the run is abandoned (or simply deleted). The
// source is cancelled, finished never comes, and nothing is reported when the page's answer
// comes all the same.
void TestCountRun::abandonedRunSaysNothingMore()
{
    QFETCH(bool, database);
    QFETCH(bool, destroy);
    FakeCountingWindow view;
    view.sites = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    ScriptedPageSource pages;
    RecordingSink sink;
    pages.ready(QStringLiteral("a"), QStringLiteral("one"));
    const CountRequest request = view.request();
    auto run = std::make_unique<CountRun>(database ? CountMethod::Database : CountMethod::Text,
                                          request, pages, view, m_database);
    bool finished = false;
    connect(run.get(), &CountRun::finished, this, [&] { finished = true; });
    run->start();
    QTRY_COMPARE(pages.asked.size(), 2);
    const int rowsBefore = int(view.rows.size());
    const int outcomesBefore = int(view.outcomes.size());
    if (destroy)
        run.reset();
    else
        run->abandon();
    QCOMPARE(pages.cancels, 1);
    // The cancelled answer still comes, and the page is ready after all: nothing reaches the
    // run.
    pages.ready(QStringLiteral("b"), QStringLiteral("late"));
    QTRY_COMPARE(pages.delivered, 2);
    QCOMPARE(int(view.rows.size()), rowsBefore);
    QCOMPARE(int(view.outcomes.size()), outcomesBefore);
    QVERIFY(!finished);
    if (run) {
        QVERIFY(!run->isFinished());
        run->abandon(); // twice is harmless
        QCOMPARE(pages.cancels, 1);
    }
    QCOMPARE(sink.reports, QStringList());
}

TV_TEST_MAIN(TestCountRun, QCoreApplication)
#include "test_countrun.moc"
