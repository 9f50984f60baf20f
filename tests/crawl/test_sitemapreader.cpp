// Reading a site's sitemaps from a server inside the test: found through robots.txt or
// /sitemap.xml, index files naming gzip sitemaps, each file read once, and the limits.
#include "crawl/downloadfetcher.h"
#include "crawl/sitemapreader.h"
#include "support/httpserver.h"

#include <QSignalSpy>
#include <QtTest>

using tv::SitemapOptions;
using tv::SitemapReader;
using tv::test::HttpFixture;
using tv::test::HttpServer;
using Fixtures = QList<QPair<QString, HttpFixture>>;
// Lets a data column hold SitemapOptions, so the limits rows can each carry their own limits.
Q_DECLARE_METATYPE(SitemapOptions)

class TestSitemapReader : public QObject {
    Q_OBJECT
private slots:
    void downloadsThatNeverAnswer_data();
    void downloadsThatNeverAnswer();
    void indexNamingGzipSitemaps();
    void found_data();
    void found();
    void limits_data();
    void limits();
    void stop();
    void otherSites_data();
    void otherSites();
    void cutAtTheCap();
    void deadline_data();
    void deadline();
};

namespace {

// The longest any test waits for the reader to finish. It is far above the 0.3 s, 1.5 s and 0.5 s
// limits the tests set, so a pass does not hang on it.
constexpr int kReadMs = 20000;

// A path as an address on the server ("SERVER/path"); one on the other server ("OTHER/path")
// stays as it is.
QByteArray onServer(const QString& path)
{
    // For example, "/a" becomes "SERVER/a", while "OTHER/x" stays as written. serveAll later
    // replaces both words with real server bases, which are known only once a server is running.
    return path.startsWith(u"OTHER") ? path.toUtf8() : "SERVER" + path.toUtf8();
}

// A urlset of the given paths, addresses on the server written as "SERVER/path".
HttpFixture urlset(const QStringList& paths)
{
    // The entries carry placeholders, not real addresses, because the server's base is not known
    // when the rows are built.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const QString& path : paths)
        xml += "<url><loc>" + onServer(path) + "</loc></url>\n";
    return HttpFixture::page(xml + "</urlset>\n", "application/xml");
}

// Builds the same kind of file as urlset, but as an index: each path becomes a sitemap entry,
// which the reader treats as another file to read.
HttpFixture sitemapIndex(const QStringList& paths)
{
    QByteArray xml = "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const QString& path : paths)
        xml += "<sitemap><loc>" + onServer(path) + "</loc></sitemap>\n";
    return HttpFixture::page(xml + "</sitemapindex>\n", "application/xml");
}

// The fixtures are taken by value, so the replacements change only this copy and not the data row.
void serveAll(HttpServer& server, Fixtures fixtures, const HttpServer* other = nullptr)
{
    // Every "SERVER" in a body becomes this server's base. A server-side path such as "/a" then
    // turns into a full address on this server.
    const QByteArray base = server.url("").toUtf8();
    for (auto& [path, fixture] : fixtures) {
        fixture.body.replace("SERVER", base);
        // "OTHER" is replaced only when a second server is given; without one, the word stays in
        // the body.
        if (other)
            fixture.body.replace("OTHER", other->url("").toUtf8());
        // Header values get only the OTHER substitution, which lets a redirect point at the other
        // server. The same-site redirects in these tests give plain paths.
        for (auto& [name, value] : fixture.headers)
            if (other)
                value.replace("OTHER", other->url("").toUtf8());
        server.serve(path, fixture);
    }
}

// Strips this server's base from each address, so the expected lists can be written as paths that
// do not depend on the port. Addresses elsewhere stay whole.
QStringList paths(const QStringList& addresses, const HttpServer& server)
{
    QStringList out;
    for (const QString& address : addresses)
        out << (address.startsWith(server.url("")) ? address.mid(server.url("").size()) : address);
    return out;
}

// The spy is made before start, so a finished emitted inside start is still counted. That count is
// checked first, because wait only returns on a new emission.
bool readToEnd(SitemapReader& reader, const QString& address)
{
    QSignalSpy finished(&reader, &SitemapReader::finished);
    reader.start(address);
    return finished.count() == 1 || finished.wait(kReadMs);
}

} // namespace

void TestSitemapReader::downloadsThatNeverAnswer_data()
{
    QTest::addColumn<Fixtures>("fixtures");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<int>("noticesSaying"); // notices that tell of the time limit

    // A delay of an hour means the server accepts and never answers within the idle limit of 0.3 s
    // set in the test.
    HttpFixture never = HttpFixture::page("User-agent: *\n", "text/plain");
    never.delay = std::chrono::hours(1);
    HttpFixture neverMap = urlset({"/never"});
    neverMap.delay = std::chrono::hours(1);
    // The reader goes on to /sitemap.xml after robots.txt stalls, and finds /p1. No notice here
    // uses the idle-limit wording.
    QTest::newRow("robots.txt accepts and never answers")
        << Fixtures{{"/robots.txt", never}, {"/sitemap.xml", urlset({"/p1"})}} << QStringList{"/p1"}
        << 0;
    // Each of the four stalling sitemaps times out on its own idle limit, giving four notices with
    // that wording. The reader still finishes within kReadMs.
    QTest::newRow("an index of sitemaps that never answer")
        << Fixtures{{"/robots.txt", HttpFixture::page("Sitemap: SERVER/index.xml\n", "text/plain")},
                    {"/index.xml", sitemapIndex({"/m1.xml", "/m2.xml", "/m3.xml", "/m4.xml"})},
                    {"/m1.xml", neverMap},
                    {"/m2.xml", neverMap},
                    {"/m3.xml", neverMap},
                    {"/m4.xml", neverMap}}
        << QStringList{} << 4;
}

// The reader's downloads keep the time limits of a listed page: a server that accepts and never
// answers costs each file its own limit, not the rest of the session.
void TestSitemapReader::downloadsThatNeverAnswer()
{
    QFETCH(Fixtures, fixtures);
    QFETCH(QStringList, pages);
    QFETCH(int, noticesSaying);

    HttpServer server;
    serveAll(server, fixtures);
    tv::FetchOptions options = tv::crawlFetchOptions();
    // 300 ms is what the notices render as "0.3 seconds", the text the rows count.
    options.idleTimeout = std::chrono::milliseconds(300);
    options.totalTimeout = std::chrono::milliseconds(1500);
    tv::DownloadFetcher fetcher(options);
    SitemapReader reader(fetcher);
    // Starting from the site's base makes the reader look up robots.txt first.
    QVERIFY(readToEnd(reader, server.url("")));
    QCOMPARE(paths(reader.addresses(), server), pages);
    const QStringList said =
        reader.notices().filter(QStringLiteral("no data came for 0.3 seconds"));
    QCOMPARE(said.size(), noticesSaying);
}

void TestSitemapReader::indexNamingGzipSitemaps()
{
    HttpServer server;
    // The fragment in "/p3#part" is expected to be dropped, giving "/p3".
    HttpFixture gz = urlset({"/p1", "/p2", "/p3#part"});
    // SERVER is replaced before compression, because serveAll's text replacement cannot reach
    // inside the gzip bytes.
    gz.body.replace("SERVER", server.url("").toUtf8());
    gz = HttpFixture::page(tv::test::gzipCompress(gz.body), "application/x-gzip");
    // Robots.txt names the index twice, and the index names itself and the gzip file twice. Each
    // file is still requested only once (checked below).
    serveAll(server,
             {{"/robots.txt", HttpFixture::page("User-agent: *\nDisallow: /private\n"
                                                "Sitemap: SERVER/sitemap_index.xml\n"
                                                "Sitemap: SERVER/sitemap_index.xml\n",
                                                "text/plain")},
              {"/sitemap_index.xml", sitemapIndex({"/maps/pages.xml.gz", "/maps/more.xml",
                                                   "/sitemap_index.xml", "/maps/pages.xml.gz"})},
              {"/maps/pages.xml.gz", gz},
              {"/maps/more.xml", urlset({"/p2", "/p4", "/private/p5"})}});
    tv::DownloadFetcher fetcher;
    SitemapReader reader(fetcher);
    QSignalSpy progress(&reader, &SitemapReader::progress);
    QVERIFY(readToEnd(reader, server.siteAddress("")));

    QCOMPARE(paths(reader.addresses(), server),
             (QStringList{"/p1", "/p2", "/p3", "/p4", "/private/p5"}));
    QCOMPARE(reader.notices(), QStringList());
    // The count is the index and the two sitemaps; robots.txt is not counted.
    QCOMPARE(reader.sitemapsRead(), 3);
    for (const char* path :
         {"/robots.txt", "/sitemap_index.xml", "/maps/pages.xml.gz", "/maps/more.xml"})
        QVERIFY2(server.requestCount(path) == 1, path);
    // Four requests in all: since robots.txt named a sitemap, /sitemap.xml is never guessed.
    QCOMPARE(server.requests().size(), 4);
    QVERIFY(!progress.isEmpty());
    // The last progress signal carries the number of addresses found, 5.
    QCOMPARE(progress.last().at(0).toInt(), 5);
}

void TestSitemapReader::found_data()
{
    QTest::addColumn<Fixtures>("fixtures");
    QTest::addColumn<QString>("address"); // on the server
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("notice"); // "" for none
    // True when the start address is the site itself ("/" or ""), since only then is robots.txt
    // read. False when it names a sitemap file.
    QTest::addColumn<bool>("robotsAsked");

    HttpFixture encoded = urlset({"/e1", "/e2"});
    // A gzip content encoding on an ordinary XML body, unlike the gzip file served as
    // application/x-gzip.
    encoded.encoding = HttpFixture::Encoding::Gzip;
    QTest::newRow("robots.txt names none: /sitemap.xml")
        << Fixtures{{"/robots.txt", HttpFixture::page("User-agent: *\nDisallow:\n", "text/plain")},
                    {"/sitemap.xml", urlset({"/a", "/b"})}}
        << "/" << QStringList{"/a", "/b"} << "" << true;
    QTest::newRow("no robots.txt: /sitemap.xml")
        << Fixtures{{"/sitemap.xml", urlset({"/a"})}} << "" << QStringList{"/a"} << "" << true;
    // With nothing served, each path answers 404. The single notice gives both causes: robots.txt
    // named none, and the guessed /sitemap.xml failed.
    QTest::newRow("nothing found")
        << Fixtures{} << "/" << QStringList{}
        << "No sitemap was found: robots.txt names none, and SERVER/sitemap.xml could not be read "
           "(Could not load SERVER/sitemap.xml: the server answered 404 Not Found)."
        << true;
    // Given a sitemap's own address, the reader reads that file alone and never asks for
    // robots.txt.
    QTest::newRow("a sitemap's own address")
        << Fixtures{{"/maps/site.xml", urlset({"/x", "/y"})}} << "/maps/site.xml"
        << QStringList{"/x", "/y"} << "" << false;
    QTest::newRow("sent with a gzip content encoding")
        << Fixtures{{"/s.xml", encoded}} << "/s.xml" << QStringList{"/e1", "/e2"} << "" << false;
    // An HTML page is rejected, and the notice names its first element.
    QTest::newRow("a web page instead")
        << Fixtures{{"/s.xml", HttpFixture::html("<html><body><p>Not here</p></body></html>")}}
        << "/s.xml" << QStringList{}
        << "SERVER/s.xml was not read as a sitemap: it is not a sitemap (its first element is "
           "<html>)"
        << false;
    // Concatenated gzip files: the split falls inside an entry.
    // Relative entries: the compressed bytes cannot take the server's address later.
    const QByteArray whole = urlset({"/m1", "/m2", "/m3"}).body.replace("SERVER", "");
    // The split lands inside the second entry. For example, the first member ends in "<loc>/m" and
    // the second starts with "2</loc>", so the members must be joined before parsing.
    const qsizetype split = whole.indexOf("/m2") + 2;
    QTest::newRow("gzip of two members")
        << Fixtures{{"/two.xml.gz", HttpFixture::page(tv::test::gzipCompress(whole.left(split)) +
                                                          tv::test::gzipCompress(whole.mid(split)),
                                                      "application/x-gzip")}}
        << "/two.xml.gz" << QStringList{"/m1", "/m2", "/m3"} << "" << false;
    // A missing sitemap in an index gives one notice, and the other sitemap is still read.
    QTest::newRow("one sitemap of two missing")
        << Fixtures{{"/i.xml", sitemapIndex({"/gone.xml", "/s.xml"})}, {"/s.xml", urlset({"/a"})}}
        << "/i.xml" << QStringList{"/a"}
        << "Could not load SERVER/gone.xml: the server answered 404 Not Found" << false;
}

// The expected notice is written with SERVER and completed here once the server's base is known.
void TestSitemapReader::found()
{
    QFETCH(Fixtures, fixtures);
    QFETCH(QString, address);
    QFETCH(QStringList, pages);
    QFETCH(QString, notice);
    QFETCH(bool, robotsAsked);

    HttpServer server;
    serveAll(server, fixtures);
    tv::DownloadFetcher fetcher;
    SitemapReader reader(fetcher);
    QVERIFY(readToEnd(reader, server.url(address)));
    QCOMPARE(paths(reader.addresses(), server), pages);
    notice.replace("SERVER", server.url(""));
    // An empty notice column stands for no notices at all.
    QCOMPARE(reader.notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
    // Robots.txt is requested exactly once when it is asked for, and never otherwise.
    QCOMPARE(server.requestCount("/robots.txt"), robotsAsked ? 1 : 0);
}

void TestSitemapReader::limits_data()
{
    QTest::addColumn<SitemapOptions>("options");
    QTest::addColumn<Fixtures>("fixtures");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("notice");
    // A path that must get no request at all, or "" when nothing is checked.
    QTest::addColumn<QString>("notAsked");

    // The index chain i0, i1, i2, i3 passes the limit of 2. The notice names i2.xml, i3.xml is
    // never requested, and s0.xml beside i1 in the first index is still read.
    SitemapOptions deep;
    deep.maxDepth = 2;
    QTest::newRow("index files nested too deep")
        << deep
        << Fixtures{{"/i0.xml", sitemapIndex({"/i1.xml", "/s0.xml"})},
                    {"/i1.xml", sitemapIndex({"/i2.xml"})},
                    {"/i2.xml", sitemapIndex({"/i3.xml"})},
                    {"/i3.xml", urlset({"/deep"})},
                    {"/s0.xml", urlset({"/shallow"})}}
        << QStringList{"/shallow"}
        << "Sitemap index files nested more than 2 deep were not followed (SERVER/i2.xml)."
        << "/i3.xml";
    // /2 is listed by both sitemaps but taken once. So /1, /2 and /3 fill the 3 places, and /4 is
    // cut.
    SitemapOptions few;
    few.maxAddresses = 3;
    QTest::newRow("addresses")
        << few
        << Fixtures{{"/i0.xml", sitemapIndex({"/s1.xml", "/s2.xml"})},
                    {"/s1.xml", urlset({"/1", "/2"})},
                    {"/s2.xml", urlset({"/2", "/3", "/4"})}}
        << QStringList{"/1", "/2", "/3"}
        << "The sitemaps list more than 3 pages; only the first 3 were taken."
        << "";
    // The index counts as one of the 3 files, so only s1 and s2 are read. s3 and s4 are the "2
    // more", and s3 is never requested.
    SitemapOptions files;
    files.maxSitemaps = 3;
    QTest::newRow("files") << files
                           << Fixtures{{"/i0.xml",
                                        sitemapIndex({"/s1.xml", "/s2.xml", "/s3.xml", "/s4.xml"})},
                                       {"/s1.xml", urlset({"/1"})},
                                       {"/s2.xml", urlset({"/2"})},
                                       {"/s3.xml", urlset({"/3"})},
                                       {"/s4.xml", urlset({"/4"})}}
                           << QStringList{"/1", "/2"}
                           << "Only the first 3 sitemaps were read; 2 more were not."
                           << "/s3.xml";
}

// Every row starts at /i0.xml and expects exactly one notice.
void TestSitemapReader::limits()
{
    QFETCH(SitemapOptions, options);
    QFETCH(Fixtures, fixtures);
    QFETCH(QStringList, pages);
    QFETCH(QString, notice);
    QFETCH(QString, notAsked);

    HttpServer server;
    serveAll(server, fixtures);
    tv::DownloadFetcher fetcher;
    SitemapReader reader(fetcher, options);
    QVERIFY(readToEnd(reader, server.url("/i0.xml")));
    QCOMPARE(paths(reader.addresses(), server), pages);
    QCOMPARE(reader.notices(), QStringList{notice.replace("SERVER", server.url(""))});
    if (!notAsked.isEmpty())
        QCOMPARE(server.requestCount(notAsked), 0);
}

void TestSitemapReader::stop()
{
    HttpServer server;
    HttpFixture slow = urlset({"/a"});
    // The five-second delay keeps the download running long enough to stop it in the middle.
    slow.delay = std::chrono::milliseconds(5000);
    server.serve("/slow.xml", slow);
    tv::DownloadFetcher fetcher;
    SitemapReader reader(fetcher);
    QSignalSpy finished(&reader, &SitemapReader::finished);
    reader.start(server.url("/slow.xml"));
    // Waits until the request has reached the server, so the stop below happens with a download
    // still open.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/slow.xml"), 1, kReadMs);
    // stop is synchronous: right after it returns, finished has been emitted once, no download is
    // active, nothing was collected, and one notice says so.
    reader.stop();
    QCOMPARE(finished.count(), 1);
    QVERIFY(!reader.isRunning());
    QCOMPARE(fetcher.active(), 0);
    QVERIFY(reader.addresses().isEmpty());
    QCOMPARE(reader.notices(), QStringList{"Reading the sitemaps was stopped before its end."});
}

void TestSitemapReader::otherSites_data()
{
    QTest::addColumn<Fixtures>("fixtures"); // on the sitemaps' own server; OTHER is the other
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("notices");

    // Robots.txt names one sitemap elsewhere and one on the site; only the site's own is read.
    const HttpFixture robotsElsewhere = HttpFixture::page(
        "User-agent: *\nSitemap: OTHER/sitemap.xml\nSitemap: SERVER/own.xml\n", "text/plain");
    // Entries on another host are left out and counted, and the notice names the first of them.
    QTest::newRow("a urlset naming pages on another host")
        << Fixtures{{"/s.xml", urlset({"/a", "OTHER/x", "OTHER/y", "/b"})}} << "/s.xml"
        << QStringList{"/a", "/b"}
        << QStringList{"2 pages on other sites were left out: a sitemap may list only pages of "
                       "its own site (the first: OTHER/x)."};
    QTest::newRow("an index naming a sitemap on another host")
        << Fixtures{{"/i.xml", sitemapIndex({"OTHER/s.xml", "/own.xml"})},
                    {"/own.xml", urlset({"/a"})}}
        << "/i.xml" << QStringList{"/a"}
        << QStringList{"1 sitemap on another site was not read: a site's sitemaps may name only "
                       "its own (the first: OTHER/s.xml)."};
    QTest::newRow("robots.txt naming a sitemap on another host")
        << Fixtures{{"/robots.txt", robotsElsewhere}, {"/own.xml", urlset({"/a"})}} << "/"
        << QStringList{"/a"}
        << QStringList{"1 sitemap on another site was not read: a site's sitemaps may name only "
                       "its own (the first: OTHER/sitemap.xml)."};
    // When robots.txt names only a sitemap elsewhere, the reader still falls back to guessing
    // /sitemap.xml.
    QTest::newRow("robots.txt naming only another host's sitemap")
        << Fixtures{{"/robots.txt",
                     HttpFixture::page("Sitemap: OTHER/sitemap.xml\n", "text/plain")},
                    {"/sitemap.xml", urlset({"/guessed"})}}
        << "/" << QStringList{"/guessed"}
        << QStringList{"1 sitemap on another site was not read: a site's sitemaps may name only "
                       "its own (the first: OTHER/sitemap.xml)."};
    // A redirect off the site stops that sitemap, with the "it leads to X, on another site"
    // wording. The index's other sitemap is still read.
    QTest::newRow("a named sitemap redirecting to another host")
        << Fixtures{{"/i.xml", sitemapIndex({"/moved.xml", "/own.xml"})},
                    {"/moved.xml", HttpFixture::redirect("OTHER/s.xml")},
                    {"/own.xml", urlset({"/a"})}}
        << "/i.xml" << QStringList{"/a"}
        << QStringList{"The sitemap SERVER/moved.xml was not read: it leads to OTHER/s.xml, on "
                       "another site."};
    // Redirects within the site are followed through two hops, and no notice is given.
    QTest::newRow("a named sitemap redirecting on its own site")
        << Fixtures{{"/i.xml", sitemapIndex({"/moved.xml"})},
                    {"/moved.xml", HttpFixture::redirect("/r2.xml")},
                    {"/r2.xml", HttpFixture::redirect("/own.xml")},
                    {"/own.xml", urlset({"/a"})}}
        << "/i.xml" << QStringList{"/a"} << QStringList{};
}

void TestSitemapReader::otherSites()
{
    QFETCH(Fixtures, fixtures);
    QFETCH(QString, address);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, notices);

    HttpServer server;
    HttpServer other{QHostAddress(QStringLiteral("127.0.0.2"))};
    QVERIFY(other.isListening());
    // The other server answers real sitemaps on every path the rows name there, so a request to it
    // would succeed. The final check shows that none is made.
    for (const char* path : {"/x", "/y", "/s.xml", "/sitemap.xml"})
        other.serve(path, urlset({"/inside"}));
    serveAll(server, fixtures, &other);
    tv::DownloadFetcher fetcher;
    SitemapReader reader(fetcher);
    QVERIFY(readToEnd(reader, server.url(address)));
    QCOMPARE(paths(reader.addresses(), server), pages);
    // The expected notices carry both placeholders, filled here once both bases are known.
    notices.replaceInStrings("SERVER", server.url("")).replaceInStrings("OTHER", other.url(""));
    QCOMPARE(reader.notices(), notices);
    QCOMPARE(other.requests().size(), 0);
}

void TestSitemapReader::cutAtTheCap()
{
    // The download stops at the cap in the middle of an entry: the file is larger than the cap,
    // not broken.
    HttpServer server;
    QStringList all;
    // A hundred entries make a file well over the 2000-byte cap set below.
    for (int i = 0; i < 100; ++i)
        all << QStringLiteral("/page%1").arg(i);
    serveAll(server, {{"/big.xml", urlset(all)}});
    SitemapOptions options;
    options.file.maxBytes = 2000;
    tv::DownloadFetcher fetcher;
    SitemapReader reader(fetcher, options);
    QVERIFY(readToEnd(reader, server.url("/big.xml")));
    const QStringList pages = paths(reader.addresses(), server);
    // The entries read before the cap are kept: more than 10 of them, and in order, the first ones
    // of the list.
    QVERIFY(pages.size() > 10);
    QCOMPARE(pages, all.first(pages.size()));
    QCOMPARE(reader.notices(),
             QStringList{"The sitemap " + server.url("/big.xml") +
                         " was not read to its end: it is larger than 2000 bytes: only its "
                         "beginning was read"});
}

void TestSitemapReader::deadline_data()
{
    QTest::addColumn<Fixtures>("fixtures");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("notice");

    // A 60-second delay, far past the 0.5 s deadline set in deadline().
    HttpFixture never = urlset({"/late"});
    never.delay = std::chrono::milliseconds(60000);
    HttpFixture neverRobots = HttpFixture::page("Sitemap: SERVER/s1.xml\n", "text/plain");
    neverRobots.delay = std::chrono::milliseconds(60000);
    // s3 and s4 would answer at once, yet they are expected unread. That shows they are read after
    // never.xml, whose stall uses up the deadline.
    QTest::newRow("an index's sitemap never answers")
        << Fixtures{{"/i.xml", sitemapIndex({"/s1.xml", "/never.xml", "/s3.xml", "/s4.xml"})},
                    {"/s1.xml", urlset({"/one"})},
                    {"/never.xml", never},
                    {"/s3.xml", urlset({"/three"})},
                    {"/s4.xml", urlset({"/four"})}}
        << "/i.xml" << QStringList{"/one"}
        << "Reading the sitemaps was ended after 0.5 seconds; 3 files were left unread: "
           "SERVER/never.xml, SERVER/s3.xml, SERVER/s4.xml.";
    // The stall on robots.txt uses up the deadline before any sitemap is tried, so only robots.txt
    // is listed as unread.
    QTest::newRow("robots.txt never answers")
        << Fixtures{{"/robots.txt", neverRobots}} << "/" << QStringList{}
        << "Reading the sitemaps was ended after 0.5 seconds; 1 file was left unread: "
           "SERVER/robots.txt.";
}

void TestSitemapReader::deadline()
{
    QFETCH(Fixtures, fixtures);
    QFETCH(QString, address);
    QFETCH(QStringList, pages);
    QFETCH(QString, notice);

    HttpServer server;
    serveAll(server, fixtures);
    SitemapOptions options;
    options.deadline = std::chrono::milliseconds(500);
    tv::DownloadFetcher fetcher;
    SitemapReader reader(fetcher, options);
    QVERIFY(readToEnd(reader, server.url(address)));
    QCOMPARE(paths(reader.addresses(), server), pages);
    QCOMPARE(reader.notices(), QStringList{notice.replace("SERVER", server.url(""))});
    // Once the deadline ends the read, the stalled download is no longer active.
    QCOMPARE(fetcher.active(), 0);
}

// Runs the tests with only a core application, with no GUI.
QTEST_GUILESS_MAIN(TestSitemapReader)
#include "test_sitemapreader.moc"
