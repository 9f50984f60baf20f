// The site list's status column: what became of each site, failures collected there when the
// user asks, a retry of the failed sites, long site names elided in the middle, and drops of
// files and addresses onto the list.
#include "network/networkpagesource.h"
#include "support/httpserver.h"
#include "support/testenv.h"
#include "windowharness.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTcpServer>
#include <QTreeView>
#include <QUrl>

using namespace tv;

namespace {

// An address where nothing listens: the connection is refused.
QString refusedAddress()
{
    // Listening with no port given lets the system pick a free local port, and closing it at once
    // leaves that port with no listener, so a fetch of the returned address ends in a refused
    // connection.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1/gone").arg(port);
}

// Finds a window action by its object name and stops the whole test run with qFatal when the name
// is missing, so callers never get a null pointer back.
QAction* action(MainWindow& w, const char* name)
{
    auto* found = w.findChild<QAction*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no action %s", name);
    return found;
}

} // namespace

// Each slot builds its own test::WindowHarness and loads a fresh MainWindow, so rows, results and
// dialog records from one test do not carry into the next.
class TestSiteStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A good page, a 404, a refused connection and a page that times out: each row says what
    // became of it; with failures collected there no box appears, without, each has its own.
    void statusColumnShowsEachOutcome_data()
    {
        QTest::addColumn<bool>("collect");
        QTest::newRow("failures collected") << true;
        QTest::newRow("a box for each failure") << false;
    }
    void statusColumnShowsEachOutcome()
    {
        QFETCH(bool, collect);
        test::HttpServer server;
        QVERIFY(server.isListening());
        server.serve(QStringLiteral("/good"), test::HttpFixture::html("<p>one two three</p>"));
        server.serve(QStringLiteral("/missing"), test::HttpFixture::error(404));
        // The 20 s delay is far beyond the 300 ms idle timeout set below, so the last site ends as
        // timed out rather than as a late success.
        test::HttpFixture slow = test::HttpFixture::html("<p>late</p>");
        slow.delay = std::chrono::seconds(20);
        server.serve(QStringLiteral("/slow"), slow);
        FetchOptions options;
        options.idleTimeout = std::chrono::milliseconds(300);
        NetworkPageSource pages(options);

        test::WindowHarness h;
        MainWindow& w = h.load(&pages);
        h.control<QRadioButton>(control::textMethod)->click();
        action(w, "collectFailuresAction")->setChecked(collect);
        // A missing key reads back as an empty string, so the off case passes whether the setting
        // was never written or was cleared; when on, the value is stored as the text "True".
        QCOMPARE(QSettings(QStringLiteral("Quenrith"), QStringLiteral("Tallyvane"))
                     .value(QStringLiteral("CollectFailures"))
                     .toString(),
                 collect ? QStringLiteral("True") : QString()); // off unless turned on
        // Rows follow this order: row 0 good, row 1 the 404, row 2 refused, row 3 slow, which is
        // the order the status checks below index.
        w.sites().append(QStringList{server.siteAddress(QStringLiteral("/good")),
                                     server.siteAddress(QStringLiteral("/missing")),
                                     refusedAddress(),
                                     server.siteAddress(QStringLiteral("/slow"))});
        auto* view = h.control<QTreeView>(control::siteList);
        // Column 1 is the status column; the header caption is checked before any status is read
        // from it.
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status"));
        h.control<QPushButton>(control::startCounting)->click();

        const auto status = [&](int row) { return view->model()->index(row, 1).data().toString(); };
        QVERIFY2(status(0).startsWith(QStringLiteral("3 words counted, ")), qPrintable(status(0)));
        QVERIFY2(status(1).startsWith(QStringLiteral("failed: not found (404), ")),
                 qPrintable(status(1)));
        QVERIFY2(status(2).startsWith(QStringLiteral("failed: refused, ")), qPrintable(status(2)));
        QVERIFY2(status(3).startsWith(QStringLiteral("failed: timed out, ")),
                 qPrintable(status(3)));
        // After the outcome text, each status ends with a duration in seconds, such as a text
        // ending " s".
        QVERIFY(status(0).endsWith(QStringLiteral(" s")));
        // The tooltip on a failed row carries both the error code and the full address that
        // failed, while the cell shows only the short outcome.
        const QString tip = view->model()->index(1, 1).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QStringLiteral("404")) &&
                     tip.contains(server.url(QStringLiteral("/missing"))),
                 qPrintable(tip));
        // Three of the four sites fail; with collecting on, none of them reaches the sink, and
        // with collecting off each failure gives one report, so 3.
        QCOMPARE(h.sink.reports.size(), collect ? 0 : 3);
        // Either way the run ends with exactly one information box.
        QCOMPARE(h.dialogs.informations, QStringList{QStringLiteral("Done.")});
        // Only the good page adds words, and the rows come out in alphabetical order (one, three,
        // two), not in page order.
        QCOMPARE(h.resultRows(), (QStringList{QStringLiteral("one|1"), QStringLiteral("three|1"),
                                              QStringLiteral("two|1")}));
    }

    // "Retry Failed Sites" counts again over the failed sites only, as a new run.
    void retryCountsTheFailedSitesOnly()
    {
        test::HttpServer server;
        server.serve(QStringLiteral("/good"), test::HttpFixture::html("<p>good</p>"));
        server.serve(QStringLiteral("/flaky"), test::HttpFixture::error(503));
        test::WindowHarness h;
        MainWindow& w = h.load();
        action(w, "collectFailuresAction")->setChecked(true);
        // With no earlier run, retry only shows its message and fetches nothing.
        action(w, "retryFailedAction")->trigger();
        QCOMPARE(h.dialogs.informations,
                 QStringList{QStringLiteral("No site failed in the last run.")});
        w.sites().append(QStringList{server.siteAddress(QStringLiteral("/good")),
                                     server.siteAddress(QStringLiteral("/flaky"))});
        h.control<QPushButton>(control::startCounting)->click();
        QCOMPARE(server.requestCount(QStringLiteral("/good")), 1);
        auto* model = h.control<QTreeView>(control::siteList)->model();
        QVERIFY(model->index(1, 1).data().toString().startsWith(QStringLiteral("failed")));

        // Serving /flaky again replaces the 503 fixture, so the retry can succeed where the first
        // run failed.
        server.serve(QStringLiteral("/flaky"), test::HttpFixture::html("<p>back again</p>"));
        // Results are cleared so that the rows checked below hold only what the retry counted.
        w.results().clearRows();
        action(w, "retryFailedAction")->trigger();
        // /good keeps its count of 1 and /flaky reaches 2: the retry fetched only the site that
        // failed.
        QCOMPARE(server.requestCount(QStringLiteral("/good")), 1);
        QCOMPARE(server.requestCount(QStringLiteral("/flaky")), 2);
        QVERIFY(model->index(1, 1).data().toString().startsWith(QStringLiteral("2 words")));
        // Row 0 was not retried, so it keeps its status from the first run.
        QVERIFY(model->index(0, 1).data().toString().startsWith(QStringLiteral("1 words")));
        QCOMPARE(h.resultRows(),
                 (QStringList{QStringLiteral("again|1"), QStringLiteral("back|1")}));
        QVERIFY2(h.sink.reports.isEmpty(), qPrintable(h.sink.reports.join(u'\n')));
    }

    // Per site, long names are cut in the middle, their end being what tells pages apart; the
    // tooltip holds the whole name.
    void perSiteNamesElidedInTheMiddle()
    {
        test::WindowHarness h;
        MainWindow& w = h.load();
        // In per-site mode each result row carries its site name in column 0, ahead of the word
        // and the count.
        h.control<QRadioButton>(control::perSiteCount)->click();
        const QString site =
            QStringLiteral("example.com/a/very/long/path/that/goes/on/and/on/page-17.html");
        w.results().append(site, QStringLiteral("word"), QStringLiteral("3"));
        // The append is flushed before any index is read, so row 0 exists in the model below.
        w.results().flushAppends();
        auto* view = h.control<QTreeView>(control::resultsList);
        // Middle elision keeps both the host at the start and the page name at the end visible.
        QCOMPARE(view->textElideMode(), Qt::ElideMiddle);
        QCOMPARE(view->model()->index(0, 0).data(Qt::ToolTipRole).toString(), site);
        // Only the name column has a tooltip; the word column returns an empty QVariant.
        QCOMPARE(view->model()->index(0, 1).data(Qt::ToolTipRole), QVariant());
    }

    // Dropped files load as "Load From File" loads them; dropped addresses become rows.
    void dropsOfFilesAndAddresses()
    {
        test::WindowHarness h;
        MainWindow& w = h.load();
        // The window is shown and exposed before synthetic drag events go to the list's viewport.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The file uses CRLF line endings and has no final newline, and both lines must still come
        // through without a trailing carriage return.
        const QString list = test::writeFile(test::fixtureFolder(QStringLiteral("drops")) +
                                                 QStringLiteral("/sites.txt"),
                                             "one.example\r\ntwo.example");
        QWidget* target = h.control<QTreeView>(control::siteList)->viewport();
        // Each drop sends an enter event and then a drop event, and both must be accepted; if the
        // enter were refused, a real drag would never deliver the drop.
        const auto drop = [&](QMimeData* data) {
            const QPoint at(10, 10);
            QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &dropped);
            QVERIFY(dropped.isAccepted());
        };
        QMimeData links;
        // One drop carries a local file and a web address together.
        links.setUrls({QUrl::fromLocalFile(list), QUrl(QStringLiteral("https://three.example/"))});
        drop(&links);
        QMimeData text;
        // The blank line, the spaces around the second name and the final newline must all vanish,
        // leaving two rows.
        text.setText(QStringLiteral("four.example\n\n  five.example  \n"));
        drop(&text);
        // The web address comes first even though the file was listed first in the drop, and the
        // file's two lines follow it.
        QCOMPARE(w.sites().rows(),
                 (QStringList{QStringLiteral("https://three.example/"),
                              QStringLiteral("one.example"), QStringLiteral("two.example"),
                              QStringLiteral("four.example"), QStringLiteral("five.example")}));
        QVERIFY2(h.sink.reports.isEmpty(), qPrintable(h.sink.reports.join(u'\n')));
    }
};

// QApplication is used because this test builds real widgets.
TV_TEST_MAIN(TestSiteStatus, QApplication)
#include "test_sitestatus.moc"
