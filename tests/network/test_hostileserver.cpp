// Servers that answer as an attacker would: a body that never ends, sent faster than the
// program counts. Every server here runs on 127.0.0.1 and stops by itself.
#include "network/download.h"
#include "network/networkpagesource.h"
#include "support/floodserver.h"
#include "support/httpserver.h"
#include "support/recorders.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

using tv::test::FloodServer;
using tv::test::HttpFixture;
Q_DECLARE_METATYPE(FloodServer::Framing)
Q_DECLARE_METATYPE(HttpFixture)

namespace {
constexpr qint64 kMiB = 1024 * 1024;
}

class TestHostileServer : public QObject {
    Q_OBJECT
private slots:
    void endlessBodyWhileBusy_data();
    void endlessBodyWhileBusy();
    void passwordNotShown_data();
    void passwordNotShown();
    void everyDownloadIsTimed_data();
    void everyDownloadIsTimed();
    void resentRequestKeepsItsClock();
};

void TestHostileServer::endlessBodyWhileBusy_data()
{
    QTest::addColumn<FloodServer::Framing>("framing");
    QTest::newRow("chunked") << FloodServer::Framing::Chunked;
    QTest::newRow("until close") << FloodServer::Framing::UntilClose;
}

// The thread that owns the download is busy (counting a large page, say) while the server
// sends as fast as it can: the network layer must not read on into memory meanwhile, and the
// page stops at its cap.
void TestHostileServer::endlessBodyWhileBusy()
{
    QFETCH(FloodServer::Framing, framing);
    FloodServer server(512 * kMiB, framing);
    QVERIFY(server.isListening());
    tv::FetchOptions options;
    options.maxBytes = 2 * kMiB;
    QNetworkAccessManager network;
    tv::Download download(network, server.url(), options);
    // Let the request go out and the first data arrive.
    QTRY_VERIFY_WITH_TIMEOUT(server.bytesSent() > 0, 10000);

    // Busy: no events here while the server keeps sending.
    const qint64 sentWhileBusy = server.waitUntilStalled(std::chrono::milliseconds(300), 160 * kMiB,
                                                         std::chrono::seconds(5));
    // What the line holds (the kernel's socket buffers on both ends, up to some 36 MiB on
    // loopback) plus the reply's bounded buffer; unbounded, it is the whole ceiling.
    QVERIFY2(sentWhileBusy < 48 * kMiB, qPrintable(QString::number(sentWhileBusy)));

    QTRY_VERIFY_WITH_TIMEOUT(download.isFinished(), 10000);
    QCOMPARE(download.error(), QString());
    QVERIFY(download.truncated());
    QCOMPARE(download.body().size(), options.maxBytes);
    QVERIFY2(download.body().capacity() <= options.maxBytes + 1,
             qPrintable(QString::number(download.body().capacity())));
    QVERIFY2(server.bytesSent() < 48 * kMiB, qPrintable(QString::number(server.bytesSent())));
}

void TestHostileServer::passwordNotShown_data()
{
    QTest::addColumn<HttpFixture>("fixture");
    QTest::addColumn<QString>("reportContains");
    HttpFixture challenge = HttpFixture::error(401);
    challenge.header("WWW-Authenticate", "Basic realm=\"counting\"");
    HttpFixture big = HttpFixture::html("<p>" + QByteArray(8192, 'x') + "</p>");
    QTest::newRow("credentials refused") << challenge << "the server answered 401";
    QTest::newRow("not found") << HttpFixture::error(404) << "the server answered 404";
    QTest::newRow("redirect elsewhere")
        << HttpFixture::redirect("ftp://user:secret@files.example/x")
        << "it redirects to ftp://user:***@files.example/x";
    QTest::newRow("cut at the cap") << big << "is larger than 4096 bytes";
}

// A password typed into an address still goes to the server, but no report shows it (the
// window asks for a screenshot of its reports).
void TestHostileServer::passwordNotShown()
{
    QFETCH(HttpFixture, fixture);
    QFETCH(QString, reportContains);
    tv::test::HttpServer server;
    QVERIFY(server.isListening());
    server.serve(QStringLiteral("/x"), fixture);
    tv::FetchOptions options;
    options.maxBytes = 4096;
    tv::NetworkPageSource source(options);
    tv::test::RecordingSink sink;
    const QString row = QStringLiteral("user:secret@") + server.siteAddress(QStringLiteral("/x"));
    tv::fetchUrl(source, row);

    QCOMPARE(sink.reports.size(), 1);
    const QString report = sink.reports.first();
    QVERIFY2(report.contains(reportContains), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("http://user:***@") +
                             server.siteAddress(QStringLiteral("/x"))),
             qPrintable(report));
    QVERIFY2(!report.contains(QLatin1String("secret")), qPrintable(report));
    if (QByteArray(QTest::currentDataTag()) == "credentials refused") {
        // Answered with the password: the request itself keeps it.
        QVERIFY(server.requests().size() >= 2);
        QCOMPARE(server.requests().last().header("Authorization"),
                 "Basic " + QByteArray("user:secret").toBase64());
    }
}

void TestHostileServer::everyDownloadIsTimed_data()
{
    QTest::addColumn<HttpFixture>("fixture");
    QTest::addColumn<QString>("error");
    HttpFixture never = HttpFixture::html("<p>never</p>");
    never.delay = std::chrono::hours(1);
    HttpFixture headersOnly = HttpFixture::html("<p>never</p>");
    headersOnly.stallAfter = 0;
    HttpFixture drip = HttpFixture::html("<p>" + QByteArray(4096, 'x') + "</p>");
    drip.stallAfter = 0;
    drip.trickle = std::chrono::milliseconds(50);
    QTest::newRow("accepts and never answers") << never << "no data came for 0.3 seconds";
    QTest::newRow("headers, then silence") << headersOnly << "no data came for 0.3 seconds";
    QTest::newRow("a byte at a time") << drip << "it took longer than 1.5 seconds";
}

// Whoever asks for a download (robots.txt, a sitemap, a crawled page), its time limits run
// from its start: nobody has to say that they wait for it.
void TestHostileServer::everyDownloadIsTimed()
{
    QFETCH(HttpFixture, fixture);
    QFETCH(QString, error);
    tv::test::HttpServer server;
    QVERIFY(server.isListening());
    server.serve(QStringLiteral("/x"), fixture);
    tv::FetchOptions options;
    options.idleTimeout = std::chrono::milliseconds(300);
    options.totalTimeout = std::chrono::milliseconds(1500);
    QNetworkAccessManager network;
    tv::Download download(network, server.url(QStringLiteral("/x")), options);
    QTRY_VERIFY_WITH_TIMEOUT(download.isFinished(), 10000);
    QVERIFY2(download.error().contains(error), qPrintable(download.error()));
    QCOMPARE(download.reason(), QStringLiteral("timed out"));
    // Given up for good: the connection closes and the request is not sent again.
    QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 5000);
    QCOMPARE(server.requestCount(QStringLiteral("/x")), 1);
}

// A server that takes the request, waits and closes the connection without a word: Qt sends
// the request once more on a new connection, unasked. The second wait counts against the same
// clock (it doubled the time a download took), and a download that timed out is not sent again.
void TestHostileServer::resentRequestKeepsItsClock()
{
    tv::test::HttpServer server;
    QVERIFY(server.isListening());
    HttpFixture hangUp = HttpFixture::html("<p>never</p>");
    hangUp.hangUp = true;
    hangUp.delay = std::chrono::milliseconds(1000);
    server.serve(QStringLiteral("/x"), hangUp);
    tv::FetchOptions options;
    options.idleTimeout = std::chrono::milliseconds(1500);
    options.connectTimeout = std::chrono::milliseconds(200); // ticks often
    QNetworkAccessManager network;
    tv::Download download(network, server.url(QStringLiteral("/x")), options);
    QTRY_VERIFY_WITH_TIMEOUT(download.isFinished(), 10000);
    QVERIFY2(download.error().contains(QLatin1String("no data came for 1.5 seconds")),
             qPrintable(download.error()));
    QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 5000);
    QCOMPARE(server.requestCount(QStringLiteral("/x")), 2);
}

TV_TEST_MAIN(TestHostileServer, QCoreApplication)
#include "test_hostileserver.moc"
