// The trouble a crawl's downloads come to, as the crawl carries it: a page it found and skipped
// (left out for its type, failed for its answer or its time, or kept out by robots.txt), and a
// robots.txt that could not be read. Each is checked for its kind, whether the crawl counts it
// as failed, and the texts it is told with.
#include "crawl/crawler.h"
#include "crawl/downloadfetcher.h"
#include "support/httpserver.h"

#include <QSignalSpy>
#include <QtTest>

using tv::Crawler;
using tv::PageTrouble;
using tv::test::HttpFixture;
using tv::test::HttpServer;
using Kind = PageTrouble::Kind;
Q_DECLARE_METATYPE(HttpFixture)
Q_DECLARE_METATYPE(PageTrouble::Kind)

class TestCrawlTrouble : public QObject {
    Q_OBJECT
private slots:
    void skippedPage_data();
    void skippedPage();
    void unreadableRobots();
};

namespace {

constexpr int kCrawlMs = 20000; // the bound on every wait for a crawl's end

tv::FetchOptions quickOptions()
{
    tv::FetchOptions options = tv::crawlFetchOptions();
    options.idleTimeout = std::chrono::milliseconds(400);
    options.totalTimeout = std::chrono::milliseconds(5000);
    return options;
}

bool runToEnd(Crawler& crawler, const QString& start)
{
    QSignalSpy finished(&crawler, &Crawler::finished);
    crawler.start(start);
    return finished.count() == 1 || finished.wait(kCrawlMs);
}

} // namespace

void TestCrawlTrouble::skippedPage_data()
{
    QTest::addColumn<QString>("path"); // linked from the start page
    QTest::addColumn<HttpFixture>("fixture");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("reason"); // the skip's text; PAGE for the page's address

    const QString report = QStringLiteral("Could not load PAGE: ");
    HttpFixture stalled = HttpFixture::html("<p>never complete</p>");
    stalled.stallAfter = 5;

    // Left out as a crawler leaves out a file that is not a page.
    QTest::newRow("another type") << "/pic.png" << HttpFixture::page("\x89PNG", "image/png")
                                  << Kind::NotAWebPage << 0 << false
                                  << report + "it is of type \"image/png\", not a web page";
    QTest::newRow("404") << "/gone" << HttpFixture::error(404) << Kind::HttpStatus << 404 << true
                         << report + "the server answered 404 Not Found";
    QTest::newRow("500") << "/broken" << HttpFixture::error(500) << Kind::HttpStatus << 500 << true
                         << report + "the server answered 500 Internal Server Error";
    QTest::newRow("no data in time") << "/stalled" << stalled << Kind::TimedOut << 0 << true
                                     << report + "no data came for 0.4 seconds";
    // Never asked for: no download, no trouble.
    QTest::newRow("robots.txt") << "/private/page" << HttpFixture::html("<p>private</p>")
                                << Kind::None << 0 << false
                                << "robots.txt asks crawlers not to read it";
}

void TestCrawlTrouble::skippedPage()
{
    QFETCH(QString, path);
    QFETCH(HttpFixture, fixture);
    QFETCH(Kind, kind);
    QFETCH(int, status);
    QFETCH(bool, failed);
    QFETCH(QString, reason);

    HttpServer server;
    QVERIFY(server.isListening());
    server.serve("/robots.txt",
                 HttpFixture::page("User-agent: *\nDisallow: /private/\n", "text/plain"));
    server.serve("/", HttpFixture::html("<p><a href=\"" + path.toUtf8() +
                                        "\">link</a> <a href=\"/fine\">fine</a></p>"));
    server.serve("/fine", HttpFixture::html("<p>fine</p>"));
    server.serve(path, fixture);

    tv::DownloadFetcher fetcher(quickOptions());
    Crawler crawler(fetcher);
    QVERIFY(runToEnd(crawler, server.url("/")));

    QCOMPARE(crawler.pages().size(), size_t(2)); // the start page and the fine one
    QCOMPARE(crawler.skipped().size(), 1);
    const tv::CrawlSkip& skip = crawler.skipped().first();
    const QString page = server.url(path);
    QCOMPARE(skip.address, page);
    QCOMPARE(skip.trouble.kind, kind);
    QCOMPARE(skip.trouble.httpStatus, status);
    QCOMPARE(skip.failed, failed);
    QCOMPARE(skip.reason, reason.replace(QLatin1String("PAGE"), page));
    if (kind != Kind::None)
        QCOMPARE(skip.trouble.report(), skip.reason);
}

// A robots.txt that fails for another reason than its absence keeps the site out, and says why.
void TestCrawlTrouble::unreadableRobots()
{
    HttpServer server;
    server.serve("/robots.txt", HttpFixture::error(503));
    server.serve("/", HttpFixture::html("<p>start</p>"));
    tv::DownloadFetcher fetcher(quickOptions());
    Crawler crawler(fetcher);
    QVERIFY(runToEnd(crawler, server.url("/")));
    QVERIFY(crawler.pages().empty());
    const QString site = server.url("");
    QCOMPARE(crawler.notices(),
             QStringList{QStringLiteral("The robots.txt of %1 could not be read, so the site was "
                                        "not crawled (Could not load %1/robots.txt: the server "
                                        "answered 503 Service Unavailable).")
                             .arg(site)});
}

QTEST_GUILESS_MAIN(TestCrawlTrouble)
#include "test_crawltrouble.moc"
