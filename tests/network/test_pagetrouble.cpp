// The trouble a page can come to, through every path that makes one: a page's download from a
// server inside the test (refused, HTTP status, time limits, type, redirects, compression), a row
// that is not downloaded, a local file, and a style sheet. Each is checked for its kind and for
// the texts made of it: the few words of the status column and the report.
#include "network/localfilepages.h"
#include "network/networkpagesource.h"
#include "network/sheetstage.h"
#include "support/httpserver.h"
#include "support/recorders.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTcpServer>

using tv::PageTrouble;
using tv::test::HttpFixture;
using Kind = PageTrouble::Kind;
// HttpFixture and Kind are used as data columns in the _data tables below, and QTest::addColumn
// and QFETCH only accept types that are registered this way.
Q_DECLARE_METATYPE(HttpFixture)
Q_DECLARE_METATYPE(PageTrouble::Kind)

class TestPageTrouble : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls each _data slot to build a table of named rows, then runs the slot of the same
    // name once for each row, reading that row's columns with QFETCH.
    void downloadedPage_data();
    void downloadedPage();
    void localFile_data();
    void localFile();
    void styleSheet_data();
    void styleSheet();
    void sheetFailureNamesTheSheetOnce();
};

namespace {

// The size cap for downloaded pages and local files. The "too large error page" row sends 3 * 4096
// = 12288 bytes, so its body is well past the cap.
constexpr qint64 kMaxBytes = 4096;

// The limits are short so the time-out rows finish in well under a second. The expected detail
// texts quote them: 0.3 s for a connection and 0.4 s without data.
tv::FetchOptions quickOptions()
{
    tv::FetchOptions o;
    o.idleTimeout = std::chrono::milliseconds(400);
    o.totalTimeout = std::chrono::milliseconds(5000);
    o.connectTimeout = std::chrono::milliseconds(300);
    o.maxBytes = kMaxBytes;
    return o;
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. Closing the probe leaves that port free, so a later
    // connection to it is refused. A failed listen returns 0, which downloadedPage rejects with
    // QVERIFY.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Two targets are words rather than addresses: "refused" and "unanswered". downloadedPage replaces
// them with a live local address. A target starting with '/' is served by the test server. Any
// other target, such as the ftp and host-less rows, is fetched exactly as written.
void TestPageTrouble::downloadedPage_data()
{
    QTest::addColumn<QString>("target"); // a path on the server, or an address of its own
    QTest::addColumn<HttpFixture>("fixture");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("status"); // the trouble's HTTP status
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("detail");

    // This default fixture is for rows whose request never reaches the test server, so nothing is
    // served for them.
    const HttpFixture none;
    HttpFixture stalled = HttpFixture::html("<p>never complete</p>");
    // The answer stops partway, so no data arrives for the 0.4 s idle limit, giving TimedOut.
    stalled.stallAfter = 5;
    HttpFixture reset = HttpFixture::html("<p>" + QByteArray(50000, 'y') + "</p>");
    // The server drops the connection partway through the 50000-byte body. The row expects
    // ConnectionClosed, not a page cut off at the cap.
    reset.resetAfter = 1000;
    HttpFixture unknownCompression =
        HttpFixture::html("<p>squeezed</p>").header("Content-Encoding", "br");
    HttpFixture damagedCompression =
        HttpFixture::html("this is no gzip stream").header("Content-Encoding", "gzip");

    // A page read without trouble has status 0 and empty reason and detail texts, and its report
    // is empty too.
    QTest::newRow("read") << "/p" << HttpFixture::html("<p>fine</p>") << Kind::None << 0 << ""
                          << "";
    QTest::newRow("refused port") << "refused" << none << Kind::Refused << 0 << "refused"
                                  << "the server refused the connection";
    // Because downloadedPage raises the idle limit for this row, only the 0.3 s connect limit can
    // end it.
    QTest::newRow("no connection in time")
        << "unanswered" << none << Kind::TimedOut << 0 << "timed out"
        << "the server did not accept a connection within 0.3 seconds";
    QTest::newRow("404") << "/x" << HttpFixture::error(404) << Kind::HttpStatus << 404
                         << "not found (404)"
                         << "the server answered 404 Not Found";
    QTest::newRow("500") << "/x" << HttpFixture::error(500) << Kind::HttpStatus << 500
                         << "server error (500)"
                         << "the server answered 500 Internal Server Error";
    // A status with no wording of its own gets the general reason text. Its detail quotes the
    // server's own reason phrase, here the fixture's custom one.
    HttpFixture teapot = HttpFixture::error(418);
    teapot.reason = "Short And Stout";
    QTest::newRow("other status") << "/x" << teapot << Kind::HttpStatus << 418
                                  << "refused by the server (418)"
                                  << "the server answered 418 Short And Stout";
    // Past the size cap a page is cut off and still counted; an error page is not.
    QTest::newRow("too large error page")
        << "/x" << HttpFixture::error(404, QByteArray(3 * kMaxBytes, 'z')) << Kind::HttpStatus
        << 404 << "not found (404)"
        << "the server answered 404";
    QTest::newRow("no data in time") << "/s" << stalled << Kind::TimedOut << 0 << "timed out"
                                     << "no data came for 0.4 seconds";
    QTest::newRow("not a web page") << "/i" << HttpFixture::page("\x89PNG", "image/png")
                                    << Kind::NotAWebPage << 0 << "not a web page"
                                    << "it is of type \"image/png\", not a web page";
    // The fixture redirects /a back to /a, so the chain never ends and the 20-redirect limit in
    // the detail is reached.
    QTest::newRow("redirect loop") << "/a" << HttpFixture::redirect("/a") << Kind::TooManyRedirects
                                   << 0 << "too many redirects"
                                   << "it redirects more than 20 times";
    // Only a target outside http and https counts as RedirectedAway. The detail names the target
    // address.
    QTest::newRow("redirect to a file")
        << "/r" << HttpFixture::redirect("file:///etc/passwd") << Kind::RedirectedAway << 0
        << "redirected away from the web"
        << "it redirects to file:///etc/passwd, which is not a web address";
    QTest::newRow("unknown compression")
        << "/c" << unknownCompression << Kind::UnreadableCompression << 0
        << "unreadable compression"
        << "it is sent in the encoding \"br\", which this program cannot read";
    QTest::newRow("damaged compression")
        << "/c" << damagedCompression << Kind::DamagedCompression << 0 << "damaged compression"
        << "its compressed data is damaged";
    QTest::newRow("connection closed")
        << "/r" << reset << Kind::ConnectionClosed << 0 << "connection closed"
        << "the server closed the connection before the page was complete";
    QTest::newRow("unsupported scheme")
        << "ftp://example.org/file" << none << Kind::NotSupported << 0 << "not supported"
        << "ftp addresses are not supported (only http and https)";
    QTest::newRow("no host") << "http:///page" << none << Kind::NotWebAddress << 0
                             << "not a web address"
                             << "it is not a web address";
}

// Through the page source, as a run fetches its pages.
void TestPageTrouble::downloadedPage()
{
    QFETCH(QString, target);
    QFETCH(HttpFixture, fixture);
    QFETCH(Kind, kind);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(QString, detail);

    // Both the server and the unanswered port are set up for every row, but only the rows that
    // need them check they are ready.
    tv::test::HttpServer server;
    QVERIFY(server.isListening());
    tv::test::UnansweredPort unanswered;
    // The url starts as the target itself. That is what is fetched for targets that match none of
    // the branches below.
    QString url = target;
    if (target == QLatin1String("refused")) {
        const quint16 port = closedPort();
        QVERIFY(port != 0);
        url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    } else if (target == QLatin1String("unanswered")) {
        QVERIFY(unanswered.isReady());
        url = unanswered.url(QStringLiteral("/"));
    } else if (target.startsWith(u'/')) {
        server.serve(target, fixture);
        url = server.url(target);
    }
    tv::FetchOptions options = quickOptions();
    if (target == QLatin1String("unanswered"))
        options.idleTimeout = std::chrono::milliseconds(20000); // the connection's limit tells
    tv::NetworkPageSource source(options);
    const tv::FetchedPage page = source.fetchPage(url);

    const PageTrouble& trouble = page.trouble;
    QCOMPARE(trouble.kind, kind);
    QCOMPARE(trouble.httpStatus, status);
    QCOMPARE(trouble.detail, detail);
    QCOMPARE(trouble.reason(), reason);
    const QString report =
        kind == Kind::None ? QString() : QStringLiteral("Could not load %1: %2").arg(url, detail);
    QCOMPARE(trouble.report(), report);
    // The page shows the trouble's texts.
    QCOMPARE(page.outcome, kind == Kind::None ? tv::FetchedPage::Outcome::Read
                                              : tv::FetchedPage::Outcome::Failed);
    QCOMPARE(page.reason, reason);
    // The page's error text must be exactly the trouble's report, so a change to report() shows up
    // here too.
    QCOMPARE(page.error, report);
}

void TestPageTrouble::localFile_data()
{
    QTest::addColumn<QString>("address"); // "HOME" stands for the test's own folder
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("detail");

    QTest::newRow("read") << "file://HOME/page.html" << Kind::None << ""
                          << "";
    QTest::newRow("missing") << "file://HOME/missing.html" << Kind::FileNotFound << "not found"
                             << "no such file";
    QTest::newRow("folder") << "file://HOME" << Kind::NotAFile << "not a file"
                            << "it is a folder";
    // /dev/null can be opened but is a device, so its detail differs from the folder row's.
    QTest::newRow("device") << "file:///dev/null" << Kind::NotAFile << "not a file"
                            << "it is not a regular file";
    // Opened, but every read fails.
    QTest::newRow("read fails") << "file:///proc/self/mem" << Kind::UnreadableFile
                                << "unreadable file"
                                << "Input/output error";
    // A file address naming a host is refused before any file is touched.
    QTest::newRow("another machine")
        << "file://elsewhere.example/page.html" << Kind::NotSupported << "not supported"
        << "only files on this machine can be read";
}

void TestPageTrouble::localFile()
{
    QFETCH(QString, address);
    QFETCH(Kind, kind);
    QFETCH(QString, reason);
    QFETCH(QString, detail);

    // page.html is rewritten for each row, so the "read" row always finds it.
    const QString folder = tv::test::fixtureFolder(QStringLiteral("troubles"));
    tv::test::writeFile(folder + QStringLiteral("/page.html"), "<p>on disk</p>");
    // The HOME marker becomes the fixture folder. The expected error text below uses this replaced
    // address.
    address.replace(QLatin1String("HOME"), folder);

    const tv::FetchedPage page = tv::readLocalFile(address, kMaxBytes);
    QCOMPARE(page.trouble.kind, kind);
    QCOMPARE(page.trouble.detail, detail);
    QCOMPARE(page.trouble.reason(), reason);
    QCOMPARE(page.reason, reason);
    if (kind == Kind::None) {
        QCOMPARE(page.outcome, tv::FetchedPage::Outcome::Read);
        // The file holds "<p>on disk</p>", and only the text without markup comes back.
        QCOMPARE(page.text, QStringLiteral("on disk"));
        QCOMPARE(page.error, QString());
    } else {
        QCOMPARE(page.outcome, tv::FetchedPage::Outcome::Failed);
        QCOMPARE(page.error, QStringLiteral("Could not load %1: %2").arg(address, detail));
    }
}

void TestPageTrouble::styleSheet_data()
{
    QTest::addColumn<HttpFixture>("sheet");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("detail");

    // A text/css answer is expected to bring no trouble, given the anyType option that styleSheet
    // sets.
    QTest::newRow("whole") << HttpFixture::page(".a{display:none}", "text/css") << Kind::None << 0
                           << ""
                           << "";
    QTest::newRow("missing") << HttpFixture::error(404) << Kind::HttpStatus << 404
                             << "not found (404)"
                             << "the server answered 404 Not Found";
    // A part of a sheet is no use: past its cap a sheet is left out.
    QTest::newRow("too large") << HttpFixture::page(QByteArray(100, ' '), "text/css")
                               << Kind::TooLarge << 0 << "too large"
                               << "it is larger than 64 bytes";
    HttpFixture stalled = HttpFixture::page(".a{}", "text/css");
    // The sheet stops partway, so the 0.4 s idle limit ends it with the same detail text a page
    // gets.
    stalled.stallAfter = 1;
    QTest::newRow("stalled") << stalled << Kind::TimedOut << 0 << "timed out"
                             << "no data came for 0.4 seconds";
}

// A sheet's download as the sheet stage makes it.
void TestPageTrouble::styleSheet()
{
    QFETCH(HttpFixture, sheet);
    QFETCH(Kind, kind);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(QString, detail);

    tv::test::HttpServer server;
    server.serve(QStringLiteral("/s.css"), sheet);
    const QString url = server.url(QStringLiteral("/s.css"));
    // A sheet's own cap. The 100-byte "too large" row is past it, and the detail quotes the
    // number: "larger than 64 bytes".
    constexpr qint64 maxBytes = 64;
    tv::FetchOptions options = quickOptions();
    options.anyType = true;
    options.maxBytes = maxBytes;
    QNetworkAccessManager network;
    // The Download runs on the event loop. QTRY_VERIFY_WITH_TIMEOUT keeps processing events for up
    // to 10 s until it is finished.
    tv::Download download(network, url, options);
    QTRY_VERIFY_WITH_TIMEOUT(download.isFinished(), 10000);

    // sheetTrouble is given the same cap the download used, so the size is judged against 64
    // bytes.
    const PageTrouble trouble = tv::sheetTrouble(download, maxBytes);
    QCOMPARE(trouble.kind, kind);
    QCOMPARE(trouble.httpStatus, status);
    QCOMPARE(trouble.detail, detail);
    QCOMPARE(trouble.reason(), reason);
    QCOMPARE(trouble.report(), kind == Kind::None
                                   ? QString()
                                   : QStringLiteral("Could not load %1: %2").arg(url, detail));
}

// The note on a page read without a sheet names the sheet once, with the trouble's detail; a
// sheet's address with a password in it is shown without the password there too.
void TestPageTrouble::sheetFailureNamesTheSheetOnce()
{
    tv::test::HttpServer server;
    // missing.css is not served, so the page's only style sheet gets a 404 while the page itself
    // loads.
    server.serve("/p", HttpFixture::html("<link rel=stylesheet href=missing.css><p>a</p>"));
    tv::NetworkPageSource source(quickOptions());
    // Credentials are put into the page address so the check can confirm they do not appear in the
    // warning as given.
    const QString page = server.url("/p").replace("http://", "http://user:secret@");
    const tv::FetchedPage read = source.fetchPage(page);
    // A failed sheet does not make the page fail: it is read, with no trouble of its own.
    QCOMPARE(read.outcome, tv::FetchedPage::Outcome::Read);
    QCOMPARE(read.trouble.kind, Kind::None);
    // The expected form keeps the user name and masks the password as ***. Both the page address
    // and the sheet address are built on this base.
    const QString shown = server.url("").replace("http://", "http://user:***@");
    // The warning appears exactly once. It names the page, then the sheet, then the trouble's
    // detail in parentheses.
    QCOMPARE(read.warnings,
             QStringList{QStringLiteral("%1/p was counted without its style sheet "
                                        "%1/missing.css (the server answered 404 Not Found)")
                             .arg(shown)});
}

TV_TEST_MAIN(TestPageTrouble, QCoreApplication)
#include "test_pagetrouble.moc"
