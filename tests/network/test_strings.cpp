// Address completion and display, and the body text extractor.
#include "network/address.h"
#include "network/addressdisplay.h"
#include "pagetext/removetags.h"
#include "support/recorders.h"
#include "support/testenv.h"

#include <QCoreApplication>

class TestStrings : public QObject {
    Q_OBJECT
private slots:
    void completeAddress_data();
    void completeAddress();
    void unsupportedScheme_data();
    void unsupportedScheme();
    void displayAddress_data();
    void displayAddress();
    void removeTags_data();
    void removeTags();
    void removeTagsEndBeforeStart_data();
    void removeTagsEndBeforeStart();
};

void TestStrings::completeAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare host with blanks") << "  example.com  "
                                           << "http://example.com/";
    QTest::newRow("exactly four characters") << "a.de"
                                             << "a.de";
    QTest::newRow("five characters") << "ab.de"
                                     << "http://ab.de/";
    QTest::newRow("scheme in capitals") << "HTTP://example.com"
                                        << "HTTP://example.com";
    QTest::newRow("secure, mixed case") << "hTtPs://example.com/x"
                                        << "hTtPs://example.com/x";
    QTest::newRow("path ending in slash") << "example.com/docs/"
                                          << "http://example.com/docs/";
    QTest::newRow("path to a page") << "example.com/page.html"
                                    << "http://example.com/page.html";
    QTest::newRow("bare host with a port") << "localhost:8080"
                                           << "http://localhost:8080/";
    QTest::newRow("host, port and path") << "127.0.0.1:8080/a/b"
                                         << "http://127.0.0.1:8080/a/b";
    QTest::newRow("query without a path") << "example.com?q=1"
                                          << "http://example.com?q=1";
    QTest::newRow("login without a scheme") << "user:secret@example.com"
                                            << "http://user:secret@example.com/";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only blanks") << "     "
                                 << "";
    QTest::newRow("tabs stay") << "\texample.com\t"
                               << "http://\texample.com\t/";
    QTest::newRow("http as a host prefix") << "httpbin.org"
                                           << "http://httpbin.org/";
    QTest::newRow("ftp kept for its report") << " ftp://x.org "
                                             << "ftp://x.org";
    QTest::newRow("file kept for its report") << "file:///etc/passwd"
                                              << "file:///etc/passwd";
    QTest::newRow("mailto kept for its report") << "mailto:someone@example.com"
                                                << "mailto:someone@example.com";
}

void TestStrings::completeAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(tv::completeAddress(address), expected);
}

void TestStrings::unsupportedScheme_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("http") << "http://example.com/"
                          << "";
    QTest::newRow("https in capitals") << "HTTPS://example.com/"
                                       << "";
    QTest::newRow("no scheme") << "example.com"
                               << "";
    QTest::newRow("host and port") << "example.com:81/x"
                                   << "";
    QTest::newRow("ftp") << "ftp://x.org/file"
                         << "ftp";
    QTest::newRow("file") << "FILE:///etc/passwd"
                          << "file";
    QTest::newRow("mailto") << "mailto:a@b.org"
                            << "mailto";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "javascript";
}

void TestStrings::unsupportedScheme()
{
    QFETCH(QString, url);
    QFETCH(QString, scheme);
    QCOMPARE(tv::unsupportedScheme(url), scheme);
}

void TestStrings::displayAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full address") << "http://user:secret@example.com/path"
                                  << "http://user:***@example.com/path";
    QTest::newRow("typed row without scheme") << "  user:secret@example.com  "
                                              << "  user:***@example.com  ";
    QTest::newRow("completed row") << "http://user:secret@example.com/"
                                   << "http://user:***@example.com/";
    QTest::newRow("port after the host") << "https://u:p@127.0.0.1:8080/x"
                                         << "https://u:***@127.0.0.1:8080/x";
    QTest::newRow("password holding @ and :") << "http://u:a:b@c@host/"
                                              << "http://u:***@host/";
    QTest::newRow("user without password") << "http://user@example.com/"
                                           << "http://user@example.com/";
    QTest::newRow("empty password") << "http://user:@example.com/"
                                    << "http://user:@example.com/";
    QTest::newRow("@ in the path only") << "http://example.com/a:b@c"
                                        << "http://example.com/a:b@c";
    QTest::newRow("@ in the query only") << "example.com?who=a:b@c"
                                         << "example.com?who=a:b@c";
    QTest::newRow("port, no user") << "example.com:8080/x"
                                   << "example.com:8080/x";
    QTest::newRow("other scheme") << "ftp://u:p@files.example/"
                                  << "ftp://u:***@files.example/";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStrings::displayAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(tv::displayAddress(address), shown);
}

void TestStrings::removeTags_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no end tag") << "<body>Hello</body"
                                << "<body>Hello</body";
    QTest::newRow("no end tag, any case") << "<BODY>Hello"
                                          << "<BODY>Hello";
    QTest::newRow("capitals, attribute, bold")
        << "<html><BODY class=x>Hello <b>World</b></BoDy></html>"
        << "Hello World";
    QTest::newRow("body of tags only") << "<body><br></body>"
                                       << "<body><br></body>";
    QTest::newRow("outside text dropped") << "<head><title>T</title></head><body>in</body>after"
                                          << "in";
    QTest::newRow("lone greater-than stays") << "<body>a > b</body>"
                                             << "a > b";
    QTest::newRow("unclosed less-than drops the rest") << "<body>keep<br x</body>"
                                                       << "keep";
    QTest::newRow("second less-than inside a tag") << "<body>a<b<c>d</body>"
                                                   << "ad";
    QTest::newRow("entities and script text stay") << "<body>&amp;<script>x=1</script></body>"
                                                   << "&amp;x=1";
    QTest::newRow("text that lower-cases longer before the body")
        << QStringLiteral("\u0130\u0130<body>x</body>") << "x";
    QTest::newRow("white space kept") << "<body>\r\n a  b\t</body>"
                                      << "\r\n a  b\t";
    QTest::newRow("plain rendered text") << "just text\nlines"
                                         << "just text\nlines";
}

void TestStrings::removeTags()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    tv::test::RecordingSink sink;
    QCOMPARE(tv::removeTags(input), expected);
    QCOMPARE(sink.reports.size(), 0);
}

void TestStrings::removeTagsEndBeforeStart_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("end without start") << "text</body>";
    QTest::newRow("end before start") << "a</body><body>b";
}

void TestStrings::removeTagsEndBeforeStart()
{
    QFETCH(QString, input);
    tv::test::RecordingSink sink;
    QCOMPARE(tv::removeTags(input), input);
    QCOMPARE(sink.reports.size(), 1);
    QCOMPARE(sink.lines(), QList<int>{108});
    QVERIFY(
        sink.reports.first().contains(QLatin1String("in Corvantis2021/08/31.Sorting.removeTags ")));
    QVERIFY(sink.descriptions().first().contains(QLatin1String("</body>")));
}

TV_TEST_MAIN(TestStrings, QCoreApplication)
#include "test_strings.moc"
