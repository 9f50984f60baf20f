// The two site-list filters: the match rule and the order of what remains.
#include "platform/failure.h"
#include "platform/yield.h"
#include "sites/filtersites.h"
#include "sites/sitelistmodel.h"
#include "support/sitelistcases.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

using namespace tv;
using namespace Qt::Literals::StringLiterals;

class TestFilterSites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filter_data();
    void filter();
    void removeAtRows_data();
    void removeAtRows();
};

// Runs once before every test of the class, so the zero interval holds throughout.
void TestFilterSites::initTestCase()
{
    // Every yield handles events, so timers set by a test fire in the middle of a filter.
    setYieldInterval(std::chrono::milliseconds(0));
}

void TestFilterSites::filter_data()
{
    // The rows come from a case table shared with other tests: the rows, the text, which filter to
    // use, and the rows that must remain.
    test::addFilterRows();
}

void TestFilterSites::filter()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    QFETCH(bool, containing);
    QFETCH(QStringList, remaining);

    // The procedure on its own.
    SiteListModel direct;
    direct.append(rows);
    // containing picks the filter that drops rows holding the text; otherwise the one that drops
    // rows lacking it runs.
    if (containing)
        removeRowsContaining(direct, text);
    else
        removeRowsNotContaining(direct, text);
    QCOMPARE(direct.rows(), remaining);
}

// doomed holds row numbers counted from 1, strictly ascending. Any bad number (0, past the end,
// out of order or repeated) makes removeAtRows throw Failure and leave the list untouched, so the
// whole set is checked before any row goes.
void TestFilterSites::removeAtRows_data()
{
    QTest::addColumn<QList<int>>("doomed");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("fails");

    const QStringList five{"r1", "r2", "r3", "r4", "r5"};
    QTest::newRow("none") << QList<int>{} << five << false;
    // Rows 2 to 4 go, leaving the first and the last.
    QTest::newRow("a run") << QList<int>{2, 3, 4} << QStringList{"r1", "r5"} << false;
    QTest::newRow("first and last") << QList<int>{1, 5} << QStringList{"r2", "r3", "r4"} << false;
    QTest::newRow("all") << QList<int>{1, 2, 3, 4, 5} << QStringList{} << false;
    QTest::newRow("past the end: nothing goes") << QList<int>{2, 6} << five << true;
    QTest::newRow("row 0: nothing goes") << QList<int>{0, 2} << five << true;
    QTest::newRow("not ascending: nothing goes") << QList<int>{3, 2} << five << true;
    QTest::newRow("twice the same: nothing goes") << QList<int>{2, 2} << five << true;
}

void TestFilterSites::removeAtRows()
{
    QFETCH(QList<int>, doomed);
    QFETCH(QStringList, remaining);
    QFETCH(bool, fails);
    SiteListModel list;
    list.append(QStringList{"r1", "r2", "r3", "r4", "r5"});

    // Records whether a throw came, so the table decides whether one was due.
    bool failed = false;
    try {
        list.removeAtRows(doomed);
    } catch (const Failure&) {
        failed = true;
    }

    QCOMPARE(failed, fails);
    QCOMPARE(list.rows(), remaining);
    // The count is checked apart from the rows, so the model's row count must agree with its
    // contents.
    QCOMPARE(list.rowCount(), remaining.size());
}

TV_TEST_MAIN(TestFilterSites, QCoreApplication)
#include "test_filtersites.moc"
