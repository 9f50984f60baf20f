// tallyvane-count filling its site list from whole sites, against sites served from this
// process: a crawl and a sitemap count exactly as the list of the pages they found, each page is
// downloaded once, robots.txt and the limits hold, and mistakes get clear errors.
#include "clirunner.h"
#include "support/httpserver.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tv::test;

namespace {

// Builds an HTML fixture with the words in one paragraph and one anchor per href, in order, and
// puts head inside <head> so a style sheet link can be added. Each href goes raw between quotes,
// so "/nofollow.html\" rel=\"nofollow" closes the quote itself and adds a rel attribute. Example:
// page("x", {"/a"}) gives <p>x</p> and then <a href="/a">link</a>.
HttpFixture page(const QByteArray& words, const QList<QByteArray>& hrefs = {},
                 const QByteArray& head = {})
{
    QByteArray body = "<!DOCTYPE html><html><head><title>t</title>" + head + "</head><body><p>" +
                      words + "</p>\n";
    for (const QByteArray& href : hrefs)
        body += "<a href=\"" + href + "\">link</a>\n";
    return HttpFixture::html(body + "</body></html>");
}

// The sites in the order a per-site json count first names them.
QStringList sitesOf(const QByteArray& json)
{
    QStringList sites;
    // Text that is not a JSON array gives an empty array here, so a broken output yields an empty
    // list and fails the caller's comparison rather than crashing. Duplicates are dropped and
    // first appearance decides order: rows for A, B, A give [A, B].
    for (const QJsonValue& row : QJsonDocument::fromJson(json).array()) {
        const QString site = row.toObject().value(QStringLiteral("site")).toString();
        if (!sites.contains(site))
            sites << site;
    }
    return sites;
}

// Paths asked for more than once among requests [from, end).
QStringList askedTwice(const HttpServer& server, qsizetype from)
{
    // A path is added only at the moment its count reaches 2, so a path asked for three times
    // still appears once. Callers pass the request count taken before their run, because m_server
    // is shared by every test and keeps older requests.
    QHash<QByteArray, int> counts;
    QStringList twice;
    const QList<HttpRequest> requests = server.requests();
    for (qsizetype i = from; i < requests.size(); ++i)
        if (++counts[requests[i].path] == 2)
            twice << QString::fromUtf8(requests[i].path);
    return twice;
}

// Matches the whole request path byte for byte against the UTF-8 of path, counting only requests
// from index from onward.
int requestsSince(const HttpServer& server, qsizetype from, const QString& path)
{
    const QList<HttpRequest> requests = server.requests();
    int count = 0;
    for (qsizetype i = from; i < requests.size(); ++i)
        count += requests[i].path == path.toUtf8();
    return count;
}

// Makes the output a per-site JSON array that sitesOf can read, so a test can check which pages
// were counted and in what order.
QStringList perSiteJson()
{
    return {QStringLiteral("--per-site"), QStringLiteral("--format=json")};
}

} // namespace

// m_server carries the fixtures set up once in initTestCase and is shared by most tests, which is
// why each test notes the request count first and only checks requests made after it. Tests that
// need other fixtures start servers of their own.
class TestCliCrawl : public QObject {
    Q_OBJECT

    HttpServer m_server;
    // Listens on a second loopback address so its URLs name another host than m_server's. Links
    // and sitemaps point at it, and countsAsItsList requires it to get no request at all.
    HttpServer m_otherHost{QHostAddress(QStringLiteral("127.0.0.2"))};

    QString url(const QString& path) const { return m_server.url(path); }
    // Turns paths into m_server addresses in the same order; the expected page lists are built
    // this way.
    QStringList urls(const QStringList& paths) const
    {
        QStringList all;
        for (const QString& path : paths)
            all << url(path);
        return all;
    }

private slots:
    // Runs once before the test functions, so every fixture served here is visible to all later
    // tests that use m_server.
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        QVERIFY(m_otherHost.isListening());
        // An absolute address on the other host, linked from the home page so the crawl meets a
        // link that leaves the site.
        const QByteArray elsewhere = m_otherHost.url(QStringLiteral("/elsewhere")).toUtf8();
        // robots.txt refuses /private/ and names the sitemap index, which lets the row that passes
        // --sitemap with only the site address find the sitemaps.
        m_server.serve("/robots.txt",
                       HttpFixture::page("User-agent: *\nDisallow: /private/\nSitemap: " +
                                             url("/sitemap_index.xml").toUtf8() + "\n",
                                         "text/plain"));
        // A link graph with cycles, a fragment, nofollow, a page robots.txt refuses, another
        // host, a redirect within the site, plain text, a file of another type and a query.
        m_server.serve(
            "/",
            page("home alpha", {"/a.html", "/b/", "/a.html#top", "/nofollow.html\" rel=\"nofollow",
                                "/private/secret.html", elsewhere, "/old", "/notes.txt",
                                "/file.pdf", "mailto:me@example.com", "/a.html?x=1"}));
        // Links back to / and to /b/, closing cycles; the askedTwice check in countsAsItsList
        // shows each page is still fetched once.
        m_server.serve("/a.html", page("apple alpha", {"/", "/b/"}));
        // Its style sheet hides a menu: a crawled page is read with its sheets as a listed one.
        m_server.serve("/b/", page("banana <span class=menu>hiddenword</span>",
                                   {"../a.html", "/b/index.html"},
                                   "<link rel=stylesheet href=/hide.css>"));
        // Served as text/css so that the rule hiding the menu span applies when /b/ is read with
        // its style sheets.
        m_server.serve("/hide.css", HttpFixture::page(".menu { display: none }", "text/css"));
        // The expected crawl list holds /c.html and not /old, so a page reached through this
        // redirect is counted under its target's address.
        m_server.serve("/old", HttpFixture::redirect("/c.html"));
        m_server.serve("/c.html", page("cherry", {"/d.html"}));
        m_server.serve("/d.html", page("date"));
        // A query makes a separate page: /a.html?x=1 is in the expected list beside /a.html, while
        // /a.html#top adds nothing.
        m_server.serve("/a.html?x=1", page("query"));
        m_server.serve("/b/index.html", page("index"));
        // The expected crawl list holds /notes.txt but not /file.pdf, so this plain text page is
        // counted and the PDF is not.
        m_server.serve("/notes.txt", HttpFixture::page("plain notes", "text/plain"));
        m_server.serve("/file.pdf", HttpFixture::page("%PDF-1.4", "application/pdf"));
        // countsAsItsList checks these two pages with the server's total request count, not a
        // count since its own start, so no earlier test may fetch them.
        m_server.serve("/nofollow.html", page("never"));
        m_server.serve("/private/secret.html", page("secret"));
        // /gone is never served, so a crawl from here reads /broken and /a.html and fails on
        // /gone; failures expects exit status 1 for it.
        m_server.serve("/broken", page("broken", {"/a.html", "/gone"}));

        // A sitemap index naming a gzip sitemap and a plain one that repeats a page.
        const auto urlset = [this](const QStringList& paths) {
            QByteArray xml = "<?xml version=\"1.0\"?>\n"
                             "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
            for (const QString& path : paths)
                xml += "<url><loc>" + url(path).toUtf8() + "</loc></url>\n";
            return xml + "</urlset>\n";
        };
        // The index names the gzip sitemap first, so the expected order is /a.html, /c.html,
        // /d.html from it and then only /b/ from the plain one, whose repeated /a.html is not
        // counted again.
        m_server.serve("/sitemap_index.xml",
                       HttpFixture::page("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/"
                                         "sitemap/0.9\">\n<sitemap><loc>" +
                                             url("/maps/pages.xml.gz").toUtf8() +
                                             "</loc></sitemap>\n<sitemap><loc>" +
                                             url("/maps/more.xml").toUtf8() +
                                             "</loc></sitemap>\n</sitemapindex>\n",
                                         "application/xml"));
        m_server.serve("/maps/pages.xml.gz",
                       HttpFixture::page(gzipCompress(urlset({"/a.html", "/c.html", "/d.html"})),
                                         "application/x-gzip"));
        m_server.serve("/maps/more.xml",
                       HttpFixture::page(urlset({"/b/", "/a.html"}), "application/xml"));

        // A chain without end: /trap/N links to /trap/N+1.
        m_server.serveGenerated("/trap/", [](const QByteArray& path) {
            // mid(6) drops the six characters of "/trap/", so "/trap/12" gives 12 and links to
            // /trap/13; every page links one further, so only the limits stop a crawl here.
            const int n = path.mid(6).toInt();
            return page("trap" + QByteArray::number(n), {"/trap/" + QByteArray::number(n + 1)});
        });
    }

    // The count of a crawl or a sitemap is the count of the list of pages it found, in that
    // order, and each page is downloaded once.
    void countsAsItsList_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("list");

        // The expected order goes level by level from /: its own links (with /old counted as
        // /c.html) come first, then /b/index.html found on /b/ and /d.html found on /c.html.
        const QStringList graph{"/",          "/a.html",     "/b/",           "/c.html",
                                "/notes.txt", "/a.html?x=1", "/b/index.html", "/d.html"};
        const QStringList crawl{QStringLiteral("--crawl"), url("/")};
        QTest::newRow("crawl, one count, db") << crawl << urls(graph);
        QTest::newRow("crawl, per site, text, json")
            << crawl + QStringList{"--engine=text", "--per-site", "--format=json"} << urls(graph);
        QTest::newRow("crawl without style sheets, per site")
            << crawl + QStringList{"--no-style-sheets", "--per-site"} << urls(graph);
        QTest::newRow("typed start, no scheme")
            << QStringList{"--per-site", "--crawl", m_server.siteAddress("/c.html")}
            << urls({"/c.html", "/d.html"});
        // /d.html is counted twice, once as listed and once found by the crawl, yet askedTwice
        // must stay empty, so it is downloaded only once.
        QTest::newRow("a listed page before the crawl, in command-line order")
            << QStringList{"--per-site", url("/d.html"), "--crawl", url("/c.html")}
            << urls({"/d.html", "/c.html", "/d.html"});
        QTest::newRow("sitemap found through robots.txt")
            << QStringList{"--per-site", "--sitemap", m_server.siteAddress("")}
            << urls({"/a.html", "/c.html", "/d.html", "/b/"});
        QTest::newRow("sitemap index")
            << QStringList{"--per-site", "--sitemap", url("/sitemap_index.xml")}
            << urls({"/a.html", "/c.html", "/d.html", "/b/"});
        // /b/index.html has no links, so the crawl adds only itself after the four sitemap pages;
        // the listed order keeps the command line's order.
        QTest::newRow("gzip sitemap, then a crawl")
            << QStringList{"--per-site", "--sitemap", url("/maps/pages.xml.gz"), "--crawl",
                           url("/b/index.html")}
            << urls({"/a.html", "/c.html", "/d.html", "/b/index.html"});
    }
    // Runs the command twice: once finding pages by crawl or sitemap, and once with the same other
    // options and the expected pages listed after "--". Both runs must print the same output,
    // which shows the found pages are exactly the list, in its order.
    void countsAsItsList()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, list);

        const qsizetype before = m_server.requests().size();
        const CliOutcome found = runCli(arguments);
        QVERIFY(found.finished);
        // Only the first run is checked for repeats; the second one fetches the same pages again
        // by design.
        QCOMPARE(askedTwice(m_server, before), QStringList());
        QCOMPARE(m_otherHost.requests().size(), 0);
        for (const char* never : {"/nofollow.html", "/private/secret.html"})
            QVERIFY2(m_server.requestCount(QString::fromLatin1(never)) == 0, never);

        QStringList listed = arguments;
        // Removes --crawl and --sitemap with the value after each (two entries), and every bare
        // address (one entry), keeping options such as --per-site and --engine=text. Example:
        // {"--per-site", D, "--crawl", C} becomes {"--per-site"}. The index moves on only when
        // nothing was removed.
        for (qsizetype i = 0; i < listed.size();) {
            if (listed[i] == u"--crawl" || listed[i] == u"--sitemap" || !listed[i].startsWith(u'-'))
                listed.remove(i, listed[i].startsWith(u'-') ? 2 : 1);
            else
                ++i;
        }
        const CliOutcome asList = runCli(listed + QStringList{"--"} + list);
        QVERIFY(asList.finished);
        QCOMPARE(asList.exitCode, 0);
        QVERIFY(!asList.out.isEmpty());
        // Equal output is checked before the exit status, so a mismatch is reported as the output
        // that differs.
        QCOMPARE(found.out, asList.out);
        QCOMPARE(found.exitCode, 0);
        // Style sheets read for a crawled page hide what they hide in a listed one.
        if (list.contains(url("/b/")))
            QCOMPARE(found.out.contains("hiddenword"), arguments.contains("--no-style-sheets"));
    }

    // The limits end a crawl where they say, with a notice, and what lies beyond is not asked
    // for; robots.txt keeps the crawl out of what it refuses.
    void limits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("notAsked");

        // Five pages from /trap/0 end at /trap/4; /trap/5 must never be requested.
        QTest::newRow("page limit")
            << QStringList{"--crawl", url("/trap/0"), "--max-pages", "5"}
            << urls({"/trap/0", "/trap/1", "/trap/2", "/trap/3", "/trap/4"}) << "limit of 5 pages"
            << "/trap/5";
        // The start counts as step 0, so two steps from /trap/10 reach /trap/11 and /trap/12, and
        // /trap/13 is not asked for.
        QTest::newRow("depth") << QStringList{"--crawl", url("/trap/10"), "--depth=2"}
                               << urls({"/trap/10", "/trap/11", "/trap/12"}) << "more than 2 steps"
                               << "/trap/13";
        // With no limit given, the notice says more than 5 steps, and the start plus five steps
        // gives six pages, 100 to 105.
        QTest::newRow("endless chain at the default limits")
            << QStringList{"--crawl", url("/trap/100")}
            << urls({"/trap/100", "/trap/101", "/trap/102", "/trap/103", "/trap/104", "/trap/105"})
            << "more than 5 steps"
            << "/trap/106";
        // Starting at / with --under /b/ counts only /b/ and /b/index.html. An empty notice is
        // contained in any error output, so these rows check no notice.
        QTest::newRow("under a prefix") << QStringList{"--crawl", url("/"), "--under", "/b/"}
                                        << urls({"/b/", "/b/index.html"}) << ""
                                        << "/d.html";
        // A full address without the trailing slash selects the same two pages as the path /b/.
        QTest::newRow("under a prefix given as an address")
            << QStringList{"--crawl", url("/"), "--under", url("/b")}
            << urls({"/b/", "/b/index.html"}) << ""
            << "/c.html";
    }
    void limits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, pages);
        QFETCH(QString, notice);
        QFETCH(QString, notAsked);

        const qsizetype before = m_server.requests().size();
        // perSiteJson is added so sitesOf can read which pages were counted and in which order.
        const CliOutcome r = runCli(arguments + perSiteJson());
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(sitesOf(r.out), pages);
        QVERIFY2(r.err.contains(notice.toUtf8()), r.err.constData());
        QCOMPARE(requestsSince(m_server, before, notAsked), 0);
        QCOMPARE(askedTwice(m_server, before), QStringList());
    }

    // At most two requests at a time, and the delay asked for between them.
    void politeness()
    {
        // A server of its own, so the delays below touch no other test's fixtures.
        HttpServer server;
        QVERIFY(server.isListening());
        QList<QByteArray> children;
        // Six children /slow/1 to /slow/6, all linked from /slow/0, so many requests could be in
        // flight at once.
        for (int n = 1; n <= 6; ++n)
            children << "/slow/" + QByteArray::number(n);
        HttpFixture start = page("start", children);
        // Each answer takes 100 ms, long enough for requests to overlap when the crawl sends them
        // together.
        start.delay = std::chrono::milliseconds(100);
        server.serve("/slow/0", start);
        for (int n = 1; n <= 6; ++n) {
            HttpFixture child = page("child");
            child.delay = std::chrono::milliseconds(100);
            server.serve("/slow/" + QString::number(n), child);
        }

        CliOutcome r = runCli({"--crawl", server.url("/slow/0")});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("child"));
        // The peak must be exactly 2: with six children waiting, the crawl keeps two requests open
        // at once and never more.
        QCOMPARE(server.peakAnswering(), 2);

        // robots.txt and seven pages: seven pauses at least.
        QElapsedTimer clock;
        clock.start();
        r = runCli({"--crawl", server.url("/slow/0"), "--delay", "250"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        // Eight requests, robots.txt plus seven pages, leave seven gaps of at least 250 ms each: 7
        // × 250 = 1750 ms at least.
        QVERIFY2(clock.elapsed() >= 7 * 250, qPrintable(QString::number(clock.elapsed())));
    }

    // A Crawl-delay the crawl does not keep to as asked is told when robots.txt is read, not
    // at the end; a long one waits 30 seconds, so the run is ended first.
    void crawlDelayToldAtOnce_data()
    {
        QTest::addColumn<QByteArray>("delay");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("message");

        // 100000 seconds is far above the 30-second longest pause, and the run is stopped after
        // 4000 ms, during that pause.
        QTest::newRow("days") << QByteArray("100000") << false
                              << "asks for 100000 seconds between requests; the crawl waits 30 "
                                 "seconds, its longest pause.";
        // The number is written back in the form 1e+300, not as it stood in robots.txt.
        QTest::newRow("beyond any wait")
            << QByteArray("1e300") << false
            << "asks for 1e+300 seconds between requests; the crawl waits 30 seconds";
        // A Crawl-delay that is no number is ignored, so this run does finish.
        QTest::newRow("not a number") << QByteArray("nan") << true
                                      << "gives a Crawl-delay that is no number of seconds "
                                         "(nan); it was ignored.";
    }
    void crawlDelayToldAtOnce()
    {
        QFETCH(QByteArray, delay);
        QFETCH(bool, finished);
        QFETCH(QString, message);

        HttpServer server;
        QVERIFY(server.isListening());
        // robots.txt holds only the Crawl-delay line under which the start page is fetched.
        server.serve("/robots.txt", HttpFixture::page("User-agent: *\nCrawl-delay: " + delay + "\n",
                                                      "text/plain"));
        server.serve("/start", page("start"));
        // A file keeps what was written before the run is ended.
        QTemporaryDir dir;
        tv::test::CliRun run;
        run.arguments = QStringList{"--crawl", server.url("/start")};
        run.errorFile = dir.filePath(QStringLiteral("err.txt"));
        // 4 seconds is far shorter than the 30-second pause, so the two long-delay rows end
        // unfinished.
        run.timeoutMs = 4000;
        const CliOutcome r = runCli(run);
        QCOMPARE(r.finished, finished);
        QFile errors(run.errorFile);
        QVERIFY(errors.open(QIODevice::ReadOnly));
        const QByteArray err = errors.readAll();
        QVERIFY2(err.contains(message.toUtf8()), err.constData());
        // The message must appear exactly once: it is told when robots.txt is read and not told
        // again at the end.
        QCOMPARE(err.count(message.toUtf8()), 1);
        // A run stopped during the pause never reaches /start; one that finishes fetches it once.
        QCOMPARE(server.requestCount("/start"), finished ? 1 : 0);
        if (finished)
            QCOMPARE(r.exitCode, 0);
    }

    // What could not be read is told, and the exit status says so as for listed pages.
    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("once"); // a path asked for once, and not again by the count

        // Going by the rows, exit status 3 means nothing could be counted, and 1 means some page
        // failed while others were counted.
        QTest::newRow("start page missing") << QStringList{"--crawl", url("/missing")} << 3
                                            << "Could not load " + url("/missing") << "/missing";
        QTest::newRow("a broken link") << QStringList{"--crawl", url("/broken")} << 1
                                       << "Could not load " + url("/gone") << "/gone";
        // The listed /d.html is still counted, so the failed start page gives status 1 and not 3.
        QTest::newRow("start page missing, a listed page read")
            << QStringList{"--crawl", url("/missing2"), url("/d.html")} << 1
            << "Could not load " + url("/missing2") << "/missing2";
        // An empty once skips the request check for this row.
        QTest::newRow("robots.txt refuses the start page")
            << QStringList{"--crawl", url("/private/secret.html")} << 3
            << "asks crawlers not to read the start page"
            << "";
        QTest::newRow("no sitemap") << QStringList{"--sitemap", url("/nomap.xml")} << 3
                                    << url("/nomap.xml") << "/nomap.xml";
        // A non-web address gives status 3, not the usage status 2 that badInput expects.
        QTest::newRow("not a web address") << QStringList{"--crawl", "ftp://example.com/"} << 3
                                           << "is not the address of a web page"
                                           << "";
    }
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QString, once);

        const qsizetype before = m_server.requests().size();
        const CliOutcome r = runCli(arguments);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        // The failed path must be requested exactly once since the baseline, so the count does not
        // try it again.
        if (!once.isEmpty())
            QCOMPARE(requestsSince(m_server, before, once), 1);
        // Status 1 comes with output: what could be read is still counted and printed.
        if (exitCode == 1)
            QVERIFY(!r.out.isEmpty());
    }

    // Mistakes on the command line: a clear message and the usage status, nothing fetched.
    void badInput_data()
    {
        // Every row here must end with status 2, print nothing to standard output and leave
        // m_server without new requests.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        const QString start = url("/");
        // A word in place of the number given as a separate argument.
        QTest::newRow("depth not a number")
            << QStringList{"--crawl", start, "--depth", "deep"} << "--depth takes a whole number";
        // The same check with the value joined by "=".
        QTest::newRow("depth below zero")
            << QStringList{"--crawl", start, "--depth=-1"} << "--depth takes a whole number";
        QTest::newRow("no pages") << QStringList{"--crawl", start, "--max-pages", "0"}
                                  << "--max-pages takes a whole number from 1";
        // Too long is rejected with the same message as a non-number.
        QTest::newRow("delay too long") << QStringList{"--crawl", start, "--delay", "9999999"}
                                        << "--delay takes a whole number";
        QTest::newRow("empty prefix")
            << QStringList{"--crawl", start, "--under", ""} << "--under takes a path";
        // --crawl as the last argument, with no address after it.
        QTest::newRow("crawl without an address") << QStringList{"--crawl"} << "--crawl needs";
        // An address of only a space is rejected as no address.
        QTest::newRow("empty sitemap address")
            << QStringList{"--sitemap", " "} << "--sitemap needs a web address";
        // A crawl limit given with no --crawl is a usage mistake even with a page listed.
        QTest::newRow("a limit without a crawl")
            << QStringList{start, "--max-pages", "3"} << "--max-pages goes with --crawl";
        // With a database address and --run, a crawl is refused; only the message and status are
        // checked.
        QTest::newRow("a crawl into a server")
            << QStringList{"--database", "postgresql://nobody@127.0.0.1:1/words",
                           "--run",      "r",
                           "--crawl",    start}
            << "not into a server";
    }
    void badInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);

        const qsizetype before = m_server.requests().size();
        const CliOutcome r = runCli(arguments);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        QVERIFY(r.out.isEmpty());
        // The same size as before shows nothing was fetched from m_server.
        QCOMPARE(m_server.requests().size(), before);
    }

    // Sitemaps that point elsewhere, are cut or come in pieces, and runs that find nothing: on a
    // site of their own, with SITE and OTHER (127.0.0.2) in fixtures and arguments standing for
    // the two servers' addresses. OTHER is never asked for anything.
    void sitemapsOfTheirOwnSite_data()
    {
        using Fixtures = QList<QPair<QString, HttpFixture>>;
        // Pairs of path and fixture, all served on the row's own site server.
        QTest::addColumn<Fixtures>("fixtures");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("told");    // each in the messages
        QTest::addColumn<QStringList>("counted"); // the pages counted
        QTest::addColumn<QString>("notTold");

        // Unlike the urlset in initTestCase, this one takes loc bytes as they are and has no XML
        // declaration, so SITE and OTHER stay in them until the test replaces them.
        const auto urlset = [](const QList<QByteArray>& locs) {
            QByteArray xml = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
            for (const QByteArray& loc : locs)
                xml += "<url><loc>" + loc + "</loc></url>\n";
            return xml + "</urlset>\n";
        };
        const Fixtures pages{{"/a.html", page("apple")}, {"/b.html", page("banana")}};
        // Two of the four locs are on OTHER, so two are counted as left out and the first of them
        // is named; the two SITE pages are counted.
        QTest::newRow("pages on another host left out")
            << pages + Fixtures{{"/s.xml", HttpFixture::page(urlset({"SITE/a.html", "OTHER/secret",
                                                                     "OTHER/admin", "SITE/b.html"}),
                                                             "application/xml")}}
            << QStringList{"--per-site", "--format=json", "--sitemap", "SITE/s.xml"} << 0
            << QStringList{"2 pages on other sites were left out", "(the first: OTHER/secret)"}
            << QStringList{"SITE/a.html", "SITE/b.html"} << "No files added.";
        // robots.txt names a sitemap on OTHER before the one on SITE; only the SITE one is read,
        // and OTHER still gets no request.
        QTest::newRow("robots.txt naming a sitemap on another host")
            << pages +
                   Fixtures{{"/robots.txt",
                             HttpFixture::page("Sitemap: OTHER/sitemap.xml\nSitemap: SITE/s.xml\n",
                                               "text/plain")},
                            {"/s.xml", HttpFixture::page(urlset({"SITE/a.html"}), "text/xml")}}
            << QStringList{"--per-site", "--format=json", "--sitemap", "SITE/"} << 0
            << QStringList{"1 sitemap on another site was not read",
                           "(the first: OTHER/sitemap.xml)"}
            << QStringList{"SITE/a.html"} << "";
        // With nothing left to count after OTHER's page is dropped, the run ends with status 3.
        QTest::newRow("only pages on another host")
            << Fixtures{{"/s.xml", HttpFixture::page(urlset({"OTHER/secret"}), "text/xml")}}
            << QStringList{"--sitemap", "SITE/s.xml"} << 3
            << QStringList{"1 page on another site was left out",
                           "No pages to count: the sitemap named none."}
            << QStringList{} << "No files added.";
        // The download stops at the 50 MB cap inside the file: it is larger, not broken.
        QTest::newRow("a plain sitemap cut at the cap")
            << pages +
                   Fixtures{{"/big.txt",
                             HttpFixture::page("SITE/a.html\n" + QByteArray(51 * 1024 * 1024, '\n'),
                                               "text/plain")}}
            << QStringList{"--per-site", "--format=json", "--sitemap", "SITE/big.txt"} << 0
            << QStringList{"SITE/big.txt was not read to its end: it is larger than 52428800 "
                           "bytes: only its beginning was read"}
            << QStringList{"SITE/a.html"} << "well-formed";
        // The XML is split in the middle of an element across two gzip members, so the sitemap
        // reads only if both are decompressed and joined. The relative locs /a.html and /b.html
        // count as SITE addresses.
        QTest::newRow("a gzip sitemap of two members")
            << pages + Fixtures{{"/two.xml.gz",
                                 HttpFixture::page(gzipCompress("<urlset><url><loc>/a.html</loc>") +
                                                       gzipCompress("</url><url><loc>/b.html</loc>"
                                                                    "</url></urlset>"),
                                                   "application/gzip")}}
            << QStringList{"--per-site", "--format=json", "--sitemap", "SITE/two.xml.gz"} << 0
            << QStringList{} << QStringList{"SITE/a.html", "SITE/b.html"} << "was not read";
        // robots.txt refuses everything, so the crawl finds nothing and the run ends with status
        // 3.
        QTest::newRow("a crawl that finds nothing")
            << Fixtures{{"/robots.txt",
                         HttpFixture::page("User-agent: *\nDisallow: /\n", "text/plain")}}
            << QStringList{"--crawl", "SITE/a.html"} << 3
            << QStringList{"No pages to count: the crawl found none."} << QStringList{}
            << "No files added.";
        // An empty list file and an empty sitemap give status 3 with "No files added.", and "No
        // pages to count" must not appear.
        QTest::newRow("an empty list and an empty sitemap")
            << Fixtures{{"/s.xml", HttpFixture::page(urlset({}), "text/xml")}}
            << QStringList{"--list", "/dev/null", "--sitemap", "SITE/s.xml"} << 3
            << QStringList{"No files added."} << QStringList{} << "No pages to count";
    }
    void sitemapsOfTheirOwnSite()
    {
        using Fixtures = QList<QPair<QString, HttpFixture>>;
        QFETCH(Fixtures, fixtures);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, told);
        QFETCH(QStringList, counted);
        QFETCH(QString, notTold);

        // Fresh servers for each row, so a fixture served here is not seen by any other row or
        // test.
        HttpServer site;
        HttpServer other{QHostAddress(QStringLiteral("127.0.0.2"))};
        QVERIFY(site.isListening() && other.isListening());
        // Replaces the SITE and OTHER markers in a string with the two servers' base addresses.
        const auto placed = [&](QString text) {
            return text.replace("SITE", site.url("")).replace("OTHER", other.url(""));
        };
        // The fixtures are a local copy from QFETCH, so changing their bodies here changes nothing
        // in the test data.
        for (auto& [path, fixture] : fixtures) {
            fixture.body.replace("SITE", site.url("").toUtf8());
            fixture.body.replace("OTHER", other.url("").toUtf8());
            site.serve(path, fixture);
        }
        // OTHER serves the pages the rows point at, so a request to it would succeed; the last
        // check requires that none is made.
        other.serve("/secret", page("secret"));
        other.serve("/sitemap.xml", HttpFixture::page("<urlset/>", "text/xml"));
        CliRun run;
        for (const QString& argument : arguments)
            run.arguments << placed(argument);
        // A long timeout for the 51 MiB sitemap row.
        run.timeoutMs = 60000;
        const CliOutcome r = runCli(run);
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        for (const QString& text : told)
            QVERIFY2(r.err.contains(placed(text).toUtf8()), r.err.constData());
        if (!notTold.isEmpty())
            QVERIFY2(!r.err.contains(notTold.toUtf8()), r.err.constData());
        // The expected pages are joined with '|' so placed can work on one string and are then
        // split again; SkipEmptyParts turns an empty list, joined to "", back into an empty list.
        QCOMPARE(sitesOf(r.out), placed(counted.join(u'|')).split(u'|', Qt::SkipEmptyParts));
        QCOMPARE(other.requests().size(), 0);
    }
};

TV_TEST_MAIN(TestCliCrawl, QCoreApplication)
#include "test_clicrawl.moc"
