// A crawl's pages through each state a page asked for passes: answered out of order, redirected
// to a page read, being read or queued, borrowing a later page's answer (also down a chain, and
// an answer that was left out), each answer given by the test in the order it chooses.
#include "crawl/crawler.h"
#include "crawl/siteaddress.h"

#include <QSignalSpy>
#include <QtTest>

using tv::Crawler;
using tv::CrawlOptions;
using tv::FetchedResource;

class TestSlots : public QObject {
    Q_OBJECT
private slots:
    void answersInTheOrderGiven_data();
    void answersInTheOrderGiven();
    void startLandsWhereNoPageIsKept();
};

namespace {

constexpr int kWaitMs = 10000; // the bound on every wait
const QString kSite = QStringLiteral("http://example.com");

// Holds every request until the test answers it, by path.
class ScriptedFetcher : public tv::ResourceFetcher {
public:
    quint64 fetch(const tv::ResourceRequest& request, Done done) override
    {
        const QString path = QUrl(request.url).path();
        m_asked << path;
        m_pending.insert(path, {++m_lastTicket, request.url, std::move(done)});
        return m_lastTicket;
    }
    void cancel(quint64 ticket) override
    {
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->ticket == ticket) {
                m_pending.erase(it);
                return;
            }
        }
    }

    bool isAsked(const QString& path) const { return m_pending.contains(path); }
    QStringList asked() const { return m_asked; }

    // Answers the request for `path`: "page a b" (a page linking to /a and /b), "to X" (a
    // redirect to X, a path or a full address) or "missing". `finalUrl` is where the answer came
    // from after redirects followed on the way (the request's own address when "").
    void answer(const QString& path, const QString& how, const QString& finalUrl = {})
    {
        const Pending pending = m_pending.take(path);
        FetchedResource r;
        r.url = pending.url;
        r.finalUrl = finalUrl.isEmpty() ? pending.url : finalUrl;
        const QStringList words = how.split(u' ', Qt::SkipEmptyParts);
        if (words.first() == QLatin1String("to")) {
            r.redirectTarget = QUrl(pending.url).resolved(QUrl(words.at(1))).toString();
            r.status = 302;
        } else if (words.first() == QLatin1String("missing")) {
            r.status = 404;
            r.trouble = tv::PageTrouble(tv::PageTrouble::Kind::HttpStatus, pending.url,
                                        QStringLiteral("the server answered 404 Not Found"), 404);
        } else {
            r.status = 200;
            r.contentType = "text/html; charset=utf-8";
            r.body = "<!DOCTYPE html><title>t</title>";
            for (const QString& link : words.mid(1))
                r.body += "<p><a href=\"/" + link.toUtf8() + "\">" + link.toUtf8() + "</a>\n";
        }
        pending.done(r);
    }

private:
    struct Pending {
        quint64 ticket = 0;
        QString url;
        Done done;
    };
    QHash<QString, Pending> m_pending;
    QStringList m_asked;
    quint64 m_lastTicket = 0;
};

} // namespace

void TestSlots::answersInTheOrderGiven_data()
{
    QTest::addColumn<int>("connections");
    // "path: answer" in the order given; each waits until its request was made. The start page
    // links to /a, /b and /c.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("pages");   // paths kept, in order
    QTest::addColumn<QStringList>("skipped"); // "path: reason", " [failed]" when it failed

    QTest::newRow("answers out of order keep the order asked")
        << 3 << QStringList{"/c: page", "/b: page", "/a: page"}
        << QStringList{"/", "/a", "/b", "/c"} << QStringList();
    QTest::newRow("a redirect to a page being read takes its answer and place")
        << 3 << QStringList{"/a: to /b", "/c: page", "/b: page"} << QStringList{"/", "/b", "/c"}
        << QStringList();
    QTest::newRow("borrowing down a chain")
        << 3 << QStringList{"/a: to /b", "/b: to /c", "/c: page"} << QStringList{"/", "/c"}
        << QStringList();
    QTest::newRow("an answer is lent once")
        << 3 << QStringList{"/a: to /c", "/b: to /c", "/c: page"} << QStringList{"/", "/c"}
        << QStringList();
    QTest::newRow("a borrowed answer that was left out")
        << 3 << QStringList{"/a: to /b", "/b: to http://example.org/x", "/c: page"}
        << QStringList{"/", "/c"}
        << QStringList{"/a: it leads to http://example.org/x, on another site"};
    QTest::newRow("a redirect to a page already read gives nothing")
        << 3 << QStringList{"/a: page", "/b: to /a", "/c: page"} << QStringList{"/", "/a", "/c"}
        << QStringList();
    QTest::newRow("a redirect to a queued page asks for it in its place")
        << 1 << QStringList{"/a: to /c", "/c: page", "/b: page"} << QStringList{"/", "/c", "/b"}
        << QStringList();
    QTest::newRow("a redirect whose next hop fails")
        << 1 << QStringList{"/a: to /gone", "/gone: missing", "/b: page", "/c: page"}
        << QStringList{"/", "/b", "/c"}
        << QStringList{"/a: Could not load http://example.com/gone: the server answered 404 Not "
                       "Found [failed]"};
    QStringList endless{"/a: to /r1"};
    for (int hop = 1; hop <= 20; ++hop)
        endless << QStringLiteral("/r%1: to /r%2").arg(hop).arg(hop + 1);
    QTest::newRow("a redirect without end fails")
        << 1 << endless + QStringList{"/b: page", "/c: page"} << QStringList{"/", "/b", "/c"}
        << QStringList{"/a: it redirects more than 20 times [failed]"};
}

void TestSlots::answersInTheOrderGiven()
{
    QFETCH(int, connections);
    QFETCH(QStringList, script);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, skipped);

    ScriptedFetcher fetcher;
    CrawlOptions options;
    options.connectionsPerHost = connections;
    Crawler crawler(fetcher, options);
    QSignalSpy finished(&crawler, &Crawler::finished);
    crawler.start(kSite + u'/');
    QTRY_VERIFY_WITH_TIMEOUT(fetcher.isAsked("/robots.txt"), kWaitMs);
    fetcher.answer("/robots.txt", "missing");
    QTRY_VERIFY_WITH_TIMEOUT(fetcher.isAsked("/"), kWaitMs);
    fetcher.answer("/", "page a b c");
    for (const QString& step : std::as_const(script)) {
        const QString path = step.section(QStringLiteral(": "), 0, 0);
        QTRY_VERIFY2_WITH_TIMEOUT(fetcher.isAsked(path), qPrintable(step), kWaitMs);
        fetcher.answer(path, step.section(QStringLiteral(": "), 1));
    }
    QVERIFY(finished.count() == 1 || finished.wait(kWaitMs));

    QStringList found;
    for (const auto& page : crawler.pages())
        found << page.address.mid(kSite.size());
    QCOMPARE(found, pages);
    QStringList left;
    for (const auto& skip : crawler.skipped())
        left << skip.address.mid(kSite.size()) + ": " + skip.reason +
                    (skip.failed ? " [failed]" : "");
    QCOMPARE(left, skipped);
    QCOMPARE(crawler.notices(), QStringList());
    // Each page was asked for once.
    QStringList asked = fetcher.asked();
    asked.removeDuplicates();
    QCOMPARE(asked, fetcher.asked());
}

// A start page that ends, after its redirects, at an address too long to follow is no page the
// crawl can keep: a page without an address would become an empty row of the site list.
void TestSlots::startLandsWhereNoPageIsKept()
{
    ScriptedFetcher fetcher;
    Crawler crawler(fetcher);
    QSignalSpy finished(&crawler, &Crawler::finished);
    crawler.start(kSite + u'/');
    QTRY_VERIFY_WITH_TIMEOUT(fetcher.isAsked("/robots.txt"), kWaitMs);
    fetcher.answer("/robots.txt", "missing");
    QTRY_VERIFY_WITH_TIMEOUT(fetcher.isAsked("/"), kWaitMs);
    const QString landed = kSite + u'/' + QString(tv::kMaxAddressLength, u'a');
    fetcher.answer("/", "page a", landed);
    QVERIFY(finished.count() == 1 || finished.wait(kWaitMs));

    QVERIFY(crawler.pages().empty());
    const QString reason = "it leads to " + landed + ", which is not a web address";
    QCOMPARE(crawler.skipped().size(), 1);
    QCOMPARE(crawler.skipped().first().reason, reason);
    QVERIFY(crawler.skipped().first().failed);
    QCOMPARE(crawler.notices(), QStringList{"The start page could not be read: " + reason});
    QCOMPARE(fetcher.asked(), (QStringList{"/robots.txt", "/"}));
}

QTEST_GUILESS_MAIN(TestSlots)
#include "test_slots.moc"
