// The rules a crawl decides by: one spelling per page address, the site and path prefix, and
// robots.txt groups, patterns and the longest-match rule.
#include "crawl/robotsrules.h"
#include "crawl/siteaddress.h"
#include "robotsreference.h"

#include <QtTest>

using tv::RobotsRules;

class TestRules : public QObject {
    Q_OBJECT
private slots:
    void normalised_data();
    void normalised();
    void startUrl_data();
    void startUrl();
    void sameSite();
    void under_data();
    void under();
    void typedPrefix_data();
    void typedPrefix();
    void robots_data();
    void robots();
    void robotsDelayAndSitemaps();
    void robotsBoundedInSize();
    void robotsPatternWorkStaysSmall();
    void robotsAsThePlainWay_data();
    void robotsAsThePlainWay();
    void robotsWorkBoundedWhateverTheFile();
    void crawlDelay_data();
    void crawlDelay();
};

void TestRules::normalised_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected"); // "" when the address is not followed

    QTest::newRow("case of scheme and host") << "HTTP://Example.COM/Path"
                                             << "http://example.com/Path";
    QTest::newRow("default port") << "http://example.com:80/a"
                                  << "http://example.com/a";
    QTest::newRow("default https port") << "https://example.com:443/"
                                        << "https://example.com/";
    QTest::newRow("other port kept") << "http://example.com:8080/"
                                     << "http://example.com:8080/";
    QTest::newRow("https port on http kept") << "http://example.com:443/"
                                             << "http://example.com:443/";
    QTest::newRow("fragment dropped") << "http://example.com/a.html#part"
                                      << "http://example.com/a.html";
    QTest::newRow("empty path") << "http://example.com"
                                << "http://example.com/";
    QTest::newRow("dot segments") << "http://example.com/a/./b/../c"
                                  << "http://example.com/a/c";
    QTest::newRow("dot segments at the end") << "http://example.com/a/b/.."
                                             << "http://example.com/a/";
    QTest::newRow("above the root") << "http://example.com/../../x"
                                    << "http://example.com/x";
    QTest::newRow("double slash kept") << "http://example.com/a//b"
                                       << "http://example.com/a//b";
    QTest::newRow("dots inside names") << "http://example.com/.well-known/a..b"
                                       << "http://example.com/.well-known/a..b";
    QTest::newRow("index.html kept") << "http://example.com/dir/index.html"
                                     << "http://example.com/dir/index.html";
    QTest::newRow("trailing slash kept") << "http://example.com/dir/"
                                         << "http://example.com/dir/";
    QTest::newRow("query kept in its order") << "http://example.com/a?b=2&a=1#x"
                                             << "http://example.com/a?b=2&a=1";
    QTest::newRow("space escaped") << "http://example.com/a b"
                                   << "http://example.com/a%20b";
    QTest::newRow("mailto") << "mailto:someone@example.com"
                            << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("ftp") << "ftp://example.com/"
                         << "";
    QTest::newRow("too long") << "http://example.com/" + QString(tv::kMaxAddressLength, u'a') << "";
}

void TestRules::normalised()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(tv::normalisedAddress(QUrl(url)), expected);
}

void TestRules::startUrl_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // "" for no web page

    QTest::newRow("bare host") << "example.com"
                               << "http://example.com/";
    QTest::newRow("blanks and a path") << "  example.com/docs/ "
                                       << "http://example.com/docs/";
    QTest::newRow("host and port") << "127.0.0.1:8080/x"
                                   << "http://127.0.0.1:8080/x";
    QTest::newRow("name and port") << "localhost:8080"
                                   << "http://localhost:8080/";
    QTest::newRow("https kept") << "https://example.org/a"
                                << "https://example.org/a";
    QTest::newRow("mailto") << "mailto:me@example.com"
                            << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("empty") << "   "
                           << "";
    // Completed as a site row is completed.
    QTest::newRow("four characters, used as they stand") << "a.de"
                                                         << "";
    QTest::newRow("a login") << "user:secret@example.com"
                             << "http://user:secret@example.com/";
    QTest::newRow("an address in the query") << "example.com/?to=http://example.org/"
                                             << "http://example.com/?to=http://example.org/";
    QTest::newRow("only blanks trimmed") << "\texample.com"
                                         << "";
}

void TestRules::startUrl()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const QUrl url = tv::crawlStartUrl(typed);
    QCOMPARE(url.isValid() ? url.toString() : QString(), expected);
}

void TestRules::sameSite()
{
    const QString site = tv::siteOf(QUrl("http://Example.com/a"));
    QCOMPARE(site, QStringLiteral("http://example.com:80"));
    QCOMPARE(tv::siteOf(QUrl("http://example.com:80/b?c")), site);
    QVERIFY(tv::siteOf(QUrl("https://example.com/a")) != site);
    QVERIFY(tv::siteOf(QUrl("http://example.com:8080/a")) != site);
    QVERIFY(tv::siteOf(QUrl("http://www.example.com/a")) != site);
    QCOMPARE(tv::robotsAddress(QUrl("https://example.com:8443/a/b?c#d")).toString(),
             QStringLiteral("https://example.com:8443/robots.txt"));
}

void TestRules::under_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("expected");

    QTest::newRow("no prefix") << "/anything"
                               << "" << true;
    QTest::newRow("the prefix itself") << "/docs"
                                       << "/docs" << true;
    QTest::newRow("its folder") << "/docs/"
                                << "/docs" << true;
    QTest::newRow("inside") << "/docs/a/b.html"
                            << "/docs" << true;
    QTest::newRow("a longer name") << "/docsearch"
                                   << "/docs" << false;
    QTest::newRow("above") << "/"
                           << "/docs" << false;
    QTest::newRow("folder prefix, inside") << "/docs/a"
                                           << "/docs/" << true;
    QTest::newRow("folder prefix, the bare name") << "/docs"
                                                  << "/docs/" << false;
}

void TestRules::under()
{
    QFETCH(QString, path);
    QFETCH(QString, prefix);
    QFETCH(bool, expected);
    QCOMPARE(tv::isUnder(path, prefix), expected);
}

void TestRules::typedPrefix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // "" when it names no path

    QTest::newRow("a path") << "/docs/"
                            << "/docs/";
    QTest::newRow("without its first slash") << " docs/a "
                                             << "/docs/a";
    QTest::newRow("an address on the site") << "https://example.com/docs/x%20y"
                                            << "/docs/x%20y";
    QTest::newRow("an address without a path") << "https://example.com"
                                               << "";
    QTest::newRow("not an address") << "http://"
                                    << "";
    QTest::newRow("blank") << "  "
                           << "";
}

void TestRules::typedPrefix()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(tv::typedPathPrefix(typed), expected);
}

void TestRules::robots_data()
{
    QTest::addColumn<QByteArray>("robots");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    const QByteArray longest = "User-agent: *\nDisallow: /a\nAllow: /a/b\n";
    QTest::newRow("longest match allows") << longest << "http://h/a/b/c" << true;
    QTest::newRow("longest match disallows") << longest << "http://h/a/c" << false;
    QTest::newRow("unmatched path") << longest << "http://h/z" << true;
    QTest::newRow("a tie goes to allow")
        << QByteArray("User-agent: *\nDisallow: /x\nAllow: /x\n") << "http://h/x/y" << true;
    const QByteArray pdf = "User-agent: *\nDisallow: /*.pdf$\n";
    QTest::newRow("$ anchors the end") << pdf << "http://h/files/a.pdf" << false;
    QTest::newRow("$ with a query after") << pdf << "http://h/a.pdf?x=1" << true;
    QTest::newRow("$ with more after") << pdf << "http://h/a.pdfx" << true;
    const QByteArray star = "User-agent: *\nDisallow: /*/private\n";
    QTest::newRow("* inside a pattern") << star << "http://h/a/b/private/x" << false;
    QTest::newRow("* needs its slashes") << star << "http://h/private" << true;
    QTest::newRow("query matched")
        << QByteArray("User-agent: *\nDisallow: /*?sort=\n") << "http://h/list?sort=a" << false;
    QTest::newRow("own group before *")
        << QByteArray("User-agent: *\nDisallow: /\n\nUser-agent: Tallyvane\nDisallow: /secret\n")
        << "http://h/page" << true;
    QTest::newRow("own group rules")
        << QByteArray("User-agent: *\nDisallow: /\n\nUser-agent: Tallyvane\nDisallow: /secret\n")
        << "http://h/secret/x" << false;
    QTest::newRow("own name with a version")
        << QByteArray("User-agent: tallyvane/1.0\nDisallow: /v\n") << "http://h/v" << false;
    QTest::newRow("a longer name is another crawler")
        << QByteArray("User-agent: tallyvanebot\nDisallow: /\n") << "http://h/v" << true;
    QTest::newRow("another crawler only")
        << QByteArray("User-agent: otherbot\nDisallow: /\n") << "http://h/page" << true;
    QTest::newRow("several agents open one group")
        << QByteArray("User-agent: a\nUser-agent: TALLYVANE\nDisallow: /b\n") << "http://h/b"
        << false;
    QTest::newRow("own groups combined")
        << QByteArray("User-agent: tallyvane\nDisallow: /one\n\nUser-agent: x\nDisallow: /\n\n"
                      "User-agent: tallyvane\nDisallow: /two\n")
        << "http://h/two" << false;
    QTest::newRow("a rule ends the agent list")
        << QByteArray("User-agent: tallyvane\nDisallow: /one\nUser-agent: x\nDisallow: /two\n")
        << "http://h/two" << true;
    QTest::newRow("empty disallow forbids nothing")
        << QByteArray("User-agent: *\nDisallow:\n") << "http://h/a" << true;
    QTest::newRow("keys in any case, comments, CR LF")
        << QByteArray("USER-AGENT: * # all\r\nDISALLOW: /x # not x\r\n") << "http://h/x" << false;
    QTest::newRow("rules before any agent are ignored")
        << QByteArray("Disallow: /\nUser-agent: *\nDisallow: /y\n") << "http://h/x" << true;
    QTest::newRow("escaped unreserved characters")
        << QByteArray("User-agent: *\nDisallow: /%7Euser\n") << "http://h/~user/a" << false;
    QTest::newRow("non-ASCII pattern") << QByteArray("User-agent: *\nDisallow: /caf\xC3\xA9\n")
                                       << QString::fromUtf8("http://h/café") << false;
    QTest::newRow("robots.txt itself")
        << QByteArray("User-agent: *\nDisallow: /\n") << "http://h/robots.txt" << true;
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBFUser-agent: *\nDisallow: /\n") << "http://h/a" << false;
}

void TestRules::robots()
{
    QFETCH(QByteArray, robots);
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(RobotsRules::parse(robots, "tallyvane").allows(QUrl(url)), allowed);
}

void TestRules::robotsDelayAndSitemaps()
{
    const QByteArray text = "Sitemap: http://h/one.xml\n"
                            "User-agent: *\nCrawl-delay: 9\n\n"
                            "User-agent: tallyvane\nCrawl-delay: 0.5\nCrawl-delay: 2\n"
                            "Sitemap: http://h/two.xml.gz\nSitemap: http://h/one.xml\n"
                            "Sitemap: relative.xml\n";
    const RobotsRules own = RobotsRules::parse(text, "tallyvane");
    QCOMPARE(own.crawlDelay().value_or(-1), 2.0);
    QCOMPARE(own.sitemaps(), (QStringList{"http://h/one.xml", "http://h/two.xml.gz"}));
    QCOMPARE(RobotsRules::parse(text, "other").crawlDelay().value_or(-1), 9.0);
    QVERIFY(!RobotsRules::parse("User-agent: *\nDisallow: /x\n", "tallyvane").crawlDelay());

    QVERIFY(RobotsRules::allowEverything().allows(QUrl("http://h/a")));
    QVERIFY(!RobotsRules::disallowEverything().allows(QUrl("http://h/a")));
}

void TestRules::robotsBoundedInSize()
{
    // Rules past the first 500 KiB are not read.
    QByteArray text = "User-agent: *\nDisallow: /early\n";
    while (text.size() < tv::kMaxRobotsBytes)
        text += "# filler filler filler filler filler filler filler filler filler filler\n";
    text += "Disallow: /late\n";
    const RobotsRules rules = RobotsRules::parse(text, "tallyvane");
    QVERIFY(!rules.allows(QUrl("http://h/early")));
    QVERIFY(rules.allows(QUrl("http://h/late")));
}

void TestRules::robotsPatternWorkStaysSmall()
{
    // Patterns full of "*" against a long path: a matcher that tries every split would take
    // ages (the test's time bound catches it); backtracking to the last "*" only stays small.
    QByteArray text = "User-agent: *\n";
    for (int i = 0; i < 100; ++i)
        text += "Disallow: /" + QByteArray(50, '*').replace("**", "*a") + "b$\n";
    const RobotsRules rules = RobotsRules::parse(text, "tallyvane");
    QVERIFY(rules.allows(QUrl("http://h/" + QString(4000, u'a'))));
    QVERIFY(!rules.allows(QUrl("http://h/" + QString(4000, u'a') + "b")));
}

void TestRules::robotsAsThePlainWay_data()
{
    QTest::addColumn<QByteArray>("patterns"); // lines after "User-agent: *"
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("runs of stars are one")
        << QByteArray("Disallow: /a**b\n") << QByteArray("/axxb") << false;
    QTest::newRow("a final star matches nothing more")
        << QByteArray("Disallow: /a*\n") << QByteArray("/a") << false;
    QTest::newRow("star then $ is no anchor")
        << QByteArray("Disallow: /a*$\n") << QByteArray("/abc?d") << false;
    QTest::newRow("$ alone matches no path")
        << QByteArray("Disallow: $\n") << QByteArray("/") << true;
    QTest::newRow("a lone star matches all")
        << QByteArray("Disallow: *\n") << QByteArray("/x") << false;
    QTest::newRow("stars count in the length")
        << QByteArray("Allow: /p\nDisallow: /*\n") << QByteArray("/p") << true;
    QTest::newRow("longer with stars beats shorter")
        << QByteArray("Allow: /page\nDisallow: /**e\n") << QByteArray("/page") << true;
    QTest::newRow("equal length: allow wins over a star")
        << QByteArray("Disallow: /*ge\nAllow: /page\n") << QByteArray("/page") << true;
    QTest::newRow("the same pattern twice, once allowed")
        << QByteArray("Disallow: /*.x\nAllow: /*.x\nDisallow: /*.x\n") << QByteArray("/a.x")
        << true;
    QTest::newRow("same matches, longer spelling decides")
        << QByteArray("Allow: /a*\nDisallow: /a**\n") << QByteArray("/ab") << false;
    QTest::newRow("overlapping parts found again")
        << QByteArray("Disallow: /*abac*c$\n") << QByteArray("/ababacbc") << false;
    QTest::newRow("the end may not overlap the part before")
        << QByteArray("Disallow: /*aa*a$\n") << QByteArray("/aa") << true;
    QTest::newRow("the end after the part before")
        << QByteArray("Disallow: /*aa*a$\n") << QByteArray("/aaa") << false;
    QTest::newRow("first place is not the only one")
        << QByteArray("Disallow: /*ab*ab$\n") << QByteArray("/xabyabzab") << false;
    QTest::newRow("anchored literal needs the whole path")
        << QByteArray("Disallow: /a$\n") << QByteArray("/ab") << true;
    QTest::newRow("anchored literal beside a prefix")
        << QByteArray("Allow: /a\nDisallow: /a$\n") << QByteArray("/a") << false;
    QTest::newRow("a star in the query") << QByteArray("Disallow: /*?*id=\nAllow: /list?\n")
                                         << QByteArray("/list?a=1&id=2") << false;
    QTest::newRow("pattern longer than the path")
        << QByteArray("Disallow: /*abcdef\n") << QByteArray("/abc") << true;
    QTest::newRow("a star matching nothing")
        << QByteArray("Disallow: /a*b\n") << QByteArray("/ab") << false;
    QTest::newRow("the literal start must fit")
        << QByteArray("Disallow: /b*a\n") << QByteArray("/ab/a") << true;
    QTest::newRow("several starts share a branch")
        << QByteArray("Disallow: /a*z\nAllow: /ab*z\nDisallow: /abc*z\n") << QByteArray("/abdz")
        << true;
}

void TestRules::robotsAsThePlainWay()
{
    QFETCH(QByteArray, patterns);
    QFETCH(QByteArray, path);
    QFETCH(bool, allowed);
    const RobotsRules rules = RobotsRules::parse("User-agent: *\n" + patterns, "tallyvane");
    QCOMPARE(tv::reference::robotsAllows(rules.patterns(), path), allowed);
    qint64 steps = -1;
    QCOMPARE(rules.allowsPath(path, &steps), allowed);
    QVERIFY(steps >= 0 && steps <= rules.maxSteps(path.size()));
    QCOMPARE(rules.allows(QUrl("http://h" + QString::fromUtf8(path))), allowed);
}

void TestRules::robotsWorkBoundedWhateverTheFile()
{
    // The worst file within the size bound: patterns full of stars whose parts a long path
    // almost holds, so that every pattern is a candidate and none matches, and a last rule past
    // the bound on patterns with stars.
    QByteArray text = "User-agent: *\nDisallow: /plain/\n";
    QByteArray path = "/";
    for (int i = 0; i < 1500; ++i)
        path += 'a' + char(i % 7);
    for (int n = 0; text.size() < tv::kMaxRobotsBytes - 100; ++n)
        text += "Disallow: /*" + QByteArray(6, 'a' + char(n % 7)) + "*" + QByteArray::number(n) +
                "*z$\n";
    text += "Disallow: /*g\n";
    const RobotsRules rules = RobotsRules::parse(text, "tallyvane");

    QVERIFY(rules.ignoredPatterns() > 10000);
    QCOMPARE(rules.patterns().size(), 1 + tv::RobotsMatcher::kMaxWildcardPatterns);
    qint64 steps = -1;
    QVERIFY(rules.allowsPath(path, &steps)); // "/*g" came after the bound
    QVERIFY2(steps <= rules.maxSteps(path.size()), qPrintable(QString::number(steps)));
    // A few thousand steps a byte of path, not the file's size times the path's.
    QVERIFY(rules.maxSteps(path.size()) < 1000 * (path.size() + 1));
    QVERIFY(!rules.allowsPath("/plain/x"));
    QVERIFY(!rules.allowsPath("/" + QByteArray(6, 'a') + "0z"));
}

void TestRules::crawlDelay_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("kept");  // -1: none
    QTest::addColumn<double>("asked"); // -1: none
    QTest::addColumn<QByteArray>("ignored");

    QTest::newRow("ordinary") << QByteArray("2.5") << 2.5 << 2.5 << QByteArray();
    QTest::newRow("the most") << QByteArray("30") << 30.0 << 30.0 << QByteArray();
    QTest::newRow("days") << QByteArray("100000") << 30.0 << 100000.0 << QByteArray();
    QTest::newRow("beyond any wait") << QByteArray("1e300") << 30.0 << 1e300 << QByteArray();
    QTest::newRow("not a number") << QByteArray("nan") << -1.0 << -1.0 << QByteArray("nan");
    QTest::newRow("infinite") << QByteArray("inf") << -1.0 << -1.0 << QByteArray("inf");
    QTest::newRow("too large for a number")
        << QByteArray("1e400") << -1.0 << -1.0 << QByteArray("1e400");
    QTest::newRow("negative") << QByteArray("-5") << -1.0 << -1.0 << QByteArray("-5");
    QTest::newRow("words") << QByteArray("soon") << -1.0 << -1.0 << QByteArray("soon");
}

void TestRules::crawlDelay()
{
    QFETCH(QByteArray, value);
    QFETCH(double, kept);
    QFETCH(double, asked);
    QFETCH(QByteArray, ignored);
    const RobotsRules rules =
        RobotsRules::parse("User-agent: *\nCrawl-delay: " + value + "\n", "tallyvane");
    QCOMPARE(rules.crawlDelay().value_or(-1), kept);
    QCOMPARE(rules.askedCrawlDelay().value_or(-1), asked);
    QCOMPARE(rules.ignoredCrawlDelay(), ignored);
    QVERIFY(rules.crawlDelay().value_or(0) <= tv::kMaxCrawlDelay);
}

QTEST_GUILESS_MAIN(TestRules)
#include "test_rules.moc"
