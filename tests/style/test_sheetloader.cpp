// The sheet loader over a fetcher that answers from a table: one download per sheet for the
// whole run, @import chains and cycles, the bounds, and sheets that fail; and the text of a page
// read with what the loader gave it.
#include "pagetext/renderedtext.h"
#include "style/sheetlinks.h"
#include "style/sheetloader.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>
#include <QTimer>

using namespace tv::css;

namespace {

// Answers each address from a table, later, as a network would; counts what was asked.
class TableFetcher : public SheetFetcher {
public:
    // Keyed by the address exactly as asked, before any redirect; fetchSheet turns an address
    // missing from this table into a 404 error.
    QHash<QString, SheetDownload> answers;
    // Holds sheets past a page's deadline, so that only the loader's deadline and cancelSheet can
    // end them.
    QSet<QString> silent; // never answered
    // Every fetchSheet call in order, silent ones and repeats included, so tests count real
    // downloads with it.
    QStringList asked;
    QStringList cancelled;

    // A non-empty finalUrl makes the sheet look redirected to that address; the content type
    // starts as text/css, and a test may overwrite it in answers afterwards.
    void serve(const QString& url, const QByteArray& css, const QString& finalUrl = {})
    {
        SheetDownload d;
        d.finalUrl = QUrl(finalUrl.isEmpty() ? url : finalUrl);
        d.body = css;
        d.contentType = "text/css";
        answers.insert(url, d);
    }

    // The answer is always posted to the next turn of the event loop and never given inside this
    // call, so the loader must cope with answers that arrive after load() returns.
    void fetchSheet(const QUrl& url, qint64 maxBytes,
                    std::function<void(const SheetDownload&)> done) override
    {
        const QString key = url.toString();
        asked << key;
        if (silent.contains(key))
            return;
        // value() yields a default download when the key is absent; the 404 error is then set on
        // that empty download.
        SheetDownload d = answers.value(key);
        if (!answers.contains(key))
            d.error = QStringLiteral("the server answered 404 Not Found");
        else if (d.body.size() > maxBytes)
            d = SheetDownload{{}, {}, {}, QStringLiteral("it is larger than the cap")};
        // d is captured by value, so later changes to answers do not alter an answer already on
        // its way.
        QTimer::singleShot(0, [d, done = std::move(done)] { done(d); });
    }

    void cancelSheet(const QUrl& url) override { cancelled << url.toString(); }
};

const QUrl kPage("http://site.test/page.html");

// Runs one load for the links found in html, resolved against kPage, and spins the event loop for
// up to 5 s until the callback has fired.
LoadedSheets load(SheetLoader& loader, const QByteArray& html)
{
    LoadedSheets result;
    bool finished = false;
    loader.load(findSheetLinks(html, kPage), [&](const LoadedSheets& s) {
        result = s;
        finished = true;
    });
    // QTRY_VERIFY_WITH_TIMEOUT returns from the enclosing function when it fails, so it sits in a
    // void lambda; used directly here, that return would not compile in a function returning
    // LoadedSheets.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(finished, 5000); }();
    return result;
}

// Reads the page the way the loader's result leaves it; sheets.sheets carries whatever rules the
// loads produced.
QString textOf(const QByteArray& html, const LoadedSheets& sheets)
{
    return tv::renderPage(html, kPage, sheets.sheets.get()).text;
}

} // namespace

class TestSheetLoader : public QObject {
    Q_OBJECT
private slots:
    void linkedSheetHidesAClass();
    void sheetSharedByTwoPagesIsFetchedOnce();
    void importChainAppliesInOrder();
    void importCycleEnds();
    void importsStopAtTheDepthBound();
    void importsResolveAgainstWhereTheSheetCameFrom();
    void failures_data();
    void failures();
    void pageByteBound();
    void sheetsPerPageBound();
    void lateSheetsAreLeftOutAtTheDeadline();
    void aSheetAnotherPageWaitsForKeepsComing();
    void cancelledLoadNeverAnswers();
    void keptSheetsStayWithinTheirMemory();
    void noteNamesEverySkippedSheet();
};

void TestSheetLoader::linkedSheetHidesAClass()
{
    TableFetcher fetcher;
    // The .gone rule drops "a" and the .up rule turns "b" into "B", so the expected text shows
    // both rules at work.
    fetcher.serve("http://site.test/s.css", ".gone{display:none} .up{text-transform:uppercase}");
    SheetLoader loader(fetcher);
    const QByteArray html = "<link rel=stylesheet href=s.css><p class=gone>a</p><p class=up>b</p>";
    const LoadedSheets sheets = load(loader, html);
    QVERIFY(sheets.skipped.empty());
    QCOMPARE(textOf(html, sheets), QStringLiteral("B"));
    // Without the sheets, the page reads as before.
    QCOMPARE(tv::renderedText(html), QStringLiteral("a\n\nb"));
}

void TestSheetLoader::sheetSharedByTwoPagesIsFetchedOnce()
{
    TableFetcher fetcher;
    fetcher.serve("http://site.test/s.css", ".gone{display:none}");
    SheetLoader loader(fetcher);
    const QByteArray html = "<link rel=stylesheet href=s.css><p class=gone>a</p>b";
    // Both pages ask before the first download is in.
    LoadedSheets first, second;
    int finished = 0;
    // Both loads are started before the event loop runs, so the second finds the first download
    // still in flight rather than finished.
    loader.load(findSheetLinks(html, kPage), [&](const LoadedSheets& s) { first = s, ++finished; });
    loader.load(findSheetLinks(html, kPage),
                [&](const LoadedSheets& s) { second = s, ++finished; });
    QTRY_COMPARE_WITH_TIMEOUT(finished, 2, 5000);
    // A third load after both have finished must come from what the loader kept.
    const LoadedSheets third = load(loader, html);
    QCOMPARE(fetcher.asked, QStringList{"http://site.test/s.css"});
    QCOMPARE(loader.downloads(), 1);
    // Two of the three loads are answered without a download, which is why exactly one
    // LoadedSheets reports downloaded as 1.
    QCOMPARE(loader.cacheHits(), 2);
    QCOMPARE(first.downloaded + second.downloaded + third.downloaded, 1);
    for (const LoadedSheets& s : {first, second, third})
        QCOMPARE(textOf(html, s), QStringLiteral("b"));
}

void TestSheetLoader::importChainAppliesInOrder()
{
    TableFetcher fetcher;
    // c.css, imported first, is overruled by the sheets that import it.
    fetcher.serve("http://site.test/a.css", "@import 'b.css'; .x{text-transform:uppercase}");
    fetcher.serve("http://site.test/b.css", "@import url(c.css); .y{display:none}");
    fetcher.serve("http://site.test/c.css", ".x{text-transform:lowercase} .z{display:none}");
    SheetLoader loader(fetcher);
    const QByteArray html = "<link rel=stylesheet href=a.css><p class=x>Ab</p><p class=y>y</p>"
                            "<p class=z>z</p>";
    const LoadedSheets sheets = load(loader, html);
    // a.css, b.css and c.css are each counted once.
    QCOMPARE(sheets.requested, 3);
    // "Ab" becomes "AB" because a.css's uppercase rule comes after the lowercase rule it imported;
    // .y and .z are hidden by the imported sheets.
    QCOMPARE(textOf(html, sheets), QStringLiteral("AB"));
}

void TestSheetLoader::importCycleEnds()
{
    TableFetcher fetcher;
    // a.css imports b.css, which imports a.css again; the loop must stop instead of fetching a.css
    // a second time.
    fetcher.serve("http://site.test/a.css", "@import 'b.css'; .a{display:none}");
    fetcher.serve("http://site.test/b.css", "@import 'a.css'; .b{display:none}");
    SheetLoader loader(fetcher);
    const QByteArray html = "<link rel=stylesheet href=a.css><p class=a>a</p><p class=b>b</p>c";
    const LoadedSheets sheets = load(loader, html);
    // a.css and b.css are each fetched once, and both rules still apply, leaving only "c".
    QCOMPARE(fetcher.asked.size(), 2);
    QCOMPARE(textOf(html, sheets), QStringLiteral("c"));
}

void TestSheetLoader::importsStopAtTheDepthBound()
{
    TableFetcher fetcher;
    // Sheet i imports sheet i+1, so the chain runs deeper than the bound, and its last import
    // names a sheet that is not in the table.
    const int sheets = kMaxImportDepth + 3;
    for (int i = 0; i < sheets; ++i)
        fetcher.serve(QStringLiteral("http://site.test/%1.css").arg(i),
                      "@import '" + QByteArray::number(i + 1) + ".css'; .s" +
                          QByteArray::number(i) + "{display:none}");
    SheetLoader loader(fetcher);
    QByteArray html = "<link rel=stylesheet href=0.css>";
    for (int i = 0; i < sheets; ++i)
        html += "<p class=s" + QByteArray::number(i) + ">" + QByteArray::number(i) + "</p>";
    const LoadedSheets loaded = load(loader, html);
    // The linked sheet and kMaxImportDepth levels of imports below it.
    QCOMPARE(fetcher.asked.size(), kMaxImportDepth + 1);
    // Sheets 0 through kMaxImportDepth hide paragraphs s0 up to that number, so the last two
    // paragraphs remain; with a bound of 2, sheets 0, 1 and 2 load and "3\n\n4" is left.
    QCOMPARE(textOf(html, loaded),
             QStringLiteral("%1\n\n%2").arg(kMaxImportDepth + 1).arg(kMaxImportDepth + 2));
}

void TestSheetLoader::importsResolveAgainstWhereTheSheetCameFrom()
{
    TableFetcher fetcher;
    // a.css was asked for under old/ but reports that it came from cdn.test/new/; the table has
    // nothing under old/b.css, so resolving the import against the address asked for would fail
    // and "b" would show.
    fetcher.serve("http://site.test/old/a.css", "@import 'b.css';", "http://cdn.test/new/a.css");
    fetcher.serve("http://cdn.test/new/b.css", ".b{display:none}");
    SheetLoader loader(fetcher);
    const QByteArray html = "<link rel=stylesheet href=old/a.css><p class=b>b</p>c";
    const LoadedSheets sheets = load(loader, html);
    QCOMPARE(fetcher.asked.last(), QStringLiteral("http://cdn.test/new/b.css"));
    QCOMPARE(textOf(html, sheets), QStringLiteral("c"));
}

// Each row names a substring the skip reason must contain, and says whether bad.css is in the
// table at all.
void TestSheetLoader::failures_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("served");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not found") << QByteArray("text/css") << 10 << false << "404 Not Found";
    QTest::newRow("an error page")
        << QByteArray("text/html") << 10 << true << "of type \"text/html\", not a style sheet";
    // The body passes the default per-sheet cap, so TableFetcher refuses it with its own "larger
    // than the cap" reason.
    QTest::newRow("over the size cap")
        << QByteArray("text/css") << int(SheetLimits{}.maxSheetBytes + 1) << true
        << "larger than the cap";
}

void TestSheetLoader::failures()
{
    QFETCH(QByteArray, contentType);
    QFETCH(int, bytes);
    QFETCH(bool, served);
    QFETCH(QString, reason);
    TableFetcher fetcher;
    fetcher.serve("http://site.test/ok.css", ".a{display:none}");
    if (served) {
        // bad.css carries a .b rule, so if its body were used anyway, "b" would vanish and the
        // text check would fail.
        fetcher.serve("http://site.test/bad.css", ".b{display:none}" + QByteArray(bytes, ' '));
        fetcher.answers["http://site.test/bad.css"].contentType = contentType;
    }
    SheetLoader loader(fetcher);
    // The failing sheet is linked first, so the test also shows that it does not hold back the
    // good sheet after it.
    const QByteArray html = "<link rel=stylesheet href=bad.css><link rel=stylesheet href=ok.css>"
                            "<p class=a>a</p><p class=b>b</p>";
    const LoadedSheets sheets = load(loader, html);
    QCOMPARE(sheets.skipped.size(), std::size_t(1));
    QCOMPARE(sheets.skipped[0].url, QStringLiteral("http://site.test/bad.css"));
    QVERIFY2(sheets.skipped[0].reason.contains(reason), qPrintable(sheets.skipped[0].reason));
    // The page is read with the sheets that came.
    QCOMPARE(textOf(html, sheets), QStringLiteral("b"));
    // A failed sheet is not asked for again in the same run.
    load(loader, html);
    // The second load is answered from the failure the loader remembered, with no new request.
    QCOMPARE(fetcher.asked.count("http://site.test/bad.css"), 1);
}

void TestSheetLoader::pageByteBound()
{
    TableFetcher fetcher;
    // Each sheet is 616 bytes. a.css fits under the 1000-byte page bound, but with b.css the page
    // would reach 1232, so only b.css is skipped.
    fetcher.serve("http://site.test/a.css", ".a{display:none}" + QByteArray(600, ' '));
    fetcher.serve("http://site.test/b.css", ".b{display:none}" + QByteArray(600, ' '));
    SheetLimits limits;
    limits.maxPageBytes = 1000;
    SheetLoader loader(fetcher, limits);
    const QByteArray html = "<link rel=stylesheet href=a.css><link rel=stylesheet href=b.css>"
                            "<p class=a>a</p><p class=b>b</p>";
    const LoadedSheets sheets = load(loader, html);
    QCOMPARE(sheets.skipped.size(), std::size_t(1));
    QCOMPARE(sheets.skipped[0].url, QStringLiteral("http://site.test/b.css"));
    // 1000 bytes is 1000 / 1048576 MiB, which is about 0.000954 MiB.
    QCOMPARE(sheets.skipped[0].reason,
             QStringLiteral("the page's style sheets would come to more than 0.000954 MiB"));
    // The .a rule hides "a"; the .b rule never arrives, so "b" is left.
    QCOMPARE(textOf(html, sheets), QStringLiteral("b"));
}

void TestSheetLoader::sheetsPerPageBound()
{
    TableFetcher fetcher;
    QByteArray html;
    // Five links to 0.css through 4.css, against a bound of three sheets per page.
    for (int i = 0; i < 5; ++i) {
        fetcher.serve(QStringLiteral("http://site.test/%1.css").arg(i), ".x{display:none}");
        html += "<link rel=stylesheet href=" + QByteArray::number(i) + ".css>";
    }
    SheetLimits limits;
    limits.maxSheetsPerPage = 3;
    SheetLoader loader(fetcher, limits);
    const LoadedSheets sheets = load(loader, html);
    // Only 0.css, 1.css and 2.css are asked for; links past the bound are never fetched.
    QCOMPARE(fetcher.asked.size(), 3);
    // The note names 3.css, the first link past the bound, along with the bound itself.
    QCOMPARE(skippedSheetsNote("http://site.test/", sheets.skipped),
             QStringLiteral("http://site.test/ was counted without its style sheet "
                            "http://site.test/3.css (the page asks for more than 3 style sheets; "
                            "those after the first 3 were left out)"));
}

// One deadline for all of a page's sheets: those not in by then are left out with the usual
// note, their downloads end, and a later page does not wait for them again.
void TestSheetLoader::lateSheetsAreLeftOutAtTheDeadline()
{
    TableFetcher fetcher;
    fetcher.serve("http://site.test/a.css", ".a{display:none}");
    // b.css and c.css never answer, so only the 200 ms deadline can end the page's wait.
    fetcher.silent << "http://site.test/b.css"
                   << "http://site.test/c.css";
    SheetLoader loader(fetcher);
    const QByteArray html = "<link rel=stylesheet href=a.css><link rel=stylesheet href=b.css>"
                            "<link rel=stylesheet href=c.css><p class=a>a</p><p>z</p>";
    LoadedSheets sheets;
    bool finished = false;
    loader.load(
        findSheetLinks(html, kPage),
        [&](const LoadedSheets& s) {
            sheets = s;
            finished = true;
        },
        QDeadlineTimer(200));
    QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
    // a.css arrived in time and hides "a", leaving "z".
    QCOMPARE(textOf(html, sheets), QStringLiteral("z"));
    QCOMPARE(skippedSheetsNote("P", sheets.skipped),
             QStringLiteral("P was counted without 2 of its style sheets: http://site.test/b.css "
                            "(it did not come within the page's time limit), "
                            "http://site.test/c.css (it did not come within the page's time "
                            "limit)"));
    // Both late downloads are cancelled, in the order of their links.
    QCOMPARE(fetcher.cancelled, (QStringList{"http://site.test/b.css", "http://site.test/c.css"}));

    // The next page of the run is answered at once, without asking again.
    const LoadedSheets next = load(loader, "<link rel=stylesheet href=b.css>");
    // b.css is reported as skipped again, and it is not asked for a second time.
    QCOMPARE(next.skipped.size(), size_t(1));
    QCOMPARE(fetcher.asked.count("http://site.test/b.css"), 1);
}

// A sheet that one page gave up on still comes for another page that waits for it longer.
void TestSheetLoader::aSheetAnotherPageWaitsForKeepsComing()
{
    TableFetcher fetcher;
    fetcher.silent << "http://site.test/s.css";
    SheetLoader loader(fetcher);
    bool firstDone = false;
    bool secondDone = false;
    // The first load gives up after 100 ms; the second has no deadline of its own and keeps
    // waiting for the same sheet.
    loader.load(
        {QUrl("http://site.test/s.css")}, [&](const LoadedSheets&) { firstDone = true; },
        QDeadlineTimer(100));
    loader.load({QUrl("http://site.test/s.css")}, [&](const LoadedSheets&) { secondDone = true; });
    QTRY_VERIFY_WITH_TIMEOUT(firstDone, 5000);
    // Nothing is cancelled, because the second load still wants the download that the first gave
    // up on.
    QCOMPARE(fetcher.cancelled, QStringList());
    QVERIFY(!secondDone);
}

void TestSheetLoader::cancelledLoadNeverAnswers()
{
    TableFetcher fetcher;
    fetcher.serve("http://site.test/s.css", ".x{display:none}");
    SheetLoader loader(fetcher);
    bool answered = false;
    // The ticket identifies this one load, so that it can be withdrawn.
    const SheetLoader::Ticket ticket = loader.load({QUrl("http://site.test/s.css")},
                                                   [&](const LoadedSheets&) { answered = true; });
    // The cancel comes before the event loop has run, so the fetcher's posted answer has not been
    // delivered yet.
    loader.cancel(ticket);
    // A later load of the same sheet is answered, so the download did end.
    load(loader, "<link rel=stylesheet href=s.css>");
    // This is checked only after the later load has spun the loop, so the cancelled callback had
    // every chance to fire.
    QVERIFY(!answered);
}

void TestSheetLoader::keptSheetsStayWithinTheirMemory()
{
    TableFetcher fetcher;
    fetcher.serve("http://site.test/a.css", ".a{display:none}");
    fetcher.serve("http://site.test/b.css", ".b{display:none}");
    SheetLimits limits;
    limits.maxKeptBytes = 1; // every sheet is more than that: none is kept past its page
    SheetLoader loader(fetcher, limits);
    load(loader, "<link rel=stylesheet href=a.css>");
    load(loader, "<link rel=stylesheet href=b.css>");
    load(loader, "<link rel=stylesheet href=a.css>");
    // After b.css's page, a.css is not kept, so the third load has to fetch it again.
    QCOMPARE(fetcher.asked.count("http://site.test/a.css"), 2);
}

void TestSheetLoader::noteNamesEverySkippedSheet()
{
    // With nothing skipped, the note is empty.
    QCOMPARE(skippedSheetsNote("http://p.test/", {}), QString());
    // Two or more sheets are counted in the note and listed as "url (reason)" separated by commas;
    // a single sheet reads "without its style sheet url (reason)", as in sheetsPerPageBound.
    QCOMPARE(
        skippedSheetsNote("http://p.test/", {{"http://p.test/a.css", "the server answered 404"},
                                             {"http://p.test/b.css", "it is larger than 2 MiB"}}),
        QStringLiteral("http://p.test/ was counted without 2 of its style sheets: "
                       "http://p.test/a.css (the server answered 404), http://p.test/b.css "
                       "(it is larger than 2 MiB)"));
}

TV_TEST_MAIN(TestSheetLoader, QCoreApplication)
#include "test_sheetloader.moc"
