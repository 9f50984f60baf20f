// Both counting methods, headless, against a recording window and a page source of texts.
#include "count/databasemethod.h"
#include "count/textmethod.h"
#include "fakecount.h"
#include "platform/database.h"
#include "support/recorders.h"
#include "support/testenv.h"
#include "support/worddatabase.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QTemporaryDir>

using namespace tv;
using namespace tv::test;

namespace {

// The two counting methods. Data rows carry one as a column, and checkBothEngines loops over both
// so that a single case checks each method against its own expected rows.
enum class Engine { Text, Database };

// Prefixes the failure messages in checkBothEngines, so a mismatch names the method that produced
// it.
QString engineName(Engine engine)
{
    return engine == Engine::Text ? QStringLiteral("text method")
                                  : QStringLiteral("database method");
}

// The caption the text method's total is expected to give. For example, a total of 5 gives
// "Results (Total Word Count: 5)". These are expected values written out by hand, so they are not
// built with the code under test.
QString textCaption(int total)
{
    return QStringLiteral("Results (Total Word Count: %1)").arg(total);
}

// The caption expected from the database method. For example, a total of 5002 gives "Results -
// Word Count: 5002".
QString databaseCaption(int total)
{
    return QStringLiteral("Results - Word Count: %1").arg(total);
}

// Default addresses, one per page text. A count of 2 gives site1 and site2, and a count of 0 gives
// an empty list. Per-site expected rows are written with these names, as in "site1|apple|1".
QStringList siteNames(qsizetype count)
{
    QStringList names;
    for (qsizetype i = 1; i <= count; ++i)
        names << QStringLiteral("site%1").arg(i);
    return names;
}

} // namespace

// Drives countWithTextMethod and countWithDatabaseMethod directly, not on the event loop, against
// FakeCountingWindow and FakePageSource. It then compares the rows, captions, outcomes and reports
// they leave behind.
class TestEngines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row, so each one starts with a fresh database
    // file.
    void init();
    void edgeCases_data();
    void edgeCases();
    void regressions_data();
    void regressions();
    void twoRunsAppend_data();
    void twoRunsAppend();
    void rowCountIsReadOnce_data();
    void rowCountIsReadOnce();
    void announcesRowsBeforeFetching_data();
    void announcesRowsBeforeFetching();
    void siteOutcomes_data();
    void siteOutcomes();
    void failuresOnlyInOutcomes_data();
    void failuresOnlyInOutcomes();
    void stopEndsAfterTheLastFinishedPage_data();
    void stopEndsAfterTheLastFinishedPage();
    void reportsBesidesPages();
    void letterCaseIsReadPerWord_data();
    void letterCaseIsReadPerWord();
    void noSites_data();
    void noSites();
    void noModeSelected_data();
    void noModeSelected();
    void textMethodShowsPositionOnly();
    void databaseMethodCaptions_data();
    void databaseMethodCaptions();
    void passwordHiddenInProgress_data();
    void passwordHiddenInProgress();
    void databaseStoresEveryOccurrence();
    void manyDistinctWords_data();
    void manyDistinctWords();
    void unusableDatabaseIsReportedOnce_data();
    void unusableDatabaseIsReportedOnce();
    void databaseInUseIsLeftAlone();
    void tableThatCannotBeEmptiedStopsTheRun();
    void tableThatFailsPartWayIsNamed();

private:
    // Counts with one method, then sets the total caption as "Start Counting" would. An empty
    // database path means the file from init.
    CountSummary run(Engine engine, FakeCountingWindow& view, FakePageSource& pages,
                     const QString& database = QString());
    // Adds one data row. Its totals are turned into captions here, so the checks compare caption
    // strings and not bare numbers.
    static void addCase(const char* name, const QStringList& texts, bool perSite, bool ignoreCase,
                        const QStringList& textRows, int textTotal, const QStringList& dbRows,
                        int dbTotal, const QStringList& addresses = {});
    // A single engine column, with one data row for each method.
    static void addEngines();
    // Declares the columns that addCase fills.
    static void addCaseColumns();
    // Runs the case of the current data row through both methods.
    void checkBothEngines();

    // Holds every database file of this test object. The files go away when the directory object
    // is destroyed.
    QTemporaryDir m_dir;
    // The path made by the latest init. run uses it when no other database is given.
    QString m_database;
    // Makes each database and folder name unique, as in db1.mdb, db2.mdb, so no test sees rows
    // left behind by another.
    int m_serial = 0;
};

void TestEngines::init()
{
    // If the temporary directory could not be made, this fails the row before the test body runs.
    QVERIFY(m_dir.isValid());
    m_database = makeWordDatabase(m_dir.path(), QStringLiteral("db%1.mdb").arg(++m_serial));
}

CountSummary TestEngines::run(Engine engine, FakeCountingWindow& view, FakePageSource& pages,
                              const QString& database)
{
    // The request is built from the window's options at call time, so changes a test makes to the
    // window before this point take effect.
    const CountRequest request = view.request();
    // Only the database method takes a file path.
    const CountSummary summary =
        engine == Engine::Text
            ? countWithTextMethod(request, pages, view)
            : countWithDatabaseMethod(request, pages, view,
                                      database.isEmpty() ? m_database : database);
    // As "Start Counting" does: the total becomes the first column's caption.
    if (summary.total)
        view.setTotalCaption(totalCaption(
            engine == Engine::Text ? CountMethod::Text : CountMethod::Database, *summary.total));
    return summary;
}

void TestEngines::addEngines()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("text method") << Engine::Text;
    QTest::newRow("database method") << Engine::Database;
}

void TestEngines::addCase(const char* name, const QStringList& texts, bool perSite, bool ignoreCase,
                          const QStringList& textRows, int textTotal, const QStringList& dbRows,
                          int dbTotal, const QStringList& addresses)
{
    // Values are matched to columns by position, so this chain must follow the order of
    // addCaseColumns. When no addresses are given, they default to site1..siteN, one for each text
    // at the same index.
    QTest::newRow(name) << (addresses.isEmpty() ? siteNames(texts.size()) : addresses) << texts
                        << perSite << ignoreCase << textRows << textCaption(textTotal) << dbRows
                        << databaseCaption(dbTotal);
}

void TestEngines::addCaseColumns()
{
    // The order here is the order the values are streamed in addCase.
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("perSite");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QStringList>("textRows");
    QTest::addColumn<QString>("textCaption");
    QTest::addColumn<QStringList>("dbRows");
    QTest::addColumn<QString>("dbCaption");
}

void TestEngines::edgeCases_data()
{
    addCaseColumns();

    // Rows go from least to most frequent, so "the", which appears twice, comes after the three
    // words that appear once.
    const QStringList cat{"and|1", "cat|1", "hat|1", "the|2"};
    addCase("one page", {"the cat and the hat"}, false, false, cat, 5, cat, 5);
    // With letter case kept, each spelling is its own word, and the capitals sort first.
    const QStringList cases{"THE|1", "The|1", "the|1"};
    addCase("letter case kept", {"The the THE"}, false, false, cases, 3, cases, 3);
    // With letter case ignored, the three spellings merge into one lower-case row of 3.
    addCase("letter case ignored", {"The the THE"}, false, true, {"the|3"}, 3, {"the|3"}, 3);
    // Punctuation inside a word is dropped and the word is kept. "---" leaves no word, so the
    // total is 2.
    const QStringList cleaned{"dont|1", "email|1"};
    addCase("punctuation inside words", {"don't e-mail ---"}, false, false, cleaned, 2, cleaned, 2);
    // Tokens made only of punctuation give no rows. The caption is still set, with a total of 0.
    addCase("punctuation-only tokens", {"... !!! ? -- \"\" (*)"}, false, false, {}, 0, {}, 0);
    addCase("tab separates words", {"a\tb"}, false, false, {"a|1", "b|1"}, 2, {"a|1", "b|1"}, 2);
    addCase("CR LF ends a line", {"a\r\nb"}, false, false, {"a|1", "b|1"}, 2, {"a|1", "b|1"}, 2);
    const QStringList abc{"a|1", "b|1", "c|1"};
    // Runs of blanks and empty lines add no empty words, so the total is 3.
    addCase("blanks and empty lines", {"  a   b \n\n\n c\n"}, false, false, abc, 3, abc, 3);
    addCase("nbsp", {"xnbspy nbsp"}, false, false, {"|1", "x|1"}, 2, {"nbsp|1", "xnbspy|1"}, 2);
    // The database method keeps only the first 255 characters of a word, while the text method
    // keeps all 300. Both count the two occurrences.
    const QString longWord(300, u'w');
    addCase("word of 300 characters", {longWord + u' ' + longWord}, false, false,
            {longWord + QStringLiteral("|2")}, 2, {longWord.left(255) + QStringLiteral("|2")}, 2);
    // Across sites counted together, apple is 1 + 1 = 2. It sorts after pear, which appears once.
    const QStringList summed{"pear|1", "apple|2"};
    addCase("two sites, one count", {"apple pear", "apple"}, false, false, summed, 3, summed, 3);
    // Counted per site, each row is prefixed with its site, and the counts stay apart.
    const QStringList apart{"site1|apple|1", "site1|pear|1", "site2|apple|1"};
    addCase("two sites, counted apart", {"apple pear", "apple"}, true, false, apart, 3, apart, 3);
    // The empty first page gives no row, and the total comes only from site2.
    addCase("empty page, per site", {"", "word"}, true, false, {"site2|word|1"}, 1,
            {"site2|word|1"}, 1);
    addCase("empty pages, one count", {"", ""}, false, false, {}, 0, {}, 0);
    // At equal counts, capitals come before lower case, so "A" and "B" precede "a" and "b", and
    // "Zeta" precedes "alpha" among the words counted twice.
    const QStringList equal{"A|1", "B|1", "a|1", "b|1", "Zeta|2", "alpha|2"};
    addCase("equal counts, capitals first", {"b B a A alpha Zeta alpha Zeta"}, false, false, equal,
            8, equal, 8);
    // Rows are ordered by ascending count: b (1), a (2), z (3).
    const QStringList frequency{"b|1", "a|2", "z|3"};
    addCase("least frequent first", {"z z z a a b"}, false, false, frequency, 6, frequency, 6);
    // Counts compare as numbers: 9 sorts before 10, which string order would reverse.
    const QStringList tens{"b|9", "a|10"};
    addCase("ten after nine", {"a a a a a a a a a a b b b b b b b b b"}, false, false, tens, 19,
            tens, 19);
    // At equal counts, a word that is a prefix of another sorts first.
    const QStringList prefix{"ab|1", "abc|1"};
    addCase("shorter word first among equal counts", {"abc ab"}, false, false, prefix, 2, prefix,
            2);
    // Digits count as words. 42 comes first because it appears once and 2021 twice.
    const QStringList digits{"42|1", "2021|2"};
    addCase("numbers", {"2021 2021 42"}, false, false, digits, 3, digits, 3);
    // Ignoring case also folds non-ASCII capitals, so all three spellings become one row of 3.
    const QStringList naive{QStringLiteral("na\u00EFve|3")};
    addCase("non-ASCII letters, case ignored", {QStringLiteral("Na\u00EFve na\u00EFve NA\u00CFVE")},
            false, true, naive, 3, naive, 3);
    // Curly quotes stay part of the word, while the no-break space between a and b splits them.
    const QStringList marks{"a|1", "b|1", QStringLiteral("\u201Cword\u201D|1")};
    addCase("curly quotes stay, a no-break space separates",
            {QStringLiteral("\u201Cword\u201D a\u00A0b")}, false, false, marks, 3, marks, 3);
    // Every Unicode space separator, each between two words, some doubled or at line ends.
    const QString spaced = QStringLiteral(u"a\u00A0b\u1680c\u2000d\u2001e\u2002f\u2003g\u2004h"
                                          u"\u2005i\u2006j\u2007k\u2008l\u2009m\u200An\u202Fo"
                                          u"\u205Fp\u3000q\u00A0\u00A0r\u3000\nz\u202F");
    // 19 single rows, one for each letter between separators plus the trailing z. Doubled and
    // line-end separators add no empty words.
    QStringList letters;
    for (const char* w : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
                          "p", "q", "r", "z"})
        letters << QString::fromLatin1(w) + QStringLiteral("|1");
    addCase("every Unicode space separator separates words", {spaced}, false, false, letters, 19,
            letters, 19);
    // U+200B is not a separator, so "a", U+200B and "b" stay one word.
    addCase("a zero width space does not separate", {QStringLiteral(u"a\u200Bb")}, false, false,
            {QStringLiteral(u"a\u200Bb|1")}, 1, {QStringLiteral(u"a\u200Bb|1")}, 1);
    // Ordinal order of UTF-16 units puts a surrogate pair before U+FF21; the database orders
    // by code point.
    addCase("characters beyond 16 bits", {QStringLiteral("\U0001F600 \uFF21")}, false, false,
            {QStringLiteral("\U0001F600|1"), QStringLiteral("\uFF21|1")}, 2,
            {QStringLiteral("\uFF21|1"), QStringLiteral("\U0001F600|1")}, 2);
    // Only the text method cuts a page down to its body when counting per site.
    addCase("body tags, per site", {"<body>Hello <b>World</b></body>"}, true, false,
            {"site1|Hello|1", "site1|World|1"}, 2, {"site1|bWorldbbody|1", "site1|bodyHello|1"}, 2);
    // The text method puts the address in the site column as typed. The database method keeps only
    // the part after the last backslash.
    addCase("address as typed, per site", {"word"}, true, false, {"C:\\pages\\a.htm|word|1"}, 1,
            {"a.htm|word|1"}, 1, {"C:\\pages\\a.htm"});
    // Both methods keep the leading and trailing blanks of the address in the site column.
    addCase("address with blanks, per site", {"word"}, true, false, {" example.com |word|1"}, 1,
            {" example.com |word|1"}, 1, {" example.com "});
}

// Every edge case is run through both methods by checkBothEngines.
void TestEngines::edgeCases()
{
    checkBothEngines();
}

// Faults that were fixed, one titled case each.
void TestEngines::regressions_data()
{
    addCaseColumns();
    // A tab separates cells and CR LF separates lines, so "5" is counted twice and sorts after the
    // two words counted once.
    const QStringList cells{"Apple|1", "Pear|1", "5|2"};
    addCase("a tab between table cells glued them into one word", {"Apple\t5\r\nPear\t5"}, false,
            false, cells, 4, cells, 4);
    // A carriage return on its own also separates words.
    addCase("a lone carriage return glued two lines into one word", {"a\rb"}, false, false,
            {"a|1", "b|1"}, 2, {"a|1", "b|1"}, 2);
    // Per site, the text method counts only what lies between the body tags, so only "x". The
    // database method does not cut to the body and keeps the tag letters glued to the text, giving
    // one long word. The total is 1 either way.
    addCase("the body was cut at the wrong place after text that lower-cases longer",
            {QStringLiteral("\u0130\u0130<body>x</body>")}, true, false, {"site1|x|1"}, 1,
            {QStringLiteral("site1|\u0130\u0130bodyxbody|1")}, 1);
}

void TestEngines::regressions()
{
    // Every row here is likewise checked against both methods.
    checkBothEngines();
}

void TestEngines::checkBothEngines()
{
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, texts);
    QFETCH(bool, perSite);
    QFETCH(bool, ignoreCase);
    QFETCH(QStringList, textRows);
    QFETCH(QString, textCaption);
    QFETCH(QStringList, dbRows);
    QFETCH(QString, dbCaption);

    // Each method gets its own window and page source, so the rows and captions of the first run
    // cannot leak into the second.
    for (const Engine engine : {Engine::Text, Engine::Database}) {
        FakeCountingWindow view;
        view.sites = addresses;
        view.perSite = perSite;
        view.combined = !perSite;
        view.ignoreCaseValue = ignoreCase;
        FakePageSource pages;
        // Addresses and texts line up by index. For a custom address list, addCase rows give
        // exactly one text per address.
        for (qsizetype i = 0; i < addresses.size(); ++i)
            pages.texts[addresses[i]] = texts[i];
        // Reports made during the run are read from the sink afterwards. No case here expects any.
        RecordingSink sink;
        run(engine, view, pages);

        const QString name = engineName(engine);
        QVERIFY2(sink.reports.isEmpty(),
                 qPrintable(name + QStringLiteral(": ") + sink.reports.join(u'\n')));
        const QStringList expected = engine == Engine::Text ? textRows : dbRows;
        QVERIFY2(view.rowTexts() == expected,
                 qPrintable(name + QStringLiteral(": rows [") + view.rowTexts().join(u',') +
                            QStringLiteral("], expected [") + expected.join(u',') + u']'));
        // Exactly one caption is expected, because run sets a caption once when the method returns
        // a total.
        const QStringList caption{engine == Engine::Text ? textCaption : dbCaption};
        QVERIFY2(view.captions == caption,
                 qPrintable(name + QStringLiteral(": captions ") + view.captions.join(u',')));
    }
}

void TestEngines::twoRunsAppend_data()
{
    addEngines();
}

// Two runs into the same window: the second run adds its rows after those of the first and clears
// nothing.
void TestEngines::twoRunsAppend()
{
    QFETCH(Engine, engine);
    FakeCountingWindow view;
    view.sites = {"site1"};
    FakePageSource pages;
    pages.texts["site1"] = "one two two";
    run(engine, view, pages);
    pages.texts["site1"] = "three";
    run(engine, view, pages);
    // Rows from both runs remain in order, but the last caption shows only the second run's total,
    // 1, not the sum, 4.
    QCOMPARE(view.rowTexts(), (QStringList{"one|1", "two|2", "three|1"}));
    const QString last = engine == Engine::Text ? textCaption(1) : databaseCaption(1);
    QCOMPARE(view.lastCaption(), last);
}

void TestEngines::rowCountIsReadOnce_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("perSite");
    QTest::newRow("text method, one count") << Engine::Text << false;
    QTest::newRow("text method, per site") << Engine::Text << true;
    QTest::newRow("database method, one count") << Engine::Database << false;
    QTest::newRow("database method, per site") << Engine::Database << true;
}

// After each fetch, afterFetch adds a third site to the window's list. The run reads the list
// once, so it fetches site1 and site2 only and adds one row for each.
void TestEngines::rowCountIsReadOnce()
{
    // Rows added while a run is under way are not visited by it.
    QFETCH(Engine, engine);
    QFETCH(bool, perSite);
    FakeCountingWindow view;
    view.sites = {"site1", "site2"};
    view.perSite = perSite;
    view.combined = !perSite;
    FakePageSource pages;
    pages.texts = {{"site1", "a"}, {"site2", "b"}, {"site3", "c"}};
    pages.afterFetch = [&](const QString&) { view.sites << QStringLiteral("site3"); };
    run(engine, view, pages);
    QCOMPARE(pages.fetched(), (QStringList{"site1", "site2"}));
    QCOMPARE(view.siteReads, 1);
    QCOMPARE(view.rows.size(), 2);
}

void TestEngines::announcesRowsBeforeFetching_data()
{
    rowCountIsReadOnce_data();
}

// Duplicate and blank-led addresses are kept as typed. The whole list is announced first, joined
// with commas, and then each row is fetched in list order, including the repeated site1.
void TestEngines::announcesRowsBeforeFetching()
{
    QFETCH(Engine, engine);
    QFETCH(bool, perSite);
    FakeCountingWindow view;
    view.sites = {"site1", " site2", "site1"};
    view.perSite = perSite;
    view.combined = !perSite;
    FakePageSource pages;
    run(engine, view, pages);
    QCOMPARE(pages.calls, (QStringList{"announce:site1, site2,site1", "fetch:site1", "fetch: site2",
                                       "fetch:site1"}));
}

void TestEngines::siteOutcomes_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("perSite");
    // -1 stands for an outcome that carries no tally.
    QTest::addColumn<QList<qint64>>("tallies"); // the words in each outcome's page tally
    const QList<qint64> none{-1, -1, -1};
    // The text method counting in one count tallies every page: "a b, ---  a" gives 3, the failed
    // page 0, and "c" gives 1.
    QTest::newRow("text method, one count") << Engine::Text << false << QList<qint64>{3, 0, 1};
    // Counting per site, a page without text is not tallied at all.
    QTest::newRow("text method, per site") << Engine::Text << true << QList<qint64>{3, -1, 1};
    QTest::newRow("database method, one count") << Engine::Database << false << none;
    QTest::newRow("database method, per site") << Engine::Database << true << none;
}

void TestEngines::siteOutcomes()
{
    // Every site's outcome in order: what became of its page and how many words it gave, the
    // failure with its reason, reported once at the moment it happened.
    QFETCH(Engine, engine);
    QFETCH(bool, perSite);
    QFETCH(QList<qint64>, tallies);
    FakeCountingWindow view;
    view.sites = {"site1", "gone", "site3"};
    view.perSite = perSite;
    view.combined = !perSite;
    FakePageSource pages;
    pages.texts = {{"site1", "a b, ---  a"}, {"site3", "c"}};
    pages.failures["gone"] = QStringLiteral("Could not load http://gone/: refused");
    RecordingSink sink;
    const CountSummary summary = run(engine, view, pages);

    QCOMPARE(view.startedSites, (QStringList{"1:site1", "2:gone", "3:site3"}));
    QCOMPARE(view.outcomes.size(), 3);
    QList<int> sites;
    QList<qint64> words;
    // No outcome carries the page text, whichever method runs.
    for (const SiteOutcome& outcome : std::as_const(view.outcomes)) {
        sites << outcome.site;
        words << outcome.words;
        QVERIFY(outcome.page.text.isEmpty());
    }
    QCOMPARE(sites, (QList<int>{1, 2, 3}));
    // Both methods give the same word counts per outcome, with 0 for the failed page.
    QCOMPARE(words, (QList<qint64>{3, 0, 1}));
    QCOMPARE(view.outcomes[0].page.outcome, FetchedPage::Outcome::Read);
    QCOMPARE(view.outcomes[1].page.outcome, FetchedPage::Outcome::Failed);
    QCOMPARE(view.outcomes[1].page.error, QStringLiteral("Could not load http://gone/: refused"));
    // The database method never attaches a tally to an outcome.
    QCOMPARE(view.outcomeTallyTotals,
             engine == Engine::Text ? tallies : (QList<qint64>{-1, -1, -1}));
    // The failure is reported exactly once, with the source's own description.
    QCOMPARE(sink.descriptions(), QStringList{"Could not load http://gone/: refused"});
    QVERIFY(sink.reports[0].contains("Sorting.fetchUrl at line 104"));
    QVERIFY(summary.started);
    // The failed site still counts as counted, so all 3 sites are included.
    QCOMPARE(summary.sitesCounted, 3);
    QVERIFY(!summary.stopped);
    // A page that failed is not counted among the other reports.
    QCOMPARE(summary.otherReports, 0);
    // The total is the sum of the outcome words: 3 + 0 + 1 = 4.
    QCOMPARE(summary.total, std::optional<qint64>(4));
}

void TestEngines::failuresOnlyInOutcomes_data()
{
    addEngines();
}

void TestEngines::failuresOnlyInOutcomes()
{
    // A caller that shows the outcomes itself gets no report box for a page, nor for a warning.
    QFETCH(Engine, engine);
    FakeCountingWindow view;
    view.sites = {"gone", "cut"};
    FakePageSource pages;
    pages.failures["gone"] = QStringLiteral("Could not load http://gone/: refused");
    pages.texts["cut"] = QStringLiteral("word");
    pages.warnings["cut"] = QStringLiteral("cut is larger than 1 MiB");
    RecordingSink sink;
    CountRequest request = view.request();
    // With OutcomesOnly, failures and warnings reach the window only through the outcomes, and no
    // report is made.
    request.failures = FailurePolicy::OutcomesOnly;
    const CountSummary summary = engine == Engine::Text
                                     ? countWithTextMethod(request, pages, view)
                                     : countWithDatabaseMethod(request, pages, view, m_database);
    QVERIFY2(sink.reports.isEmpty(), qPrintable(sink.reports.join(u'\n')));
    QCOMPARE(view.outcomes.size(), 2);
    QVERIFY(view.outcomes[0].page.failed());
    // The page read with a warning keeps that warning on its outcome, and its word is still
    // counted.
    QCOMPARE(view.outcomes[1].page.warnings, QStringList{"cut is larger than 1 MiB"});
    QCOMPARE(view.rowTexts(), QStringList{"word|1"});
    QCOMPARE(summary.otherReports, 0);
}

void TestEngines::stopEndsAfterTheLastFinishedPage_data()
{
    rowCountIsReadOnce_data();
}

// afterFetch sets the stop flag only after site2 has been served; after site1 it sets it back to
// false. The stop is asked before each site, so site2 is still counted and site3 is never fetched.
// The total is 1 + 2 = 3.
void TestEngines::stopEndsAfterTheLastFinishedPage()
{
    // Stopped during the second page, the run counts that page and no further one, and shows
    // the rows of what it counted.
    QFETCH(Engine, engine);
    QFETCH(bool, perSite);
    FakeCountingWindow view;
    view.sites = {"site1", "site2", "site3"};
    view.perSite = perSite;
    view.combined = !perSite;
    bool stopNow = false;
    view.stop = [&] { return stopNow; };
    FakePageSource pages;
    pages.texts = {{"site1", "a"}, {"site2", "b b"}, {"site3", "c"}};
    pages.afterFetch = [&](const QString& address) { stopNow = address == u"site2"; };
    RecordingSink sink;
    const CountSummary summary = run(engine, view, pages);
    QVERIFY(sink.reports.isEmpty());
    QCOMPARE(pages.fetched(), (QStringList{"site1", "site2"}));
    QVERIFY(summary.stopped);
    QCOMPARE(summary.sitesCounted, 2);
    const QStringList rows =
        perSite ? QStringList{"site1|a|1", "site2|b|2"} : QStringList{"a|1", "b|2"};
    QCOMPARE(view.rowTexts(), rows);
    QCOMPARE(summary.total, std::optional<qint64>(3));
}

void TestEngines::reportsBesidesPages()
{
    // A body that cannot be cut out of a page is reported, and the summary counts it apart
    // from the page that failed.
    FakeCountingWindow view;
    view.sites = {"broken", "gone"};
    view.perSite = true;
    view.combined = false;
    FakePageSource pages;
    // A closing body tag before the opening one means no body can be cut out of this page.
    pages.texts["broken"] = QStringLiteral("</body> first <body>");
    pages.failures["gone"] = QStringLiteral("Could not load http://gone/: refused");
    RecordingSink sink;
    const CountSummary summary = run(Engine::Text, view, pages);
    // Two reports come in site order: the body report first, then the failed page.
    QCOMPARE(sink.reports.size(), 2);
    QVERIFY(sink.reports[0].contains("Sorting.removeTags "));
    // Only the body report counts as an other report. The page failure is tallied apart.
    QCOMPARE(summary.otherReports, 1);
}

void TestEngines::letterCaseIsReadPerWord_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("rows");
    // Both methods count each page's words before they fetch the next.
    QTest::newRow("text method") << Engine::Text << QStringList{"Word|1", "word|1"};
    QTest::newRow("database method") << Engine::Database << QStringList{"Word|1", "word|1"};
}

void TestEngines::letterCaseIsReadPerWord()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, rows);
    FakeCountingWindow view;
    view.sites = {"site1", "site2"};
    FakePageSource pages;
    pages.texts = {{"site1", "Word"}, {"site2", "Word"}};
    pages.afterFetch = [&](const QString& address) {
        if (address == QStringLiteral("site2"))
            view.ignoreCaseValue = true;
    };
    run(engine, view, pages);
    QCOMPARE(view.rowTexts(), rows);
}

void TestEngines::noSites_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("perSite");
    QTest::addColumn<QStringList>("captions");
    // The text method counting in one count returns no total for an empty list, so no caption is
    // set. Every other combination sets a caption of 0.
    QTest::newRow("text method, one count") << Engine::Text << false << QStringList{};
    QTest::newRow("text method, per site") << Engine::Text << true << QStringList{textCaption(0)};
    QTest::newRow("database method, one count")
        << Engine::Database << false << QStringList{databaseCaption(0)};
    QTest::newRow("database method, per site")
        << Engine::Database << true << QStringList{databaseCaption(0)};
}

// With no sites at all, nothing is reported and no row is added. Only the captions differ between
// methods and layouts.
void TestEngines::noSites()
{
    QFETCH(Engine, engine);
    QFETCH(bool, perSite);
    QFETCH(QStringList, captions);
    FakeCountingWindow view;
    view.perSite = perSite;
    view.combined = !perSite;
    FakePageSource pages;
    RecordingSink sink;
    run(engine, view, pages);
    QVERIFY(sink.reports.isEmpty());
    QVERIFY(view.rows.isEmpty());
    QCOMPARE(view.captions, captions);
}

void TestEngines::noModeSelected_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("text method") << Engine::Text << QStringList{};
    QTest::newRow("database method") << Engine::Database << QStringList{databaseCaption(0)};
}

// With neither layout chosen, nothing is announced or fetched. The database method still sets a
// caption of 0, while the text method sets none.
void TestEngines::noModeSelected()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, captions);
    FakeCountingWindow view;
    view.sites = {"site1"};
    view.combined = false;
    view.perSite = false;
    FakePageSource pages;
    pages.texts["site1"] = "word";
    run(engine, view, pages);
    QVERIFY(pages.calls.isEmpty());
    QVERIFY(view.rows.isEmpty());
    QCOMPARE(view.captions, captions);
}

// The text method reports progress only as a value: every value is above 0 and at most 100, and
// the last is exactly 100. It sets no progress text and never changes the pointer.
void TestEngines::textMethodShowsPositionOnly()
{
    FakeCountingWindow view;
    view.sites = {"site1"};
    FakePageSource pages;
    pages.texts["site1"] = "b a\nb";
    run(Engine::Text, view, pages);
    QVERIFY(view.progressTexts.isEmpty());
    QVERIFY(!view.progressValues.isEmpty());
    for (const double value : std::as_const(view.progressValues))
        QVERIFY2(value > 0 && value <= 100, qPrintable(QString::number(value)));
    QCOMPARE(view.progressValues.last(), 100.0);
    QVERIFY(view.pointerHistory.isEmpty());
}

void TestEngines::databaseMethodCaptions_data()
{
    QTest::addColumn<bool>("perSite");
    QTest::addColumn<QStringList>("texts");
    // Combined, the final captions follow the result rows, one per distinct word a to e, so the
    // last reads 5.
    QTest::newRow("one count") << false
                               << QStringList{"Processing: site1",
                                              "Counting words for site1, please wait... 1.1",
                                              "Counting words for site1, please wait... 2.3",
                                              "Processing: site2",
                                              "Counting words for site2, please wait... 1.1",
                                              "Counting words for site2, please wait... 1.1",
                                              "Sorting words, please wait...",
                                              "Counting words, please wait... 1",
                                              "Counting words, please wait... 5"};
    // Per site, each site is sorted and its result rows are listed before the next site starts: 4
    // rows for site1 and 1 for site2. site2's single piece gives 1.1 twice.
    QTest::newRow("per site") << true
                              << QStringList{"Processing: site1",
                                             "Counting words for site1, please wait... 1.1",
                                             "Counting words for site1, please wait... 2.3",
                                             "Sorting words, please wait...",
                                             "Counting words for site1, please wait... 1",
                                             "Counting words for site1, please wait... 4",
                                             "Processing: site2",
                                             "Counting words for site2, please wait... 1.1",
                                             "Counting words for site2, please wait... 1.1",
                                             "Sorting words, please wait...",
                                             "Counting words for site2, please wait... 1",
                                             "Counting words for site2, please wait... 1"};
}

void TestEngines::databaseMethodCaptions()
{
    // The caption shows the line and piece of the last piece, and the last result row.
    QFETCH(bool, perSite);
    QFETCH(QStringList, texts);
    FakeCountingWindow view;
    view.sites = {"site1", "site2"};
    view.perSite = perSite;
    view.combined = !perSite;
    FakePageSource pages;
    pages.texts = {{"site1", "a b\nc  d"}, {"site2", "e"}};
    run(Engine::Database, view, pages);
    QCOMPARE(view.progressTexts, texts);
    // The database method shows the hourglass and never resets the pointer to the default itself.
    QVERIFY(view.pointerHistory.contains(PointerHourglass));
    QVERIFY(!view.pointerHistory.contains(PointerDefault));
    if (!perSite)
        QCOMPARE(view.progressValues.last(), 5.0 / 6.0 * 100.0);
}

void TestEngines::passwordHiddenInProgress_data()
{
    QTest::addColumn<bool>("perSite");
    QTest::newRow("one count") << false;
    QTest::newRow("per site") << true;
}

// The progress texts end up in screenshots: a typed password shows as ***, while the site
// column keeps the row as typed.
void TestEngines::passwordHiddenInProgress()
{
    QFETCH(bool, perSite);
    // An address with a user and password in it, used here to check the masking of progress texts.
    const QString site = QStringLiteral("user:secret@example.com");
    FakeCountingWindow view;
    view.sites = {site};
    view.perSite = perSite;
    view.combined = !perSite;
    FakePageSource pages;
    pages.texts = {{site, "a b"}};
    run(Engine::Database, view, pages);
    // The progress caption replaces the password with ***, and no progress text contains it at
    // all.
    QVERIFY(view.progressTexts.contains(QStringLiteral("Processing: user:***@example.com")));
    for (const QString& text : std::as_const(view.progressTexts))
        QVERIFY2(!text.contains(QLatin1String("secret")), qPrintable(text));
    // The site column keeps the address exactly as typed.
    QCOMPARE(view.rowTexts().first(),
             perSite ? site + QStringLiteral("|a|1") : QStringLiteral("a|1"));
}

void TestEngines::databaseStoresEveryOccurrence()
{
    // More words than one batch and one statement carry, and a remainder: every occurrence
    // is one row, stored in the table in text order.
    FakeCountingWindow view;
    view.sites = {"site1"};
    QStringList words;
    // The word numbers cycle 0 to 6 over 5000 words. For example, w1 falls on 1, 8, ..., 4999,
    // which is 715 times, as does w0, while w2 to w6 appear 714 times each.
    for (int i = 0; i < 5000; ++i)
        words << QStringLiteral("w%1").arg(i % 7);
    // Two words with quotes and statement characters. They are stored with those characters
    // removed.
    words << QStringLiteral("\"quoted\"") << QStringLiteral("x');DROP");
    FakePageSource pages;
    pages.texts["site1"] = words.join(u' ');
    RecordingSink sink;
    run(Engine::Database, view, pages);
    QVERIFY(sink.reports.isEmpty());
    const QStringList stored = storedWords(m_database);
    // One stored row for every occurrence, including the two extra words: 5002.
    QCOMPARE(stored.size(), 5002);
    QCOMPARE(stored.first(), QStringLiteral("w0"));
    QCOMPARE(stored.mid(5000), (QStringList{"quoted", "xDROP"}));
    // 9 distinct words: w0 to w6 plus the two cleaned words.
    QCOMPARE(view.rowTexts().size(), 9);
    // The most frequent words come last. w0 and w1 tie at 715, and w1 sorts after w0.
    QCOMPARE(view.rowTexts().last(), QStringLiteral("w1|715"));
    QCOMPARE(view.lastCaption(), databaseCaption(5002));
}

void TestEngines::manyDistinctWords_data()
{
    addEngines();
}

void TestEngines::manyDistinctWords()
{
    // Enough distinct words for the sort to run beside the window's thread and for the tally
    // index to grow several times. The page holds them in descending order, every word twice
    // but those whose number divides by 7, once.
    const auto word = [](int n) { return QStringLiteral("w%1").arg(n, 5, 10, QLatin1Char('0')); };
    // Multiples of 7 from 0 to 29995 give 4286 words that appear once. The remaining 25714 appear
    // twice.
    const auto once = [](int n) { return n % 7 == 0; };
    QStringList page;
    // The page lists the words in descending order, so ascending output shows the rows were sorted
    // and not kept in page order.
    for (int n = 29999; n >= 0; --n) {
        page << word(n);
        if (!once(n))
            page << word(n);
    }
    // Expected: every word counted once, ascending, then every word counted twice, ascending.
    QStringList expected;
    for (int n = 0; n < 30000; ++n) {
        if (once(n))
            expected << word(n) + QStringLiteral("|1");
    }
    for (int n = 0; n < 30000; ++n) {
        if (!once(n))
            expected << word(n) + QStringLiteral("|2");
    }
    QFETCH(Engine, engine);
    FakeCountingWindow view;
    view.sites = {"site1"};
    FakePageSource pages;
    pages.texts["site1"] = page.join(u' ');
    RecordingSink sink;
    run(engine, view, pages);
    QVERIFY(sink.reports.isEmpty());
    QCOMPARE(view.rowTexts(), expected);
    // The total is every occurrence: 4286 + 2 × 25714 = 55714.
    const int total = int(page.size());
    QCOMPARE(view.lastCaption(),
             engine == Engine::Text ? textCaption(total) : databaseCaption(total));
}

void TestEngines::unusableDatabaseIsReportedOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing file") << "missing"
                                  << "does not exist";
    QTest::newRow("not a database") << "garbage"
                                    << "file is not a database";
    QTest::newRow("no word table") << "no table"
                                   << "has no table tbWords";
}

void TestEngines::unusableDatabaseIsReportedOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // Each row gets its own folder. The "missing" kind never writes a file there, so the path does
    // not exist.
    const QString folder = m_dir.path() + QStringLiteral("/unusable%1").arg(m_serial);
    QString path = folder + QStringLiteral("/dbData.mdb");
    if (kind == QStringLiteral("garbage")) {
        // 4096 bytes that are not a database file.
        writeFile(path, QByteArray(4096, 'x'));
    } else if (kind == QStringLiteral("no table")) {
        // A real database, but with its word table dropped.
        path = makeWordDatabase(folder, QStringLiteral("dbData.mdb"),
                                {QStringLiteral("DROP TABLE tbWords")});
    }
    FakeCountingWindow view;
    view.sites = {"site1", "site2"};
    FakePageSource pages;
    pages.texts = {{"site1", "a"}, {"site2", "b"}};
    RecordingSink sink;
    run(Engine::Database, view, pages, path);
    // One report, even though two sites are listed, because the run stops before any site.
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY2(sink.descriptions()[0].contains(expected), qPrintable(sink.descriptions()[0]));
    // The report names the path of the database it could not use.
    QVERIFY2(sink.descriptions()[0].contains(path), qPrintable(sink.descriptions()[0]));
    QCOMPARE(sink.lines(), QList<int>{100});
    // Nothing is announced or fetched, and no row or caption appears.
    QVERIFY(pages.calls.isEmpty());
    QVERIFY(view.rows.isEmpty());
    QVERIFY(view.captions.isEmpty());
}

void TestEngines::databaseInUseIsLeftAlone()
{
    // Another program's run holds the database: this run says so and leaves the table as it is.
    {
        // The scope closes this connection before the run opens the file.
        Database db;
        db.open(m_database);
        db.exec(QStringLiteral("INSERT INTO tbWords VALUES ('theirs')"));
    }
    // A lock file beside the database stands for another run holding it. tryLock(0) takes it
    // without waiting.
    QLockFile other(m_database + QStringLiteral(".lock"));
    QVERIFY(other.tryLock(0));
    FakeCountingWindow view;
    view.sites = {"site1"};
    FakePageSource pages;
    pages.texts["site1"] = "mine";
    RecordingSink sink;
    run(Engine::Database, view, pages);
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY2(sink.descriptions()[0].contains("in use by another counting run"),
             qPrintable(sink.descriptions()[0]));
    // The row already in the table stays, and no row of this run is added to the window.
    QCOMPARE(storedWords(m_database), QStringList{"theirs"});
    QVERIFY(view.rows.isEmpty());

    // Once that run is over, the database is free again.
    other.unlock();
    // A second run after unlocking counts normally. The sink still holds only the first report.
    run(Engine::Database, view, pages);
    QCOMPARE(sink.reports.size(), 1);
    QCOMPARE(view.rowTexts(), QStringList{"mine|1"});
    // The run removes its lock file when it ends.
    QVERIFY(!QFile::exists(m_database + QStringLiteral(".lock")));
}

// The trigger makes every delete fail, so the stale row cannot be cleared.
void TestEngines::tableThatCannotBeEmptiedStopsTheRun()
{
    // Words left in the table would be counted as this run's words.
    const QString path = makeWordDatabase(
        m_dir.path() + QStringLiteral("/stuck%1").arg(m_serial), QStringLiteral("dbData.mdb"),
        {QStringLiteral("INSERT INTO tbWords VALUES ('stale')"),
         QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON tbWords "
                        "BEGIN SELECT RAISE(FAIL, 'rows are kept'); END")});
    FakeCountingWindow view;
    view.sites = {"site1"};
    FakePageSource pages;
    pages.texts["site1"] = "fresh";
    RecordingSink sink;
    run(Engine::Database, view, pages, path);
    QCOMPARE(sink.lines(), QList<int>{102});
    // The report carries the trigger's message.
    QVERIFY2(sink.descriptions()[0].contains("rows are kept"), qPrintable(sink.reports[0]));
    // Neither rows nor fetches appear, so the table is emptied before any page is fetched.
    QVERIFY(view.rows.isEmpty());
    QVERIFY(pages.calls.isEmpty());
}

void TestEngines::tableThatFailsPartWayIsNamed()
{
    // A store that fails part-way (a full disk): nothing after it is stored, the count's rows
    // are not committed, and the summary says why the table is incomplete, reported once.
    const QString path = makeWordDatabase(
        m_dir.path() + QStringLiteral("/full%1").arg(m_serial), QStringLiteral("dbData.mdb"),
        {QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON tbWords WHEN NEW.Word = 'overflow' "
                        "BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END")});
    FakeCountingWindow view;
    view.sites = {"site1"};
    FakePageSource pages;
    // 10000 words are inserted before the failing word, and 10000 after it.
    pages.texts["site1"] = QStringLiteral("a ").repeated(10000) + QStringLiteral("overflow ") +
                           QStringLiteral("b ").repeated(10000);
    RecordingSink sink;
    const CountSummary summary = run(Engine::Database, view, pages, path);
    // The run did start. tableFailure names the database error, which is reported once.
    QVERIFY(summary.started);
    QVERIFY2(summary.tableFailure.contains("database or disk is full"),
             qPrintable(summary.tableFailure));
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(!sink.lines().contains(124)); // no commit of a failed count
    // Nothing remains stored, not even the 10000 words inserted before the failing one.
    QCOMPARE(storedWords(path), QStringList());
}

TV_TEST_MAIN(TestEngines, QCoreApplication)
#include "test_engines.moc"
