// The one-step undo of a removal or clear: what it puts back, when it refuses because the list
// changed since, and when it says an undo is there.
#include "app/removalundo.h"
#include "results/resultsmodel.h"
#include "sites/sitelistmodel.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace tv;

namespace {

// Flattens the results model into one "word|count" string per row, reading rows 1 through rows()
// and columns 1 and 2. One QCOMPARE then checks both cells and the row order, and an empty model
// gives an empty list.
QStringList cells(const ResultsModel& results)
{
    QStringList out;
    for (int r = 1; r <= results.rows(); ++r)
        out << results.cell(r, 1) + u'|' + results.cell(r, 2);
    return out;
}

// Builds a two-column results list captioned "Results" and "Count" and appends each word with its
// 1-based position as its count, so {"a", "b"} gives "a|1" and "b|2". The counts tell equal words
// apart after a put-back.
void fill(ResultsModel& results, const QStringList& words)
{
    results.addColumn(QStringLiteral("Results"), 1500);
    results.addColumn(QStringLiteral("Count"), 1500);
    int count = 0;
    for (const QString& word : words)
        results.append(word, QString::number(++count));
    // The appended rows are flushed before any test reads the list or builds a RemovalUndo over
    // it.
    results.flushAppends();
}

} // namespace

// Tests for RemovalUndo, which keeps the last site-list change, result-row removal or results
// clear so it can be undone. It reports whether an undo is there through available() and
// availableChanged.
class TestRemovalUndo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sitesPutBack_data();
    void sitesPutBack();
    void removalThatChangesNothingKeepsNothing();
    void resultRowsPutBackInPlace_data();
    void resultRowsPutBackInPlace();
    void clearedResultsPutBack();
    void refusedAfterTheListChanged_data();
    void refusedAfterTheListChanged();
    void onlyTheLastStepIsKept();
    void forgetDropsTheStep();
};

// Removed row numbers are 1-based, as removeAtRows takes them. The cases cover a single row, rows
// that are not next to each other, rows equal to their neighbours, and every row including an
// empty-string one.
void TestRemovalUndo::sitesPutBack_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QList<int>>("removed");

    QTest::newRow("one row") << QStringList{"a", "b", "c"} << QList<int>{2};
    QTest::newRow("scattered rows") << QStringList{"a", "b", "c", "d", "e"} << QList<int>{1, 3, 5};
    QTest::newRow("equal rows") << QStringList{"a", "a", "a"} << QList<int>{2};
    QTest::newRow("every row") << QStringList{"a", "", "b"} << QList<int>{1, 2, 3};
}

// The spy checks that availableChanged fires once with true after the removal and that its last
// value is false after the undo. A second undo must leave the restored list as it is.
void TestRemovalUndo::sitesPutBack()
{
    QFETCH(QStringList, before);
    QFETCH(QList<int>, removed);
    SiteListModel sites;
    ResultsModel results;
    sites.append(before);
    RemovalUndo undo(sites, results);
    QSignalSpy available(&undo, &RemovalUndo::availableChanged);

    // The removal is handed to changeSites as a callable rather than made directly, which is what
    // makes it undoable; for example, five rows less rows 1, 3 and 5 leave two.
    undo.changeSites([&] { sites.removeAtRows(removed); });
    QCOMPARE(sites.count(), before.size() - removed.size());
    QVERIFY(undo.available());
    QCOMPARE(available.size(), 1);
    QCOMPARE(available.last().value(0).toBool(), true);

    undo.undo();
    QCOMPARE(sites.rows(), before);
    QVERIFY(!undo.available());
    QCOMPARE(available.last().value(0).toBool(), false);

    // One undo only: a second one changes nothing.
    undo.undo();
    QCOMPARE(sites.rows(), before);
}

// Three calls that change nothing: an empty callable, a clear of an empty results list, and a
// removal of no rows. None may make an undo available or emit availableChanged, so the spy stays
// empty.
void TestRemovalUndo::removalThatChangesNothingKeepsNothing()
{
    SiteListModel sites;
    ResultsModel results;
    sites.append(QStringList{"a", "b"});
    RemovalUndo undo(sites, results);
    QSignalSpy available(&undo, &RemovalUndo::availableChanged);

    undo.changeSites([] {});
    undo.clearResults(); // an empty results list
    undo.removeResultRows({});

    QVERIFY(!undo.available());
    QVERIFY(available.isEmpty());
}

// Rows are 1-based over the four-row list a|1 to d|4, and "left" is what stays. Giving {4, 1} out
// of order must still remove rows 4 and 1, leaving b|2 and c|3.
void TestRemovalUndo::resultRowsPutBackInPlace_data()
{
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("one row") << QList<int>{2} << QStringList{"a|1", "c|3", "d|4"};
    QTest::newRow("rows given out of order") << QList<int>{4, 1} << QStringList{"b|2", "c|3"};
    QTest::newRow("neighbours") << QList<int>{2, 3} << QStringList{"a|1", "d|4"};
    QTest::newRow("every row") << QList<int>{1, 2, 3, 4} << QStringList{};
}

// After the undo the list must equal its earlier snapshot cell for cell, so each removed row
// returns to its old position, not to the end.
void TestRemovalUndo::resultRowsPutBackInPlace()
{
    QFETCH(QList<int>, removed);
    QFETCH(QStringList, left);
    SiteListModel sites;
    ResultsModel results;
    fill(results, {"a", "b", "c", "d"});
    const QStringList before = cells(results);
    RemovalUndo undo(sites, results);

    undo.removeResultRows(removed);
    QCOMPARE(cells(results), left);
    QVERIFY(undo.available());

    undo.undo();
    QCOMPARE(cells(results), before);
    QVERIFY(!undo.available());
}

// Clearing empties the rows but keeps both columns; the undo brings back the three rows with their
// counts in their old order.
void TestRemovalUndo::clearedResultsPutBack()
{
    SiteListModel sites;
    ResultsModel results;
    fill(results, {"the", "a", "of"});
    const QStringList before = cells(results);
    RemovalUndo undo(sites, results);

    undo.clearResults();
    QCOMPARE(results.rows(), 0);
    QCOMPARE(results.columns(), 2); // the columns stay
    undo.undo();
    QCOMPARE(cells(results), before);
}

// Each case pairs a kept removal ("sites", "resultRow" or "clearResults") with a later change to a
// list made outside RemovalUndo; the undo must then be refused.
void TestRemovalUndo::refusedAfterTheListChanged_data()
{
    QTest::addColumn<QString>("removal");
    QTest::addColumn<QString>("change");

    QTest::newRow("site removed, then a site added") << "sites"
                                                     << "addSite";
    QTest::newRow("site removed, then another removed") << "sites"
                                                        << "removeSite";
    QTest::newRow("result removed, then a row counted") << "resultRow"
                                                        << "addResult";
    QTest::newRow("results cleared, then a row counted") << "clearResults"
                                                         << "addResult";
    QTest::newRow("result removed, then the layout rebuilt") << "resultRow"
                                                             << "rebuild";
}

// Whatever was made since the removal stays: the undo then changes nothing.
void TestRemovalUndo::refusedAfterTheListChanged()
{
    QFETCH(QString, removal);
    QFETCH(QString, change);
    SiteListModel sites;
    ResultsModel results;
    sites.append(QStringList{"a", "b", "c"});
    fill(results, {"x", "y"});
    RemovalUndo undo(sites, results);

    // Records the removal: site row 1 through changeSites, result row 1 through removeResultRows,
    // or a clear of the results.
    if (removal == u"sites")
        undo.changeSites([&] { sites.removeAt(1); });
    else if (removal == u"resultRow")
        undo.removeResultRows({1});
    else
        undo.clearResults();

    // The later change goes straight to the model, not through the undo object; "rebuild" switches
    // the results to the Combined layout.
    if (change == u"addSite") {
        sites.append(QStringLiteral("new"));
    } else if (change == u"removeSite") {
        sites.removeAt(1);
    } else if (change == u"addResult") {
        results.append(QStringLiteral("new"), QStringLiteral("9"));
        results.flushAppends();
    } else {
        results.rebuild(ResultsLayout::Combined);
    }
    // Snapshots are taken after the change. A refused undo must leave both lists equal to them,
    // and available() must still be false afterwards.
    const QStringList sitesNow = sites.rows();
    const QStringList resultsNow = cells(results);

    undo.undo();
    QCOMPARE(sites.rows(), sitesNow);
    QCOMPARE(cells(results), resultsNow);
    QVERIFY(!undo.available());
}

// A new removal replaces the one kept before it, in either list.
void TestRemovalUndo::onlyTheLastStepIsKept()
{
    // The removal of site row 2 is recorded first, then result row 2 is removed. The undo puts
    // back only "y|2", so the site list stays at {"a"}.
    SiteListModel sites;
    ResultsModel results;
    sites.append(QStringList{"a", "b"});
    fill(results, {"x", "y"});
    RemovalUndo undo(sites, results);

    undo.changeSites([&] { sites.removeAt(2); });
    undo.removeResultRows({2});
    undo.undo();

    QCOMPARE(cells(results), (QStringList{"x|1", "y|2"}));
    QCOMPARE(sites.rows(), QStringList{"a"});
}

void TestRemovalUndo::forgetDropsTheStep()
{
    // forget drops the recorded clear and emits availableChanged with false. The following undo
    // then leaves the cleared site list empty.
    SiteListModel sites;
    ResultsModel results;
    sites.append(QStringList{"a", "b"});
    RemovalUndo undo(sites, results);
    QSignalSpy available(&undo, &RemovalUndo::availableChanged);

    undo.changeSites([&] { sites.clear(); });
    undo.forget();
    QVERIFY(!undo.available());
    QCOMPARE(available.last().value(0).toBool(), false);
    undo.undo();
    QCOMPARE(sites.count(), 0);
}

TV_TEST_MAIN(TestRemovalUndo, QCoreApplication)
#include "test_removalundo.moc"
