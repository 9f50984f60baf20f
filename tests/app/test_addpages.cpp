// "Add Pages From Sitemap..." and "Add Site (follow links)..." in the window: the pages found
// become site rows in their order, a crawl can be stopped (its pages stay) or cancelled (nothing
// is added), and the count that follows a crawl downloads none of its pages again.
#include "app/addpagescommands.h"
#include "app/addpagesdialog.h"
#include "app/mainwindow.h"
#include "app/windowcontrols.h"
#include "support/httpserver.h"
#include "support/recorders.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace tv;
using test::HttpFixture;
using test::HttpServer;

namespace {

constexpr int kWaitMs = 20000; // the bound on every wait for a crawl

// A minimal HTML page: the words in one paragraph, then one link per href in the order given. For
// example, page("home", {"/a.html"}) holds the word "home" and one link to /a.html.
HttpFixture page(const QByteArray& words, const QList<QByteArray>& hrefs = {})
{
    QByteArray body = "<!DOCTYPE html><html><body><p>" + words + "</p>";
    for (const QByteArray& href : hrefs)
        body += "<a href=\"" + href + "\">link</a>";
    return HttpFixture::html(body + "</body></html>");
}

// A program folder of the test's own, with the template database.
QString programFolder()
{
    // A counter inside the function gives each call its own folder, program1, program2 and so on,
    // so windows in different tests do not share a database.
    static int n = 0;
    const QString folder = test::fixtureFolder(QStringLiteral("program%1").arg(++n));
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/dbBlank.mdb"),
                folder + QStringLiteral("/dbBlank.mdb"));
    return folder;
}

} // namespace

// Each test opens a fresh window through `open`, and cleanup destroys it. The pages served in
// initTestCase are shared by every test.
class TestAddPages : public QObject {
    Q_OBJECT

    test::ScriptedDialogs m_dialogs;
    test::RecordingDesktop m_desktop;
    HttpServer m_server;
    // Replaced by each call to `open` and reset in cleanup.
    std::unique_ptr<MainWindow> m_window;

    // Opens the command's dialog over a fresh window.
    AddPagesDialog* open(const char* action)
    {
        // The window gets scripted dialogs and a recording desktop in place of real ones, a
        // provider probe that returns a fixed result, and a program folder of its own.
        MainWindowServices s;
        s.dialogs = &m_dialogs;
        s.desktop = &m_desktop;
        s.probeProvider = [] { return ProviderProbe{true, 0, {}}; };
        s.programFolder = programFolder();
        m_window = std::make_unique<MainWindow>(s);
        m_window->load();
        // The commands are added after load. The lookups below require each command to be among
        // the window's actions and in the menu bar's first menu; if not, the result is nullptr,
        // which the tests' QVERIFY(dialog) catches.
        addPagesCommands(*m_window);
        m_window->show();
        auto* command = m_window->findChild<QAction*>(QString::fromLatin1(action));
        if (!command || !m_window->actions().contains(command))
            return nullptr;
        // The File menu offers it with the other ways of adding sites.
        auto* menuBar = m_window->findChild<QMenuBar*>(QStringLiteral("menuBar"));
        if (!menuBar || !menuBar->actions().first()->menu()->actions().contains(command))
            return nullptr;
        // Triggering the command opens the dialog as a child of the window, where findChild finds
        // it.
        command->trigger();
        return m_window->findChild<AddPagesDialog*>();
    }
    static void startAt(AddPagesDialog* dialog, const QString& address)
    {
        dialog->findChild<QLineEdit*>(QStringLiteral("address"))->setText(address);
        dialog->findChild<QPushButton*>(QStringLiteral("start"))->click();
    }
    static QString status(AddPagesDialog* dialog)
    {
        return dialog->findChild<QLabel*>(QStringLiteral("status"))->text();
    }
    static int pagesRead(AddPagesDialog* dialog)
    {
        const QString text = status(dialog);
        // Reads the number that leads a status containing " pages read", such as "2 pages read".
        // Any other status counts as 0, so a wait on this value simply keeps waiting.
        return text.contains(QLatin1String(" pages read")) ? text.section(u' ', 0, 0).toInt() : 0;
    }
    static QString notices(AddPagesDialog* dialog)
    {
        return dialog->findChild<QPlainTextEdit*>(QStringLiteral("notices"))->toPlainText();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        // The home page links a.html, b.html, a.html again with a fragment, and /gone, which is
        // not served. a.html links back home and on to c.html, two steps from the start.
        m_server.serve("/", page("home", {"/a.html", "/b.html", "/a.html#x", "/gone"}));
        m_server.serve("/a.html", page("apple", {"/", "/c.html"}));
        m_server.serve("/b.html", page("banana"));
        m_server.serve("/c.html", page("cherry"));
        // The sitemap lists b.html and then c.html by their full addresses on this server.
        m_server.serve(
            "/sitemap.xml",
            HttpFixture::page("<urlset xmlns=\"http://www.sitemaps.org/schemas/"
                              "sitemap/0.9\"><url><loc>" +
                                  m_server.url("/b.html").toUtf8() + "</loc></url><url><loc>" +
                                  m_server.url("/c.html").toUtf8() + "</loc></url></urlset>",
                              "application/xml"));
        // Slow pages without end, for stopping and cancelling.
        m_server.serveGenerated("/slow/", [](const QByteArray& path) {
            // Every path under /slow/ is a page that links two deeper paths, each answered after
            // 150 ms. The crawl never runs out of pages, so there is always something to stop.
            HttpFixture slow = page("slow", {path + "x", path + "y"});
            slow.delay = std::chrono::milliseconds(150);
            return slow;
        });
    }
    // Destroying the window after each test means the next `open` starts from nothing.
    void cleanup() { m_window.reset(); }

    // The crawl's pages join the list in the order found, within its limits; the count over
    // them asks the server for none of them again.
    void crawlAddsPagesAndCountsThem()
    {
        AddPagesDialog* dialog = open("addSiteFollowingLinksAction");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Site (follow links)"));
        // 500 is the dialog's page limit when nothing is typed.
        QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("maxPages"))->value(), 500);
        // Depth 1 keeps out c.html, which is linked only from a.html.
        dialog->findChild<QSpinBox*>(QStringLiteral("depth"))->setValue(1);
        startAt(dialog, m_server.siteAddress("/"));
        QVERIFY(dialog->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), kWaitMs);

        // The pages come in the order found: the start page, then its links in document order. The
        // a.html link with a fragment adds no second row, and /gone adds none because it did not
        // load.
        const QStringList expected{m_server.url("/"), m_server.url("/a.html"),
                                   m_server.url("/b.html")};
        QCOMPARE(m_window->sites().rows(), expected);
        QCOMPARE(status(dialog), QStringLiteral("3 pages were added to the site list."));
        QVERIFY2(notices(dialog).contains("Could not load " + m_server.url("/gone")),
                 qPrintable(notices(dialog)));
        QVERIFY2(notices(dialog).contains(
                     "Links more than 1 step from the start page were not followed (1 page)."),
                 qPrintable(notices(dialog)));
        // The depth limit stops c.html before any request is made.
        QCOMPARE(m_server.requestCount("/c.html"), 0);
        dialog->findChild<QPushButton*>(QStringLiteral("close"))->click();
        QTRY_VERIFY(!m_window->findChild<AddPagesDialog*>());

        m_window->findChild<QPushButton*>(QString::fromLatin1(control::startCounting.name))
            ->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->results().rows() > 0, kWaitMs);
        QStringList words;
        for (int row = 1; row <= m_window->results().rows(); ++row)
            words << m_window->results().cell(row, 1);
        for (const char* word : {"home", "apple", "banana"})
            QVERIFY2(words.contains(QLatin1String(word)), word);
        // Each page was downloaded once in all, so the count used what the crawl had read.
        for (const char* path : {"/", "/a.html", "/b.html"})
            QVERIFY2(m_server.requestCount(QString::fromLatin1(path)) == 1, path);

        // A later count takes them again; once the list is cleared they are let go, and the
        // same rows typed again are downloaded.
        const auto countAgain = [this] {
            m_window->findChild<QPushButton*>(QString::fromLatin1(control::startCounting.name))
                ->click();
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->counting() && m_window->results().rows() > 0,
                                     kWaitMs);
        };
        countAgain();
        // A second count over the same list asks for nothing new.
        QCOMPARE(m_server.requestCount("/a.html"), 1);
        m_window->findChild<QPushButton*>(QString::fromLatin1(control::clearSiteList.name))
            ->click();
        QCOMPARE(m_window->sites().count(), 0);
        // The same rows go in again, as if typed by hand.
        m_window->sites().append(expected);
        countAgain();
        for (const char* path : {"/", "/a.html", "/b.html"})
            QVERIFY2(m_server.requestCount(QString::fromLatin1(path)) == 2, path);
    }

    void sitemapAddsListedPages()
    {
        AddPagesDialog* dialog = open("addPagesFromSitemapAction");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Pages From Sitemap"));
        // The count is taken first because the crawl test may already have asked for /b.html.
        const int before = m_server.requestCount("/b.html");
        startAt(dialog, m_server.url("/sitemap.xml"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), kWaitMs);
        // The rows are the sitemap's loc entries, in their order.
        QCOMPARE(m_window->sites().rows(),
                 QStringList({m_server.url("/b.html"), m_server.url("/c.html")}));
        QCOMPARE(status(dialog), QStringLiteral("2 pages were added to the site list."));
        QCOMPARE(notices(dialog), QString());
        // The pages themselves are read by the count, not here.
        QCOMPARE(m_server.requestCount("/b.html"), before);
    }

    // A sitemap that names a page on another host (here 127.0.0.2, as an intranet server might
    // be): the page is left out, the notice says so, and the other host is asked for nothing.
    void sitemapKeepsToItsOwnSite()
    {
        // A second server on another loopback address stands as a different host on the same
        // machine.
        HttpServer other{QHostAddress(QStringLiteral("127.0.0.2"))};
        QVERIFY(other.isListening());
        other.serve("/admin", page("secret"));
        m_server.serve("/mixed.xml",
                       HttpFixture::page("<urlset><url><loc>" + other.url("/admin").toUtf8() +
                                             "</loc></url><url><loc>" +
                                             m_server.url("/b.html").toUtf8() +
                                             "</loc></url></urlset>",
                                         "application/xml"));
        AddPagesDialog* dialog = open("addPagesFromSitemapAction");
        QVERIFY(dialog);
        startAt(dialog, m_server.url("/mixed.xml"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), kWaitMs);
        QCOMPARE(m_window->sites().rows(), QStringList{m_server.url("/b.html")});
        QCOMPARE(status(dialog), QStringLiteral("1 page was added to the site list."));
        QCOMPARE(notices(dialog),
                 "1 page on another site was left out: a sitemap may list only pages of its own "
                 "site (the first: " +
                     other.url("/admin") + ").");
        // Not a single request reached the other host: the page was left out before any download.
        QCOMPARE(other.requests().size(), 0);
    }

    // Stop ends the crawl and keeps what it read; closing while it runs adds nothing.
    void stopKeepsPagesCancelAddsNone_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stop") << true;
        QTest::newRow("cancel") << false;
    }
    void stopKeepsPagesCancelAddsNone()
    {
        QFETCH(bool, stop);
        AddPagesDialog* dialog = open("addSiteFollowingLinksAction");
        QVERIFY(dialog);
        startAt(dialog, m_server.url("/slow/"));
        // Waiting for at least two pages read gives Stop something to keep.
        QTRY_VERIFY_WITH_TIMEOUT(pagesRead(dialog) >= 2, kWaitMs);
        // The QPointer becomes null when the dialog is deleted, which the cancel case waits for.
        QPointer<AddPagesDialog> alive(dialog);
        dialog->findChild<QPushButton*>(stop ? QStringLiteral("stop") : QStringLiteral("close"))
            ->click();
        if (stop) {
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), kWaitMs);
            QVERIFY(m_window->sites().count() >= 2);
            // The start address is the first row, and the pages found follow it.
            QCOMPARE(m_window->sites().text(1), m_server.url("/slow/"));
            QVERIFY2(notices(dialog).contains("stopped"), qPrintable(notices(dialog)));
        } else {
            // Closing a running crawl deletes the dialog and adds no rows.
            QTRY_VERIFY(!alive);
            QCOMPARE(m_window->sites().count(), 0);
        }
    }

    // A Crawl-delay the crawl cuts to 30 seconds is shown while the crawl waits, not at its end.
    void longCrawlDelayShownAtOnce()
    {
        // A server of its own, so the huge Crawl-delay does not slow the other tests that use
        // m_server.
        HttpServer server;
        QVERIFY(server.isListening());
        server.serve("/robots.txt",
                     HttpFixture::page("User-agent: *\nCrawl-delay: 100000\n", "text/plain"));
        server.serve("/", page("home"));
        AddPagesDialog* dialog = open("addSiteFollowingLinksAction");
        QVERIFY(dialog);
        startAt(dialog, server.url("/"));
        const QString notice = "The robots.txt of " + server.url("") +
                               " asks for 100000 seconds between requests; the crawl waits 30 "
                               "seconds, its longest pause.";
        // The notice must appear while the crawl is still running and waiting, in a notices box
        // that is already visible.
        QTRY_VERIFY_WITH_TIMEOUT(notices(dialog).contains(notice), kWaitMs);
        QVERIFY(dialog->isRunning());
        QVERIFY(dialog->findChild<QPlainTextEdit*>(QStringLiteral("notices"))->isVisible());
        dialog->findChild<QPushButton*>(QStringLiteral("stop"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), kWaitMs);
        // The notice appears exactly once: it is not repeated when the crawl ends.
        QCOMPARE(notices(dialog).count(notice), 1);
    }

    // What cannot be crawled is asked for again, and nothing starts.
    void badInputAsksAgain_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("message");
        // A blank address leaves nothing to start from.
        QTest::newRow("no address") << "  "
                                    << ""
                                    << "Type the address of the page to start from.";
        // The "under" field has a host but no path.
        QTest::newRow("a prefix that names no path")
            << "example.com"
            << "https://example.com"
            << "Type the path the pages lie under, such as /docs/.";
    }
    void badInputAsksAgain()
    {
        QFETCH(QString, address);
        QFETCH(QString, under);
        QFETCH(QString, message);
        AddPagesDialog* dialog = open("addSiteFollowingLinksAction");
        QVERIFY(dialog);
        // The "under" field is filled in before Start, so the check sees both fields at once.
        dialog->findChild<QLineEdit*>(QStringLiteral("under"))->setText(under);
        startAt(dialog, address);
        // Nothing starts and no row is added, and Start stays enabled for another try.
        QVERIFY(!dialog->isRunning());
        QCOMPARE(status(dialog), message);
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("start"))->isEnabled());
        QCOMPARE(m_window->sites().count(), 0);
    }
};

TV_TEST_MAIN(TestAddPages, QApplication)
#include "test_addpages.moc"
