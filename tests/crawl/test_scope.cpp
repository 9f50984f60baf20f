// The crawl's verdict on an address at each of its steps (site, prefix, robots.txt, depth,
// budgets), and the one wording of each reason to leave an address out.
#include "crawl/crawlscope.h"
#include "crawl/siteaddress.h"

#include <QtTest>

using tv::CrawlScope;
using tv::CrawlStep;
using tv::ScopeVerdict;

// Registering these enums lets the QTest data columns hold them and lets QFETCH read them back.
Q_DECLARE_METATYPE(CrawlStep)
Q_DECLARE_METATYPE(ScopeVerdict)

class TestScope : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs verdict once for each row that verdict_data adds, and reason once for each row
    // of reason_data.
    void verdict_data();
    void verdict();
    void reason_data();
    void reason();
    void everyReasonIsWorded();
    void typedPrefix();
    void robotsOfTheSiteBeingCrawled();
};

namespace {

// The depth limit given to exampleScope. The "too deep" rows use kDepth + 1 = 3, and the reason
// wording "more than 2 steps" comes from this value.
constexpr int kDepth = 2;
// The page budget. At an Ask, a count equal to it (10) is already over the budget, while kPages -
// 1 (9) is still allowed.
constexpr int kPages = 10;
// The address budget. At a Follow, a remembered count equal to it (100) refuses any further
// address of the site.
constexpr int kAddresses = 100;

// http://example.com under /docs, whose robots.txt keeps crawlers out of /docs/private.
CrawlScope exampleScope()
{
    // The braces give the prefix, the depth limit, the page budget and the address budget, in that
    // order, as typedPrefix also shows.
    CrawlScope scope({QStringLiteral("/docs"), kDepth, kPages, kAddresses});
    // The site is written with its default port spelled out. Rows that leave out ":80" and rows
    // that write it both count as this site, so the comparison normalises the port.
    scope.setSite(QStringLiteral("http://example.com:80"));
    // Rules are stored under the same site string that setSite was given, which is how judge finds
    // them. Only the "*" group is given, so it applies to the agent name passed here.
    scope.setRobots(
        QStringLiteral("http://example.com:80"),
        tv::RobotsRules::parse("User-agent: *\nDisallow: /docs/private\n", "tallyvane"));
    // Returned by value, so every data row judges against a fresh scope with no state left by an
    // earlier row.
    return scope;
}

} // namespace

void TestScope::verdict_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("depth");
    QTest::addColumn<CrawlStep>("step");
    QTest::addColumn<int>("pages");     // kept and on their way
    QTest::addColumn<int>("addresses"); // remembered
    QTest::addColumn<ScopeVerdict>("verdict");

    // Every row built here is a Follow at depth 1 with both counts at zero. Only the site, the
    // prefix, robots.txt and the form of the address can decide these rows.
    const auto follow = [](const char* name, const QString& url, ScopeVerdict verdict) {
        QTest::newRow(name) << url << 1 << CrawlStep::Follow << 0 << 0 << verdict;
    };
    follow("inside", "http://example.com/docs/a", ScopeVerdict::Allowed);
    follow("the prefix itself", "http://example.com/docs", ScopeVerdict::Allowed);
    // The fragment is dropped before the prefix and robots checks, so "#part" changes nothing.
    follow("only the fragment differs", "http://example.com/docs/a#part", ScopeVerdict::Allowed);
    follow("default port spelled out", "http://example.com:80/docs/a", ScopeVerdict::Allowed);
    // Scheme and host are compared without regard to case.
    follow("host in capitals", "HTTP://EXAMPLE.com/docs/a", ScopeVerdict::Allowed);
    follow("other host", "http://example.org/docs/a", ScopeVerdict::OtherSite);
    // The host must match exactly; a subdomain is a different site.
    follow("subdomain", "http://www.example.com/docs/a", ScopeVerdict::OtherSite);
    follow("other scheme", "https://example.com/docs/a", ScopeVerdict::OtherSite);
    // The scheme and the port are part of the site, as the row before this one shows for the
    // scheme.
    follow("other port", "http://example.com:8080/docs/a", ScopeVerdict::OtherSite);
    follow("outside the prefix", "http://example.com/other", ScopeVerdict::OutsidePrefix);
    // The prefix is matched on path segments: "/docsearch" begins with the letters "/docs" but
    // does not lie under it.
    follow("a longer name than the prefix", "http://example.com/docsearch",
           ScopeVerdict::OutsidePrefix);
    follow("disallowed by robots.txt", "http://example.com/docs/private/x",
           ScopeVerdict::DisallowedByRobots);
    follow("mailto", "mailto:me@example.com", ScopeVerdict::NotAWebAddress);
    follow("file", "file:///etc/passwd", ScopeVerdict::NotAWebAddress);
    follow("ftp", "ftp://example.com/docs/a", ScopeVerdict::NotAWebAddress);
    // An http address with no host is not a web address at all; it is not judged as another site.
    follow("no host", "http:///docs/a", ScopeVerdict::NotAWebAddress);
    // The prefix path plus kMaxAddressLength letters makes the address longer than that limit, and
    // such an address is refused as not a web address.
    follow("too long to follow", "http://example.com/docs/" + QString(tv::kMaxAddressLength, u'a'),
           ScopeVerdict::NotAWebAddress);
    // The site is judged before the prefix.
    follow("elsewhere and outside", "http://example.org/other", ScopeVerdict::OtherSite);

    // The depth limit is inclusive: depth 2 with kDepth = 2 passes.
    QTest::newRow("at the depth limit") << "http://example.com/docs/a" << kDepth
                                        << CrawlStep::Follow << 0 << 0 << ScopeVerdict::Allowed;
    QTest::newRow("too deep") << "http://example.com/docs/a" << kDepth + 1 << CrawlStep::Follow << 0
                              << 0 << ScopeVerdict::TooDeep;
    // This address fails both robots.txt and the depth limit. Robots.txt is reported, because it
    // is checked first.
    QTest::newRow("robots.txt before depth")
        << "http://example.com/docs/private/x" << kDepth + 1 << CrawlStep::Follow << 0 << 0
        << ScopeVerdict::DisallowedByRobots;
    // 100 addresses already remembered with kAddresses = 100 fills the budget, so a new address of
    // the site is refused.
    QTest::newRow("over the address budget")
        << "http://example.com/docs/a" << 1 << CrawlStep::Follow << 0 << kAddresses
        << ScopeVerdict::OverAddressBudget;
    // The budget is checked before robots.txt, so an address that fails both is reported as over
    // the budget.
    QTest::newRow("the address budget before robots.txt")
        << "http://example.com/docs/private/x" << 1 << CrawlStep::Follow << 0 << kAddresses
        << ScopeVerdict::OverAddressBudget;
    // The site check comes before the budget, so an address elsewhere is reported as OtherSite
    // even when the budget is full.
    QTest::newRow("elsewhere is not counted against the budget")
        << "http://example.org/a" << 1 << CrawlStep::Follow << 0 << kAddresses
        << ScopeVerdict::OtherSite;
    // A Follow does not look at the page budget: 10 pages against kPages = 10 still lets links be
    // found.
    QTest::newRow("links are found past the page budget")
        << "http://example.com/docs/a" << 1 << CrawlStep::Follow << kPages << 0
        << ScopeVerdict::Allowed;

    // A queued page: robots.txt may have come since it was queued, and pages may have filled
    // the budget; the start page is asked for even outside the prefix.
    QTest::newRow("asked: the start page outside the prefix")
        << "http://example.com/" << 0 << CrawlStep::Ask << 0 << 0 << ScopeVerdict::Allowed;
    // The start page is still held to robots.txt when it is asked for.
    QTest::newRow("asked: disallowed by robots.txt")
        << "http://example.com/docs/private/x" << 0 << CrawlStep::Ask << 0 << 0
        << ScopeVerdict::DisallowedByRobots;
    // At an Ask the page budget applies: 10 pages against kPages = 10 refuses the page.
    QTest::newRow("asked: over the page budget")
        << "http://example.com/docs/a" << 1 << CrawlStep::Ask << kPages << 0
        << ScopeVerdict::OverPageBudget;
    // The page budget is checked before robots.txt at an Ask.
    QTest::newRow("asked: the page budget before robots.txt")
        << "http://example.com/docs/private/x" << 1 << CrawlStep::Ask << kPages << 0
        << ScopeVerdict::OverPageBudget;
    // An Ask does not look at the address budget: it is full here (100), yet 9 pages lets the page
    // through.
    QTest::newRow("asked: under the page budget")
        << "http://example.com/docs/a" << 1 << CrawlStep::Ask << kPages - 1 << kAddresses
        << ScopeVerdict::Allowed;

    // A redirect's next hop keeps its page's depth and is no new address to remember.
    QTest::newRow("hop: inside") << "http://example.com/docs/b" << kDepth + 3 << CrawlStep::Hop
                                 << kPages << kAddresses << ScopeVerdict::Allowed;
    // The "hop: inside" row passes at depth 5 with both budgets full, so a Hop skips depth and
    // budgets. It still checks the site, and https differs in scheme.
    QTest::newRow("hop: to another site")
        << "https://example.com/docs/b" << 1 << CrawlStep::Hop << 0 << 0 << ScopeVerdict::OtherSite;
    // A Hop still applies the prefix.
    QTest::newRow("hop: outside the prefix")
        << "http://example.com/b" << 1 << CrawlStep::Hop << 0 << 0 << ScopeVerdict::OutsidePrefix;
    // A Hop still applies robots.txt.
    QTest::newRow("hop: disallowed by robots.txt")
        << "http://example.com/docs/private/b" << 1 << CrawlStep::Hop << 0 << 0
        << ScopeVerdict::DisallowedByRobots;
    // A Hop still applies the web-address check.
    QTest::newRow("hop: away from the web") << "ftp://example.com/docs/b" << 1 << CrawlStep::Hop
                                            << 0 << 0 << ScopeVerdict::NotAWebAddress;

    // The start page may land anywhere: the site moves with it, and only the page kept must lie
    // under the prefix.
    QTest::newRow("landed on another site")
        << "https://www.example.org/x" << 0 << CrawlStep::Land << 0 << 0 << ScopeVerdict::Allowed;
    // A Land skips the site and prefix checks, as this row and the one before it show.
    QTest::newRow("landed outside the prefix")
        << "http://example.com/" << 0 << CrawlStep::Land << 0 << 0 << ScopeVerdict::Allowed;
    // Robots.txt still applies to the page a start page lands on.
    QTest::newRow("landed on a disallowed page")
        << "http://example.com/docs/private/" << 0 << CrawlStep::Land << 0 << 0
        << ScopeVerdict::DisallowedByRobots;
    // The length limit still applies to where a start page lands.
    QTest::newRow("landed on an address too long to follow")
        << "http://example.com/docs/" + QString(tv::kMaxAddressLength, u'a') << 0 << CrawlStep::Land
        << 0 << 0 << ScopeVerdict::NotAWebAddress;
}

// Every row gets a fresh scope from exampleScope, so setSite and setRobots are called again for
// each row.
void TestScope::verdict()
{
    QFETCH(QString, url);
    QFETCH(int, depth);
    QFETCH(CrawlStep, step);
    QFETCH(int, pages);
    QFETCH(int, addresses);
    QFETCH(ScopeVerdict, verdict);
    const CrawlScope scope = exampleScope();
    // The counts go in as {addresses, pages}, the reverse of the order of the data columns.
    QCOMPARE(scope.judge(QUrl(url), depth, step, {addresses, pages}), verdict);
}

// Each row pairs a verdict and an optional redirect target with the exact sentence reason must
// return.
void TestScope::reason_data()
{
    QTest::addColumn<ScopeVerdict>("verdict");
    QTest::addColumn<QString>("leadsTo"); // "" for the address itself
    QTest::addColumn<QString>("reason");

    const QString to = QStringLiteral("http://example.com/docs/private/x");
    // Allowed has no reason: the result is an empty string.
    QTest::newRow("allowed") << ScopeVerdict::Allowed << QString() << QString();
    QTest::newRow("robots.txt") << ScopeVerdict::DisallowedByRobots << QString()
                                << "robots.txt asks crawlers not to read it";
    // Given a target, the wording becomes "it leads to X, which …", built around that target.
    QTest::newRow("robots.txt, through a redirect")
        << ScopeVerdict::DisallowedByRobots << to
        << "it leads to " + to + ", which robots.txt asks crawlers not to read";
    QTest::newRow("another site, through a redirect")
        << ScopeVerdict::OtherSite << "http://example.org/x"
        << "it leads to http://example.org/x, on another site";
    QTest::newRow("outside the prefix, through a redirect")
        << ScopeVerdict::OutsidePrefix << "http://example.com/b"
        << "it leads to http://example.com/b, outside /docs";
    QTest::newRow("away from the web, through a redirect")
        << ScopeVerdict::NotAWebAddress << "file:///etc/passwd"
        << "it leads to file:///etc/passwd, which is not a web address";
    // The "2" comes from kDepth through exampleScope; the wording carries the scope's own depth
    // limit.
    QTest::newRow("too deep") << ScopeVerdict::TooDeep << QString()
                              << "it is more than 2 steps from the start page";
    // The target holds "%1%2", and it must come out exactly as typed. The text it is put into must
    // not treat these as placeholders to fill.
    QTest::newRow("an address with a placeholder in it")
        << ScopeVerdict::OutsidePrefix << "http://example.com/%1%2"
        << "it leads to http://example.com/%1%2, outside /docs";
}

// A fresh scope is built per row, because the prefix "/docs" and the depth limit appear in the
// wording.
void TestScope::reason()
{
    QFETCH(ScopeVerdict, verdict);
    QFETCH(QString, leadsTo);
    QFETCH(QString, reason);
    QCOMPARE(exampleScope().reason(verdict, leadsTo), reason);
}

void TestScope::everyReasonIsWorded()
{
    const CrawlScope scope = exampleScope();
    // Every verdict except Allowed is listed, so each one must have wording both for the address
    // itself and for a redirect target.
    for (const ScopeVerdict verdict :
         {ScopeVerdict::NotAWebAddress, ScopeVerdict::OtherSite, ScopeVerdict::OutsidePrefix,
          ScopeVerdict::OverPageBudget, ScopeVerdict::OverAddressBudget,
          ScopeVerdict::DisallowedByRobots, ScopeVerdict::TooDeep}) {
        // Called with one argument, which gives the wording for the address itself.
        const QString itself = scope.reason(verdict);
        const QString there = scope.reason(verdict, QStringLiteral("http://example.com/z"));
        const QString lead = QStringLiteral("it leads to http://example.com/z, ");
        // The test addresses contain no '%'. Any '%' in the result is therefore an unfilled
        // placeholder, and the message shows the text that failed.
        QVERIFY2(!itself.isEmpty() && !itself.contains(u'%'), qPrintable(itself));
        // The result must be longer than the lead, so that some reason follows the comma.
        QVERIFY2(there.startsWith(lead) && there.size() > lead.size() && !there.contains(u'%'),
                 qPrintable(there));
    }
}

void TestScope::typedPrefix()
{
    // As a user types it: the leading "/" may be missing.
    const CrawlScope scope({QStringLiteral("docs"), kDepth, kPages, kAddresses});
    // A prefix typed without its leading "/" is given one.
    QCOMPARE(scope.under(), QStringLiteral("/docs"));
    QVERIFY(scope.keeps(QUrl("http://example.com/docs/a")));
    // The typed prefix gets the same segment matching as "/docs": "/docsearch" is not kept.
    QVERIFY(!scope.keeps(QUrl("http://example.com/docsearch")));
    // With default ScopeLimits, the empty prefix keeps this arbitrary path.
    QVERIFY(CrawlScope(tv::ScopeLimits{}).keeps(QUrl("http://example.com/anything")));
}

void TestScope::robotsOfTheSiteBeingCrawled()
{
    // Until its robots.txt is read a site's pages are allowed; once the site moves, the rules of
    // the new one apply.
    CrawlScope scope({QString(), kDepth, kPages, kAddresses});
    // Both site strings spell out their default ports, in the same form as exampleScope.
    const QString first = QStringLiteral("http://example.com:80");
    const QString second = QStringLiteral("https://example.com:443");
    scope.setSite(first);
    const QUrl page("http://example.com/private/a");
    // No rules are stored for the site yet, and the next judgement shows that this allows the
    // page.
    QVERIFY(!scope.hasRobots(first));
    // The empty braces give zero counts, so neither budget plays a part.
    QCOMPARE(scope.judge(page, 1, CrawlStep::Follow, {}), ScopeVerdict::Allowed);
    scope.setRobots(first, tv::RobotsRules::parse("User-agent: *\nDisallow: /private\n", "x"));
    QVERIFY(scope.hasRobots(first));
    QCOMPARE(scope.judge(page, 1, CrawlStep::Follow, {}), ScopeVerdict::DisallowedByRobots);

    // Rules are stored for the second site while the first is still current. This only takes
    // effect once setSite moves the scope there.
    scope.setRobots(second, tv::RobotsRules::disallowEverything());
    scope.setSite(second);
    // The http page is now on another site, because the current site is https. The site check
    // answers before any rules are consulted.
    QCOMPARE(scope.judge(page, 1, CrawlStep::Follow, {}), ScopeVerdict::OtherSite);
    // The second site's rules disallow everything, so its own page is refused.
    QCOMPARE(scope.judge(QUrl("https://example.com/a"), 1, CrawlStep::Follow, {}),
             ScopeVerdict::DisallowedByRobots);
    // robots() gives the rules of the current site, here the second one.
    QVERIFY(!scope.robots().allows(QUrl("https://example.com/a")));
}

// Runs the tests with only a core application, with no GUI.
QTEST_GUILESS_MAIN(TestScope)
#include "test_scope.moc"
