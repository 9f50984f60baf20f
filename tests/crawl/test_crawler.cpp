// Crawls of sites served inside the test: a link graph with cycles, another host, fragments,
// nofollow, robots.txt, a redirect and files of other types; endless generated links against
// every limit; politeness (connections, delays); prefixes, redirects of the start page, stops.
#include "crawl/crawler.h"
#include "crawl/crawlpagereader.h"
#include "crawl/downloadfetcher.h"
#include "crawl/sourcepagereader.h"
#include "network/networkpagesource.h"
#include "recordingfetcher.h"
#include "support/httpserver.h"

#include <QSignalSpy>
#include <QtTest>

using tv::Crawler;
using tv::CrawlOptions;
using tv::test::HttpFixture;
using tv::test::HttpServer;
Q_DECLARE_METATYPE(CrawlOptions)

class TestCrawler : public QObject {
    Q_OBJECT
private slots:
    void siteGraph();
    void limits_data();
    void limits();
    void politeness_data();
    void politeness();
    void robots_data();
    void robots();
    void under_data();
    void under();
    void startMovesToAnotherHost();
    void redirectToAPageBeingRead();
    void stopKeepsWhatWasRead();
    void keepsBytesWhenAsked();
    void byteLimitCountsPagesOnTheirWay_data();
    void byteLimitCountsPagesOnTheirWay();
    void readsLinksInTheCountsParse_data();
    void readsLinksInTheCountsParse();
    void countTakesARedirectsPageFromTheReader();
    void startThatIsNoPage_data();
    void startThatIsNoPage();
    void downloadsThatNeverAnswer_data();
    void downloadsThatNeverAnswer();
    void crawlDelayFromRobots_data();
    void crawlDelayFromRobots();
    void stopBetweenLinks();
    void timeLimitBetweenLinks();
};

namespace {

// runToEnd waits this long, and so does the QTRY wait in stopKeepsWhatWasRead.
constexpr int kCrawlMs = 20000; // the bound on every wait for a crawl's end

// The address and depth of one kept page; the defaulted == compares both fields, so a crawl's
// order and depths can be checked in one QCOMPARE.
struct Page {
    QString address;
    int depth;
    bool operator==(const Page& other) const = default;
};

// Copies the crawler's pages in the order it kept them, dropping text, body and type, so
// expectations need list only address and depth.
QList<Page> pagesOf(const Crawler& crawler)
{
    QList<Page> pages;
    for (const auto& page : crawler.pages())
        pages.append({page.address, page.depth});
    return pages;
}

// Paths asked for more than once.
QStringList askedTwice(const HttpServer& server)
{
    QHash<QByteArray, int> counts;
    QStringList twice;
    for (const auto& request : server.requests()) {
        // A path is appended at exactly its second asking, so "/a" asked three times gives counts
        // 1, 2, 3 and shows up in the list once.
        if (++counts[request.header("Host") + request.path] == 2)
            twice << QString::fromUtf8(request.path);
    }
    return twice;
}

// Builds an HTML page with one <p><a> per href, in the given order; extra goes into the head,
// which is where the tests put meta tags. Every anchor's text is "link", which is the text
// siteGraph expects for /b/c.html.
HttpFixture links(const QList<QByteArray>& hrefs, const QByteArray& extra = {})
{
    QByteArray body = "<!DOCTYPE html><html><head><title>page</title>" + extra + "</head><body>";
    for (const QByteArray& href : hrefs)
        body += "<p><a href=\"" + href + "\">link</a></p>\n";
    return HttpFixture::html(body + "</body></html>");
}

// A chain without end: /trap/N links to /trap/N+1 (and to itself).
HttpFixture trapPage(const QByteArray& path, std::chrono::milliseconds delay)
{
    // mid(6) drops the six characters of "/trap/", so "/trap/7" gives 7.
    const int n = path.mid(6).toInt();
    HttpFixture page =
        links({"/trap/" + QByteArray::number(n + 1), "/trap/" + QByteArray::number(n)},
              "<meta name=description content=\"" + QByteArray(800, 'x') + "\">");
    page.delay = delay;
    return page;
}

// A calendar: every month links to the one before and the one after.
HttpFixture calendarPage(const QByteArray& path)
{
    // The number after '=' is the month, so "/cal?month=-3" gives -3. Months run below zero as
    // well as above it, so the graph grows both ways without end.
    const int month = path.mid(path.indexOf('=') + 1).toInt();
    return links({"/cal?month=" + QByteArray::number(month - 1),
                  "/cal?month=" + QByteArray::number(month + 1)});
}

// A fetcher in front of another that adds up the bytes of the pages it hands over.
class ByteCountingFetcher : public tv::ResourceFetcher {
public:
    // Only a reference is held, so the inner fetcher must outlive this one.
    explicit ByteCountingFetcher(tv::ResourceFetcher& inner) : m_inner(inner) {}
    quint64 fetch(const tv::ResourceRequest& request, Done done) override
    {
        // done is wrapped so that the count is taken before the crawler sees the resource. The
        // callback captures this, so this object must outlive every fetch it started.
        return m_inner.fetch(request, [this, done](const tv::FetchedResource& resource) {
            // robots.txt is left out, so handedOver adds up only the pages that count against the
            // byte limit.
            if (!resource.url.endsWith(QLatin1String("/robots.txt")))
                handedOver += resource.body.size();
            done(resource);
        });
    }
    // Tickets come straight from the inner fetch, so they can be passed back to it unchanged.
    void cancel(quint64 ticket) override { m_inner.cancel(ticket); }

    qint64 handedOver = 0;

private:
    tv::ResourceFetcher& m_inner;
};

// The spy is made before start, so a finished signal sent from inside start is still caught;
// count() == 1 covers that case, and otherwise it waits up to kCrawlMs. A false result means the
// crawl never ended in time.
bool runToEnd(Crawler& crawler, const QString& start)
{
    QSignalSpy finished(&crawler, &Crawler::finished);
    crawler.start(start);
    return finished.count() == 1 || finished.wait(kCrawlMs);
}

} // namespace

void TestCrawler::siteGraph()
{
    HttpServer server;
    QVERIFY(server.isListening());
    const QByteArray other = "http://localhost:" + QByteArray::number(server.port());
    server.serve("/robots.txt",
                 HttpFixture::page("User-agent: *\nDisallow: /private/\n", "text/plain"));
    // Root's links, one of each kind: a repeat that differs only by its fragment, a relative
    // directory, a disallowed path, another host, a 301 into the site, a PDF, a redirect out of
    // the site, two non-web schemes and a text file.
    HttpFixture root = links({"/a.html", "b/", "/a.html#part", "/private/secret.html",
                              other + "/elsewhere", "/old", "/file.pdf", "/away",
                              "mailto:me@example.com", "file:///etc/passwd", "/notes.txt"});
    // The nofollow anchor comes after the generated links; /nofollow.html is never asked for.
    root.body.replace("</body>", "<a rel=\"nofollow\" href=\"/nofollow.html\">nf</a></body>");
    server.serve("/", root);
    HttpFixture a = links({"/", "/b/", "/a.html?x=1"});
    // A link inside display:none; the expected pages show it is still followed.
    a.body.replace("</body>",
                   "<div style=\"display:none\"><a href=\"hidden.html\">hidden</a></div></body>");
    server.serve("/a.html", a);
    server.serve("/b/", links({"c.html", "../a.html", "index.html"}));
    server.serve("/b/c.html", links({"/"}));
    server.serve("/old", HttpFixture::redirect("/b/c.html", 301));
    server.serve("/away", HttpFixture::redirect(other + "/elsewhere"));
    server.serve("/file.pdf", HttpFixture::page("%PDF-1.4 not a page", "application/pdf"));
    // A text file whose words hold a full address; /never.html is never asked for, so addresses in
    // plain text are not followed.
    server.serve("/notes.txt",
                 HttpFixture::page("see " + server.url("/never.html").toUtf8(), "text/plain"));
    // A page marked nofollow by its meta tag: it is kept, but its link is never asked for.
    server.serve("/a.html?x=1",
                 links({"/meta-nofollowed.html"}, "<meta name=\"robots\" content=\"nofollow\">"));
    server.serve("/hidden.html", links({}));
    server.serve("/b/index.html", links({"/b/"}));
    // These answer normally, so the checks below that none of them were asked for show that the
    // crawl chose not to, and not that they failed.
    for (const char* never : {"/nofollow.html", "/private/secret.html", "/elsewhere",
                              "/meta-nofollowed.html", "/never.html"})
        server.serve(never, links({}));

    tv::DownloadFetcher fetcher;
    Crawler crawler(fetcher);
    QSignalSpy progress(&crawler, &Crawler::progress);
    QVERIFY(runToEnd(crawler, server.siteAddress("/")));

    const QString site = server.url("");
    const QList<Page> expected{
        {site + "/", 0},
        {site + "/a.html", 1},
        {site + "/b/", 1},
        {site + "/b/c.html", 1},
        {site + "/notes.txt", 1},
        {site + "/a.html?x=1", 2},
        {site + "/hidden.html", 2},
        {site + "/b/index.html", 2},
    };
    QCOMPARE(pagesOf(crawler), expected);
    QCOMPARE(crawler.site(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    QCOMPARE(crawler.notices(), QStringList());

    // Skips come in link order. The direct link to another host and the mailto and file links are
    // not listed at all; only the redirect that leaves the site is.
    QStringList skipped;
    for (const auto& skip : crawler.skipped())
        skipped << skip.address.mid(site.size()) + ": " + skip.reason;
    QCOMPARE(skipped.size(), 3);
    QCOMPARE(skipped[0], QStringLiteral("/private/secret.html: robots.txt asks crawlers not to "
                                        "read it"));
    QVERIFY2(skipped[1].startsWith("/file.pdf: Could not load") &&
                 skipped[1].contains("application/pdf"),
             qPrintable(skipped[1]));
    QCOMPARE(skipped[2], "/away: it leads to " + other + "/elsewhere, on another site");

    // Links back to /, /b/ against b/, and ../a.html all name pages already read, and none of them
    // is downloaded again.
    QCOMPARE(askedTwice(server), QStringList());
    for (const char* never : {"/nofollow.html", "/private/secret.html", "/elsewhere",
                              "/meta-nofollowed.html", "/never.html"})
        QVERIFY2(server.requestCount(never) == 0, never);
    QCOMPARE(server.requestCount("/robots.txt"), 1);
    QCOMPARE(server.requestCount("/b/c.html"), 1); // through the redirect only

    // The robots.txt group for "tallyvane" applies to what the crawl says it is.
    QVERIFY(server.requests().first().header("User-Agent").contains("Tallyvane/"));

    // Each page's text is kept for the count, so that it needs no second download.
    QCOMPARE(crawler.pages()[3].text, QStringLiteral("link"));
    // pages()[4] is /notes.txt; with the default options its text is kept and its body is left
    // empty.
    QCOMPARE(crawler.pages()[4].text, "see " + server.url("/never.html"));
    QCOMPARE(crawler.pages()[4].contentType, QByteArray("text/plain"));
    QVERIFY(crawler.pages()[4].body.isEmpty());

    QVERIFY(!progress.isEmpty());
    // The progress signal carries a CrawlProgress in a QVariant; the last one reports the crawl's
    // end, with every page found and nothing queued or in flight.
    const auto last = progress.last().first().value<tv::CrawlProgress>();
    QCOMPARE(last.pagesFound, expected.size());
    QCOMPARE(last.queued, 0);
    QCOMPARE(last.inFlight, 0);
    // At some point three or more links waited at once, so the queue is reported while the crawl
    // runs and not only at its end.
    int mostQueued = 0;
    for (const auto& signal : progress)
        mostQueued = std::max(mostQueued, signal.first().value<tv::CrawlProgress>().queued);
    QVERIFY(mostQueued >= 3);
}

void TestCrawler::limits_data()
{
    QTest::addColumn<CrawlOptions>("options");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("pageDelayMs");
    QTest::addColumn<int>("pages");        // -1: some, fewer than the chain would give
    QTest::addColumn<QString>("notice");   // the one notice
    QTest::addColumn<QString>("notAsked"); // a page beyond the limit

    // Depth 3 keeps /trap/0 to /trap/3, four pages at depths 0 to 3; /trap/4 is the one link found
    // and not followed, hence "(1 page)". Each page's link to itself is to a page already read.
    CrawlOptions depth;
    depth.maxDepth = 3;
    QTest::newRow("depth") << depth << "/trap/0" << 0 << 4
                           << "Links more than 3 steps from the start page were not followed "
                              "(1 page)."
                           << "/trap/4";
    // maxDepth is raised so that only the page limit stops the chain: /trap/0 to /trap/9 are kept,
    // and /trap/10, found on /trap/9, is the one not read.
    CrawlOptions pages;
    pages.maxPages = 10;
    pages.maxDepth = 1000;
    QTest::newRow("pages") << pages << "/trap/0" << 0 << 10
                           << "The crawl stopped at its limit of 10 pages; 1 more pages it had "
                              "found were not read."
                           << "/trap/10";
    // Copies the pages row, depth 1000 included. From month 0 the crawl goes 0, -1, 1, -2, 2, ...,
    // so 15 pages are months -7 to 7, and -8 and 8 are the 2 found but not read.
    CrawlOptions calendar = pages;
    calendar.maxPages = 15;
    QTest::newRow("calendar") << calendar << "/cal?month=0" << 0 << 15
                              << "The crawl stopped at its limit of 15 pages; 2 more pages it "
                                 "had found were not read."
                              << "/cal?month=9";
    // About three pages of 1,000 bytes fit in 3,500, and the notice gives the limit as 3 KB.
    // /trap/5 is checked rather than /trap/4, which leaves room for a page that was already on its
    // way when the limit was reached.
    CrawlOptions bytes;
    bytes.maxDepth = 1000;
    bytes.maxBytes = 3500; // each page is about 1,000 bytes
    QTest::newRow("bytes") << bytes << "/trap/0" << 0 << 3
                           << "The crawl stopped at its limit of 3 KB of pages."
                           << "/trap/5";
    // At 100 ms a page, 0.6 seconds gives a handful of pages, so the row asks only for some pages
    // and fewer than 50, and /trap/50 is never reached.
    CrawlOptions time;
    time.maxDepth = 1000;
    time.maxTime = std::chrono::milliseconds(600);
    QTest::newRow("time") << time << "/trap/0" << 100 << -1
                          << "The crawl stopped at its time limit of 0.6 seconds."
                          << "/trap/50";
}

void TestCrawler::limits()
{
    QFETCH(CrawlOptions, options);
    QFETCH(QString, start);
    QFETCH(int, pageDelayMs);
    QFETCH(int, pages);
    QFETCH(QString, notice);
    QFETCH(QString, notAsked);

    HttpServer server;
    const std::chrono::milliseconds delay(pageDelayMs);
    // Both generators are on the server in every row; the row's start page decides which of them
    // the crawl meets.
    server.serveGenerated("/trap/",
                          [delay](const QByteArray& path) { return trapPage(path, delay); });
    server.serveGenerated("/cal?month=", &calendarPage);
    tv::DownloadFetcher fetcher;
    Crawler crawler(fetcher, options);
    QVERIFY(runToEnd(crawler, server.url(start)));

    if (pages >= 0) {
        QCOMPARE(int(crawler.pages().size()), pages);
    } else {
        QVERIFY(!crawler.pages().empty());
        QVERIFY(crawler.pages().size() < 50);
    }
    QCOMPARE(crawler.notices(), QStringList{notice});
    QCOMPARE(server.requestCount(notAsked), 0);
    QCOMPARE(askedTwice(server), QStringList());
    // The crawler reports that it has stopped once finished has been sent.
    QVERIFY(!crawler.isRunning());
}

void TestCrawler::politeness_data()
{
    QTest::addColumn<CrawlOptions>("options");
    QTest::addColumn<QByteArray>("robots");
    QTest::addColumn<int>("gapMs");      // the least time between two requests
    QTest::addColumn<QString>("notice"); // "" for none

    // Default options: no delay between requests, and the test checks that exactly two downloads
    // overlap at their peak.
    QTest::newRow("two at a time") << CrawlOptions{} << QByteArray() << 0 << "";
    CrawlOptions delayed;
    delayed.delay = std::chrono::milliseconds(60);
    QTest::newRow("delay between requests") << delayed << QByteArray() << 60 << "";
    // Two groups: * asks for 5 seconds and the crawler's own group asks for 0.06. The 60 ms gap
    // and the notice show that the named group is used and * is not.
    QTest::newRow("Crawl-delay")
        << CrawlOptions{}
        << QByteArray("User-agent: *\nCrawl-delay: 5\n\nUser-agent: tallyvane\nCrawl-delay: 0.06\n")
        << 60
        << "The robots.txt of http://127.0.0.1:PORT asks for 0.06 seconds between requests; "
           "the crawl keeps to it.";
}

void TestCrawler::politeness()
{
    QFETCH(CrawlOptions, options);
    QFETCH(QByteArray, robots);
    QFETCH(int, gapMs);
    QFETCH(QString, notice);

    HttpServer server;
    if (!robots.isEmpty())
        server.serve("/robots.txt", HttpFixture::page(robots, "text/plain"));
    QList<QByteArray> hrefs;
    for (int i = 1; i <= 12; ++i)
        hrefs << "/p/" + QByteArray::number(i);
    // Served for its exact path, /p/0 links to /p/1 to /p/12; the 13 pages expected rely on this
    // page, and not the generated one for the /p/ prefix, answering /p/0.
    server.serve("/p/0", links(hrefs));
    // Each numbered page links back to /p/0 and answers after 30 ms, so several downloads would
    // overlap if the crawl allowed it.
    server.serveGenerated("/p/", [](const QByteArray&) {
        HttpFixture page = links({"/p/0"});
        page.delay = std::chrono::milliseconds(30);
        return page;
    });
    tv::DownloadFetcher downloads;
    // Wraps the real downloads so that the time of each start and the most fetches in flight at
    // once are recorded.
    tv::test::RecordingFetcher fetcher(downloads);
    Crawler crawler(fetcher, options);
    QVERIFY(runToEnd(crawler, server.url("/p/0")));

    QCOMPARE(int(crawler.pages().size()), 13);
    // Thirteen pages and one robots.txt; rows without robots.txt still ask for it and get nothing
    // served.
    QCOMPARE(fetcher.starts().size(), 14); // and robots.txt
    if (gapMs == 0)
        QCOMPARE(fetcher.peakInFlight(), 2); // never more, and both used
    // Every pair of starts is checked, the robots.txt and the first page included.
    for (qsizetype i = 1; i < fetcher.starts().size(); ++i) {
        const qint64 gap = fetcher.starts()[i].atMs - fetcher.starts()[i - 1].atMs;
        // 1 ms for the two clocks' different roundings.
        QVERIFY2(gap >= gapMs - 1, qPrintable(QStringLiteral("request %1 came %2 ms after the one "
                                                             "before")
                                                  .arg(i)
                                                  .arg(gap)));
    }
    // The notice names the server's address, so the row's PORT is replaced only once the port is
    // known.
    notice.replace("PORT", QString::number(server.port()));
    QCOMPARE(crawler.notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
}

void TestCrawler::robots_data()
{
    QTest::addColumn<HttpFixture>("robots");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("notice"); // part of the one notice; "" for none

    // A missing robots.txt means no rules: all three pages are read.
    QTest::newRow("none") << HttpFixture::error(404) << 3 << "";
    // A 403 is also taken as no rules, unlike a server error.
    QTest::newRow("forbidden to read: no rules") << HttpFixture::error(403) << 3 << "";
    // A 503 stops the crawl before the start page is asked for.
    QTest::newRow("server error: the site is not crawled")
        << HttpFixture::error(503) << 0 << "could not be read, so the site was not crawled";
    // The crawler's own group disallows the start page, so nothing at all is asked for.
    QTest::newRow("the start page disallowed")
        << HttpFixture::page("User-agent: tallyvane\nDisallow: /start\n", "text/plain") << 0
        << "asks crawlers not to read the start page";
    // The redirect is followed to /real-robots.txt, whose rule keeps /two out.
    QTest::newRow("a page disallowed, robots.txt moved")
        << HttpFixture::redirect("/real-robots.txt") << 2 << "";
    // Rules are read whatever the content type, and also when the last line has no newline.
    QTest::newRow("any type") << HttpFixture::page("User-agent: *\nDisallow: /two", "text/x-robots")
                              << 2 << "";
}

// Lets HttpFixture be a column type, fetched with QFETCH here and in downloadsThatNeverAnswer.
Q_DECLARE_METATYPE(HttpFixture)

void TestCrawler::robots()
{
    QFETCH(HttpFixture, robots);
    QFETCH(int, pages);
    QFETCH(QString, notice);

    HttpServer server;
    server.serve("/robots.txt", robots);
    server.serve("/real-robots.txt",
                 HttpFixture::page("User-agent: *\nDisallow: /two\n", "text/plain"));
    server.serve("/start", links({"/one", "/two"}));
    server.serve("/one", links({}));
    server.serve("/two", links({}));
    tv::DownloadFetcher fetcher;
    Crawler crawler(fetcher);
    QVERIFY(runToEnd(crawler, server.url("/start")));

    QCOMPARE(int(crawler.pages().size()), pages);
    // With no pages, the start page was not even asked for.
    if (pages == 0)
        QCOMPARE(server.requestCount("/start"), 0);
    // With two pages, the missing one is /two, which was never asked for.
    if (pages == 2)
        QCOMPARE(server.requestCount("/two"), 0);
    if (notice.isEmpty()) {
        QCOMPARE(crawler.notices(), QStringList());
    } else {
        QCOMPARE(crawler.notices().size(), 1);
        // Only part of the notice is matched, because the full text also names the site.
        QVERIFY2(crawler.notices().first().contains(notice), qPrintable(crawler.notices().first()));
    }
}

void TestCrawler::under_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("pages");

    // Started inside /docs/, the crawl keeps the three pages under it.
    QTest::newRow("start inside") << "/docs/" << QStringList{"/docs/", "/docs/a", "/docs/sub/b"};
    // Started at /, the crawl reads the root only for its links and does not keep it, which leaves
    // the same three pages.
    QTest::newRow("start above: read for its links, not kept")
        << "/" << QStringList{"/docs/", "/docs/a", "/docs/sub/b"};
}

void TestCrawler::under()
{
    QFETCH(QString, start);
    QFETCH(QStringList, pages);

    HttpServer server;
    // /docsearch starts with the same letters as "docs" but is not under /docs/, and /other is not
    // under it at all.
    server.serve("/", links({"/docs/", "/docsearch", "/other"}));
    server.serve("/docs/", links({"a", "/docsearch", "/", "sub/b", "/docs"}));
    server.serve("/docs/a", links({}));
    server.serve("/docs/sub/b", links({}));
    // /docs redirects to /docs/, which has already been read; the check on askedTwice shows /docs/
    // is not downloaded again.
    server.serve("/docs", HttpFixture::redirect("/docs/"));
    server.serve("/docsearch", links({}));
    server.serve("/other", links({}));
    tv::DownloadFetcher fetcher;
    CrawlOptions options;
    // The prefix typed without slashes is taken as the directory /docs/: /docs/sub/b is inside and
    // /docsearch is outside.
    options.under = "docs"; // as a user might type it
    Crawler crawler(fetcher, options);
    QVERIFY(runToEnd(crawler, server.url(start)));

    QStringList found;
    for (const auto& page : crawler.pages())
        found << QUrl(page.address).path();
    QCOMPARE(found, pages);
    QCOMPARE(server.requestCount("/docsearch"), 0);
    QCOMPARE(server.requestCount("/other"), 0);
    QCOMPARE(askedTwice(server), QStringList());
}

void TestCrawler::startMovesToAnotherHost()
{
    // The site is the one the start page ends on: its robots.txt and its links count.
    HttpServer server;
    // The start page on localhost redirects to the same server under 127.0.0.1.
    server.serve("/go", HttpFixture::redirect(server.url("/home").toUtf8()));
    server.serve("/home", links({"a.html", server.url("/b.html").toUtf8(),
                                 "http://localhost:" + QByteArray::number(server.port()) + "/c"}));
    server.serve("/a.html", links({}));
    server.serve("/b.html", links({}));
    server.serve("/c", links({}));
    server.serve("/robots.txt", HttpFixture::page("User-agent: *\nDisallow: /b\n", "text/plain"));
    tv::DownloadFetcher fetcher;
    Crawler crawler(fetcher);
    // The start is given without a scheme and still reaches the server over http.
    QVERIFY(runToEnd(crawler, QStringLiteral("localhost:%1/go").arg(server.port())));

    QCOMPARE(crawler.site(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    QStringList found;
    for (const auto& page : crawler.pages())
        found << page.address;
    QCOMPARE(found, (QStringList{server.url("/home"), server.url("/a.html")}));
    QStringList robotsHosts;
    for (const auto& request : server.requests()) {
        if (request.path == "/robots.txt")
            robotsHosts << QString::fromUtf8(request.header("Host")).section(u':', 0, 0);
    }
    // robots.txt is asked first of the host the start names, then again of the host the redirect
    // ends on.
    QCOMPARE(robotsHosts, (QStringList{"localhost", "127.0.0.1"}));
    QCOMPARE(server.requestCount("/b.html"), 0);
    QCOMPARE(server.requestCount("/c"), 0);
}

void TestCrawler::redirectToAPageBeingRead()
{
    // /r answers late with a redirect to /t, which is being read by then: /t is read once and
    // keeps the place of /r, the earlier link, as if the pages had been read one by one.
    HttpServer server;
    server.serve("/", links({"/r", "/m", "/t"}));
    HttpFixture late = HttpFixture::redirect("/t");
    // /r answers after a second and /t after 100 ms, so /t has already been asked for by the time
    // /r's redirect arrives.
    late.delay = std::chrono::milliseconds(1000);
    server.serve("/r", late);
    server.serve("/m", links({}));
    HttpFixture target = links({});
    target.delay = std::chrono::milliseconds(100);
    server.serve("/t", target);
    tv::DownloadFetcher fetcher;
    Crawler crawler(fetcher);
    QVERIFY(runToEnd(crawler, server.url("/")));

    QStringList found;
    for (const auto& page : crawler.pages())
        found << QUrl(page.address).path();
    // /t stands where /r's link was, ahead of /m.
    QCOMPARE(found, (QStringList{"/", "/t", "/m"}));
    QCOMPARE(server.requestCount("/t"), 1);
    // A redirect to a page already being read is not counted as a skip.
    QVERIFY(crawler.skipped().isEmpty());
}

void TestCrawler::stopKeepsWhatWasRead()
{
    HttpServer server;
    server.serve("/", links({"/slow/1", "/slow/2", "/slow/3", "/slow/4"}));
    // Every slow page takes 300 ms, so the stop comes while two of them are still in flight.
    server.serveGenerated("/slow/", [](const QByteArray&) {
        HttpFixture page = links({});
        page.delay = std::chrono::milliseconds(300);
        return page;
    });
    tv::DownloadFetcher fetcher;
    Crawler crawler(fetcher);
    QSignalSpy finished(&crawler, &Crawler::finished);
    crawler.start(server.url("/"));
    // Waits until the start page is kept and two downloads are running.
    QTRY_VERIFY_WITH_TIMEOUT(crawler.progressNow().pagesFound == 1 && fetcher.active() == 2,
                             kCrawlMs);
    crawler.stop();

    // finished has been sent by the time stop returns, with no turn of the event loop in between.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!crawler.isRunning());
    QCOMPARE(fetcher.active(), 0); // the downloads in flight were ended
    QCOMPARE(int(crawler.pages().size()), 1);
    QCOMPARE(crawler.notices(), QStringList{"The crawl was stopped before its end."});
    // A second stop does nothing; processEvents lets any queued signal through, and finished still
    // has only one.
    crawler.stop();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
}

void TestCrawler::keepsBytesWhenAsked()
{
    HttpServer server;
    server.serve("/", links({"/a"}));
    server.serve("/a", HttpFixture::page("plain words", "text/plain; charset=utf-8"));
    tv::DownloadFetcher fetcher;
    CrawlOptions options;
    // With keepText off, each page keeps its raw bytes and its content type, and no text.
    options.keepText = false;
    Crawler crawler(fetcher, options);
    QVERIFY(runToEnd(crawler, server.url("/")));
    QCOMPARE(int(crawler.pages().size()), 2);
    // The start page's body is its HTML as served.
    QVERIFY(crawler.pages()[0].body.contains("<a href=\"/a\">"));
    QCOMPARE(crawler.pages()[1].body, QByteArray("plain words"));
    // The content type is kept whole, charset included.
    QCOMPARE(crawler.pages()[1].contentType, QByteArray("text/plain; charset=utf-8"));
    QVERIFY(crawler.pages()[1].text.isEmpty());
}

void TestCrawler::byteLimitCountsPagesOnTheirWay_data()
{
    QTest::addColumn<bool>("reader");
    QTest::newRow("the crawl's own parse") << false;
    QTest::newRow("the count's reader") << true;
}

// Pages answered while an earlier one is late wait for their turn: they count against the byte
// limit at once, so that the crawl holds little more than its limit, and it keeps the same
// pages and ends the same way as if every page had come in order.
void TestCrawler::byteLimitCountsPagesOnTheirWay()
{
    QFETCH(bool, reader);
    // Each body is written with 7 bytes fewer than kPageBytes, the length of "<p>" and "</p>", so
    // each page comes to about kPageBytes.
    constexpr qint64 kPageBytes = 2000;
    HttpServer server;
    QList<QByteArray> hrefs;
    for (int i = 0; i < 30; ++i) {
        const QByteArray path = "/p" + QByteArray::number(i);
        hrefs << path;
        HttpFixture page = HttpFixture::html("<p>" + QByteArray(kPageBytes - 7, 'x') + "</p>");
        // /p0 answers a second late, so later pages arrive first and must wait for it.
        if (i == 0)
            page.delay = std::chrono::milliseconds(1000);
        server.serve(path, page);
    }
    const HttpFixture root = links(hrefs);
    server.serve("/", root);
    tv::DownloadFetcher downloads;
    ByteCountingFetcher fetcher(downloads);
    tv::NetworkPageSource source;
    tv::SourcePageReader pageReader(source);
    CrawlOptions options;
    // The row with the count's reader turns off kept text, and the other row keeps it.
    options.keepText = !reader;
    // Worked through: root's body plus 5 × 2000 bytes allows the start page and /p0 to /p4, the
    // six pages expected below.
    options.maxBytes = root.body.size() + 5 * kPageBytes; // the start page and five more
    Crawler crawler(fetcher, options);
    if (reader)
        crawler.setPageReader(&pageReader);
    QVERIFY(runToEnd(crawler, server.url("/")));

    QStringList found;
    for (const auto& page : crawler.pages())
        found << QUrl(page.address).path();
    QCOMPARE(found, (QStringList{"/", "/p0", "/p1", "/p2", "/p3", "/p4"}));
    QCOMPARE(crawler.notices().size(), 1);
    QVERIFY(crawler.notices()[0].startsWith("The crawl stopped at its limit of "));
    // Held at most: the limit, the page that crossed it and the late one.
    QVERIFY2(fetcher.handedOver <= options.maxBytes + 2 * kPageBytes,
             qPrintable(QString::number(fetcher.handedOver)));
}

void TestCrawler::readsLinksInTheCountsParse_data()
{
    QTest::addColumn<QString>("under");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<int>("ownParses");   // pages the reader parsed for their links alone
    QTest::addColumn<int>("rootFetches"); // downloads of the start page by a count that names it
    // Only /odd needs a parse of its own for its links, and the count downloads nothing because
    // every page it names was kept.
    QTest::newRow("whole site") << QString()
                                << QStringList{"/", "/a", "/odd", "/docs/d", "/notes.txt", "/b"}
                                << 1 << 0;
    // The start page is read for its links only: the crawl parses it itself, and a count that
    // names it downloads it.
    QTest::newRow("start outside the prefix") << "/docs" << QStringList{"/docs/d"} << 0 << 1;
}

// A crawl for a count has the count's page source read its pages, and takes their links from
// the parse that makes their text; the count then downloads none of the pages kept.
void TestCrawler::readsLinksInTheCountsParse()
{
    QFETCH(QString, under);
    QFETCH(QStringList, pages);
    QFETCH(int, ownParses);
    QFETCH(int, rootFetches);
    HttpServer server;
    server.serve("/", links({"/a", "/odd", "/docs/d", "/notes.txt"}));
    // A link back to the start and a fragment of the page itself, neither of which adds a page.
    server.serve("/a", links({"/", "/a#top"}));
    // An "<a" that is no tag: this page's links take a parse of their own.
    server.serve("/odd", HttpFixture::html("<script>document.write('<a href=/w>')</script>"
                                           "<p>odd <a href=/b>b</a>"));
    server.serve("/b", links({}));
    // A page under /docs that links only to itself.
    server.serve("/docs/d", links({"/docs/d"}));
    server.serve("/notes.txt", HttpFixture::page("plain words", "text/plain"));
    tv::DownloadFetcher fetcher;
    tv::NetworkPageSource source;
    tv::SourcePageReader reader(source);
    CrawlOptions options;
    options.keepText = false;
    options.under = under;
    Crawler crawler(fetcher, options);
    crawler.setPageReader(&reader);
    QVERIFY(runToEnd(crawler, server.url("/")));

    QStringList found;
    // The rows begin with the start page, so a count over them also names the start page, which is
    // not kept when the crawl starts outside the prefix.
    QStringList rows{server.url("/")};
    for (const auto& page : crawler.pages()) {
        found << QUrl(page.address).path();
        rows << page.address;
    }
    QCOMPARE(found, pages);
    QCOMPARE(reader.ownParses(), ownParses);
    // The anchor inside the script's string is not taken as a link.
    QCOMPARE(server.requestCount("/w"), 0);
    QCOMPARE(askedTwice(server), QStringList());

    // The source is told every row and then asked for each; every page must come back read.
    source.announce(rows);
    for (const QString& row : std::as_const(rows))
        QCOMPARE(source.fetchPage(row).outcome, tv::FetchedPage::Outcome::Read);
    // Only pages the crawl did not keep need a download: none for the whole site, and the start
    // page when it lies outside the prefix.
    QCOMPARE(source.downloadsStarted(), rootFetches);
    // The crawl asked for / once, and the count asks again only when it has to download it.
    QCOMPARE(server.requestCount("/"), 1 + rootFetches);
}

void TestCrawler::countTakesARedirectsPageFromTheReader()
{
    // As in redirectToAPageBeingRead, /t keeps the place of /r; read through the count's page
    // source, its links still count and the count still downloads nothing.
    HttpServer server;
    server.serve("/", links({"/r", "/m", "/t"}));
    HttpFixture late = HttpFixture::redirect("/t");
    late.delay = std::chrono::milliseconds(1000);
    server.serve("/r", late);
    server.serve("/m", links({}));
    // /t links on to /u, so /u is found only if /t's links are taken through the reader.
    HttpFixture target = links({"/u"});
    target.delay = std::chrono::milliseconds(100);
    server.serve("/t", target);
    server.serve("/u", links({}));
    tv::DownloadFetcher fetcher;
    tv::NetworkPageSource source;
    tv::SourcePageReader reader(source);
    CrawlOptions options;
    options.keepText = false;
    Crawler crawler(fetcher, options);
    crawler.setPageReader(&reader);
    QVERIFY(runToEnd(crawler, server.url("/")));

    QStringList found;
    QStringList rows;
    for (const auto& page : crawler.pages()) {
        found << QUrl(page.address).path();
        rows << page.address;
    }
    QCOMPARE(found, (QStringList{"/", "/t", "/m", "/u"}));
    // Every page's links came from the parse that made its text.
    QCOMPARE(reader.ownParses(), 0);
    source.announce(rows);
    for (const QString& row : std::as_const(rows))
        QCOMPARE(source.fetchPage(row).outcome, tv::FetchedPage::Outcome::Read);
    QCOMPARE(source.downloadsStarted(), 0);
    QCOMPARE(askedTwice(server), QStringList());
}

void TestCrawler::startThatIsNoPage_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("notice");

    // A start that is not a web address ends the crawl without any request.
    QTest::newRow("another scheme") << "mailto:me@example.com"
                                    << "mailto:me@example.com is not the address of a web page: "
                                       "nothing was crawled.";
    // SERVER stands for the test server's address and is replaced once the server is up.
    QTest::newRow("a missing page") << "SERVER/missing"
                                    << "The start page could not be read: Could not load "
                                       "SERVER/missing: the server answered 404 Not Found";
}

void TestCrawler::startThatIsNoPage()
{
    QFETCH(QString, start);
    QFETCH(QString, notice);
    HttpServer server;
    start.replace("SERVER", server.url(""));
    notice.replace("SERVER", server.url(""));
    tv::DownloadFetcher fetcher;
    Crawler crawler(fetcher);
    QVERIFY(runToEnd(crawler, start));
    QVERIFY(crawler.pages().empty());
    QCOMPARE(crawler.notices(), QStringList{notice});
}

void TestCrawler::crawlDelayFromRobots_data()
{
    QTest::addColumn<QByteArray>("delay");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("notices"); // PORT for the server's port

    const QString site = "The robots.txt of http://127.0.0.1:PORT ";
    const QString timeUp = "The crawl stopped at its time limit of 1.5 seconds.";
    // The start page waits 30 seconds after robots.txt, past the crawl's time limit.
    QTest::newRow("days") << QByteArray("100000") << 0
                          << QStringList{site + "asks for 100000 seconds between requests; the "
                                                "crawl waits 30 seconds, its longest pause.",
                                         timeUp};
    // 1e300 is shown as 1e+300 and is also cut to 30 seconds.
    QTest::newRow("beyond any wait")
        << QByteArray("1e300") << 0
        << QStringList{site + "asks for 1e+300 seconds between requests; the crawl waits 30 "
                              "seconds, its longest pause.",
                       timeUp};
    // nan is not a number of seconds, so it is ignored and both pages are read.
    QTest::newRow("not a number")
        << QByteArray("nan") << 2
        << QStringList{site + "gives a Crawl-delay that is no number of seconds (nan); it was "
                              "ignored."};
    // 1e400 is too large for a double, so it is ignored and shown as it was written.
    QTest::newRow("too large for a number")
        << QByteArray("1e400") << 2
        << QStringList{site + "gives a Crawl-delay that is no number of seconds (1e400); it "
                              "was ignored."};
}

void TestCrawler::crawlDelayFromRobots()
{
    QFETCH(QByteArray, delay);
    QFETCH(int, pages);
    QFETCH(QStringList, notices);

    HttpServer server;
    server.serve("/robots.txt",
                 HttpFixture::page("User-agent: *\nCrawl-delay: " + delay + "\n", "text/plain"));
    server.serve("/start", links({"/next"}));
    server.serve("/next", links({}));
    tv::DownloadFetcher fetcher;
    CrawlOptions options;
    // The time limit lets a 30-second wait end the crawl rather than last out the test.
    options.maxTime = std::chrono::milliseconds(1500);
    Crawler crawler(fetcher, options);
    // Told as soon as robots.txt is read, before any page is asked for.
    QStringList early;
    // Each early notice must come before the start page is asked for; the lambda captures by
    // reference and is only called while the crawl runs.
    connect(&crawler, &Crawler::earlyNotice, this, [&](const QString& text) {
        QCOMPARE(server.requestCount("/start"), 0);
        early << text;
    });
    QVERIFY(runToEnd(crawler, server.url("/start")));

    for (QString& notice : notices)
        notice.replace("PORT", QString::number(server.port()));
    QCOMPARE(crawler.notices(), notices);
    // Only the first notice, the one about robots.txt, comes early.
    QCOMPARE(early, QStringList{notices.first()});
    QCOMPARE(int(crawler.pages().size()), pages);
    // The server saw exactly as many page requests as pages were kept.
    QCOMPARE(server.requestCount("/start") + server.requestCount("/next"), pages);
}

namespace {

// A start page of `count` links to /l/0, /l/1, ..., each padded to about `length` characters.
HttpFixture manyLinks(int count, int length)
{
    QList<QByteArray> hrefs;
    for (int i = 0; i < count; ++i) {
        // Each href starts with a unique number and is padded in steps of seven, so it may run
        // past length: with i = 0 and length 20, "/l/0/" has 5 characters and becomes 12, 19 and
        // then 26.
        QByteArray href = "/l/" + QByteArray::number(i) + "/";
        while (href.size() < length)
            href += "abcdefg";
        hrefs << href;
    }
    return links(hrefs);
}

} // namespace

void TestCrawler::stopBetweenLinks()
{
    // A page of many links is followed a slice at a time: a stop made while the first links
    // are being queued leaves the rest unread.
    constexpr int kLinks = 3000;
    HttpServer server;
    // 3,000 links of over 20 characters each, all on one page.
    server.serve("/start", manyLinks(kLinks, 20));
    server.serveGenerated("/l/", [](const QByteArray&) { return links({}); });
    tv::DownloadFetcher fetcher;
    Crawler crawler(fetcher);
    // Stops from inside the first progress report that has the start page kept and a link queued.
    connect(&crawler, &Crawler::progress, this, [&](const tv::CrawlProgress& p) {
        if (p.pagesFound > 0 && p.queued > 0)
            crawler.stop();
    });
    QVERIFY(runToEnd(crawler, server.url("/start")));

    const int queued = crawler.progressNow().queued;
    // Some links were queued before the stop, and fewer than all of them.
    QVERIFY2(queued > 0 && queued < kLinks, qPrintable(QString::number(queued)));
    QCOMPARE(crawler.notices(), QStringList{"The crawl was stopped before its end."});
    // Turning the event loop afterwards queues nothing more.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(crawler.progressNow().queued, queued); // nothing more was taken after the stop
    QCOMPARE(int(crawler.pages().size()), 1);
}

namespace {

// Gives every page the same links at once, with no parse: the crawl's own work on them is all
// there is.
class GivenLinks : public tv::CrawlPageReader {
public:
    // Gives every page the same fixed list of links, whatever it holds.
    explicit GivenLinks(QStringList links) : m_links(std::move(links)) {}
    quint64 read(const QString&, const tv::FetchedResource&, Done done) override
    {
        // The answer comes on a later turn of the event loop, never from inside read. The timer
        // captures this, so the reader must outlive the crawl.
        QTimer::singleShot(0, [this, done] {
            Read read;
            read.links.addresses = m_links;
            done(read);
        });
        // Tickets count up from 1, one for each read.
        return ++m_tickets;
    }
    // keep, drop and keepUnread do nothing, since this reader holds nothing for any page.
    void keep(quint64) override {}
    void drop(quint64) override {}
    void keepUnread(const tv::CrawledPage&) override {}

private:
    QStringList m_links;
    quint64 m_tickets = 0;
};

} // namespace

void TestCrawler::timeLimitBetweenLinks()
{
    // Checking each of many long links against a robots.txt of many patterns with stars takes
    // seconds; the time limit ends the crawl among them, not after the page's last link.
    constexpr int kLinks = 4000;
    QByteArray robots = "User-agent: *\n";
    // kMaxWildcardPatterns lines of rules, each with several stars and ending in z$. No link below
    // ends in z, so no link is disallowed, but each one is checked against the whole list.
    for (int n = 0; n < tv::RobotsMatcher::kMaxWildcardPatterns; ++n)
        robots += "Disallow: /*" + QByteArray(6, 'a' + char(n % 7)) + "*" + QByteArray::number(n) +
                  "*z$\n";
    HttpServer server;
    server.serve("/robots.txt", HttpFixture::page(robots, "text/plain"));
    server.serve("/start", links({}));
    server.serveGenerated("/l/", [](const QByteArray&) {
        HttpFixture page = links({});
        // Linked pages take five seconds to answer, longer than the whole time limit.
        page.delay = std::chrono::milliseconds(5000);
        return page;
    });
    QStringList hrefs;
    for (int i = 0; i < kLinks; ++i) {
        // Each link is padded in steps of seven to at least 3,000 characters, which makes every
        // check against the patterns slow.
        QString href = server.url("/l/" + QString::number(i) + "/");
        while (href.size() < 3000)
            href += QStringLiteral("abcdefg");
        hrefs << href;
    }
    GivenLinks reader(hrefs);
    tv::DownloadFetcher fetcher;
    CrawlOptions options;
    options.keepText = false;
    // Half a second: far less than it takes to check every link.
    options.maxTime = std::chrono::milliseconds(500);
    Crawler crawler(fetcher, options);
    crawler.setPageReader(&reader);
    QVERIFY(runToEnd(crawler, server.url("/start")));

    QCOMPARE(crawler.notices(), QStringList{"The crawl stopped at its time limit of 0.5 seconds."});
    // The page was kept, so its links were being followed when the time ran out.
    QCOMPARE(int(crawler.pages().size()), 1);
    // Each check takes about a millisecond: half of them would take two seconds.
    const int examined = crawler.progressNow().queued + int(crawler.skipped().size());
    QVERIFY2(examined > 0 && examined < kLinks / 2, qPrintable(QString::number(examined)));
}

// Runs the tests with a QCoreApplication and no GUI; the moc include supplies the meta-object code
// for TestCrawler, which is declared in this file.
QTEST_GUILESS_MAIN(TestCrawler)
#include "test_crawler.moc"

void TestCrawler::downloadsThatNeverAnswer_data()
{
    QTest::addColumn<QString>("slowPath");
    QTest::addColumn<HttpFixture>("slow");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("said"); // in a notice, or in the slow page's skip reason

    // A robots.txt that is held back for an hour.
    HttpFixture never = HttpFixture::page("User-agent: *\nDisallow:\n", "text/plain");
    never.delay = std::chrono::hours(1);
    // A robots.txt sent slowly, a piece every 50 ms, so the idle limit of 0.3 seconds is never
    // reached and only the total limit of 1.5 seconds can end it.
    HttpFixture drip =
        HttpFixture::page("User-agent: *\nDisallow:\n" + QByteArray(4096, '#'), "text/plain");
    drip.stallAfter = 0;
    drip.trickle = std::chrono::milliseconds(50);
    // A linked page that is held back for an hour.
    HttpFixture neverPage = links({});
    neverPage.delay = std::chrono::hours(1);

    // robots.txt never answers, so the site is not crawled and no page is kept.
    QTest::newRow("robots.txt accepts and never answers")
        << "/robots.txt" << never << QStringList{} << "no data came for 0.3 seconds";
    QTest::newRow("robots.txt a byte at a time")
        << "/robots.txt" << drip << QStringList{} << "it took longer than 1.5 seconds";
    // The slow link is given up on, and the start page and /ok are still read.
    QTest::newRow("links that never answer")
        << "/slow" << neverPage << QStringList{"/start", "/ok"} << "no data came for 0.3 seconds";
}

// Every download of a crawl keeps the time limits of a listed page: a robots.txt or a linked
// page that never answers ends in its own time, not at the crawl's half-hour limit.
void TestCrawler::downloadsThatNeverAnswer()
{
    QFETCH(QString, slowPath);
    QFETCH(HttpFixture, slow);
    QFETCH(QStringList, pages);
    QFETCH(QString, said);

    HttpServer server;
    server.serve("/robots.txt", HttpFixture::page("User-agent: *\nDisallow:\n", "text/plain"));
    server.serve("/start", links({"/slow", "/ok"}));
    server.serve("/ok", links({}));
    // In the robots.txt rows this replaces the robots.txt served above, so the later serve of a
    // path must take effect.
    server.serve(slowPath, slow);
    // The crawl's usual fetch settings, with only the two time limits shortened so that each row
    // ends quickly.
    tv::FetchOptions options = tv::crawlFetchOptions();
    options.idleTimeout = std::chrono::milliseconds(300);
    options.totalTimeout = std::chrono::milliseconds(1500);
    tv::DownloadFetcher fetcher(options);
    Crawler crawler(fetcher);
    QVERIFY(runToEnd(crawler, server.url("/start")));

    QStringList read;
    for (const auto& page : crawler.pages())
        read << page.address.mid(server.url("").size());
    QCOMPARE(read, pages);
    // The reason may appear in a notice or in the slow page's skip, so both are joined before the
    // search.
    QString told = crawler.notices().join('\n');
    for (const auto& skip : crawler.skipped())
        told += '\n' + skip.address + ": " + skip.reason;
    QVERIFY2(told.contains(said), qPrintable(told));
    // The slow path was asked for once and not tried again.
    QCOMPARE(server.requestCount(slowPath), 1);
}
