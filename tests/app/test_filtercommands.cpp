// The two site-list filter commands: the question, the hourglass while they work, the refusal
// while busy, and the report of a failure under a running filter.
#include "app/sitelistcommands.h"
#include "platform/failure.h"
#include "platform/yield.h"
#include "sites/sitelistmodel.h"
#include "support/recorders.h"
#include "support/sitelistcases.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

using namespace tv;

class TestFilterCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filter_data();
    void filter();
    void commandCancelled_data();
    void commandCancelled();
    void commandRefusedWhileBusy_data();
    void commandRefusedWhileBusy();
    void busyWhileWorking_data();
    void busyWhileWorking();
    void rowVanishesDuringFilter();
};

void TestFilterCommands::initTestCase()
{
    // Every yield handles events, so timers set by a test fire in the middle of a filter.
    setYieldInterval(std::chrono::milliseconds(0));
}

void TestFilterCommands::filter_data()
{
    // The rows give the columns fetched below: the starting rows, the answer text, which command
    // to run and the rows that should remain.
    test::addFilterRows();
}

// The command: asks, shows the hourglass, filters, shows the arrow.
void TestFilterCommands::filter()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    QFETCH(bool, containing);
    QFETCH(QStringList, remaining);
    test::RecordingSink sink;
    test::ScriptedDialogs dialogs;
    // One queued answer, which is the filter text the question returns.
    dialogs.inputs << text;
    test::RecordingPointer pointer;
    SiteListModel list;
    list.append(rows);
    if (containing)
        removeSitesContaining(list, dialogs, pointer);
    else
        removeSitesNotContaining(list, dialogs, pointer);
    QCOMPARE(list.rows(), remaining);
    QCOMPARE(dialogs.prompts, QStringList{containing ? "Remove entries containing: "
                                                     : "Remove entries not containing: "});
    // There must be exactly two pointer changes, the hourglass before the walk and the arrow after
    // it; any extra set fails the comparison.
    QCOMPARE(pointer.history, (QList<int>{PointerHourglass, PointerArrow}));
    QVERIFY(sink.reports.isEmpty());
}

void TestFilterCommands::commandCancelled_data()
{
    QTest::addColumn<bool>("containing");
    QTest::newRow("Remove Entries Containing X") << true;
    QTest::newRow("Remove Entries Not Containing X") << false;
}

// A null answer counts as a cancel: the list stays as it was, including its empty entry, one
// question is asked and the pointer is never touched.
void TestFilterCommands::commandCancelled()
{
    QFETCH(bool, containing);
    const QStringList rows{"a.com", "", "b.org"};
    test::ScriptedDialogs dialogs;
    dialogs.inputs << QString();
    test::RecordingPointer pointer;
    SiteListModel list;
    list.append(rows);

    if (containing)
        removeSitesContaining(list, dialogs, pointer);
    else
        removeSitesNotContaining(list, dialogs, pointer);

    QCOMPARE(list.rows(), rows);
    QCOMPARE(dialogs.prompts.size(), 1);
    QVERIFY(pointer.history.isEmpty());
}

void TestFilterCommands::commandRefusedWhileBusy_data()
{
    commandCancelled_data();
}

void TestFilterCommands::commandRefusedWhileBusy()
{
    QFETCH(bool, containing);
    const QStringList rows{"a.com", "b.org"};
    test::ScriptedDialogs dialogs;
    dialogs.inputs << QStringLiteral("a");
    // The pointer starts as an hourglass, as if another command were running, so the command must
    // check the mode before it asks anything.
    test::RecordingPointer pointer(PointerHourglass);
    SiteListModel list;
    list.append(rows);

    if (containing)
        removeSitesContaining(list, dialogs, pointer);
    else
        removeSitesNotContaining(list, dialogs, pointer);

    QCOMPARE(list.rows(), rows);
    // No question is asked, the mode stays an hourglass and nothing is added to the history.
    QVERIFY(dialogs.prompts.isEmpty());
    QCOMPARE(pointer.mode, int(PointerHourglass));
    QVERIFY(pointer.history.isEmpty());
}

void TestFilterCommands::busyWhileWorking_data()
{
    commandCancelled_data();
}

// While a filter walks the list, the window handles events; the commands that must not touch
// the list then find the hourglass and do nothing.
void TestFilterCommands::busyWhileWorking()
{
    QFETCH(bool, containing);
    QStringList kept;
    // kept is the expected result for both commands: removing the rows containing "drop" and
    // removing the rows not containing "keep" must leave the same rows.
    const QStringList rows = test::patternRows(50, 5, &kept);
    test::RecordingSink sink;
    test::ScriptedDialogs dialogs;
    dialogs.inputs << (containing ? QStringLiteral("drop") : QStringLiteral("keep"));
    // The second answer is queued for the nested removeSitesContaining call; the single prompt
    // checked below shows it is never asked.
    dialogs.inputs << QStringLiteral("keep");
    test::RecordingPointer pointer;
    SiteListModel list;
    list.append(rows);
    // The mode is recorded at every row removal and every reset, which shows the hourglass is up
    // whenever the list changes.
    QList<int> modesAtRemoval;
    connect(&list, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [&] { modesAtRemoval << pointer.mode; });
    connect(&list, &QAbstractItemModel::modelAboutToBeReset, this,
            [&] { modesAtRemoval << pointer.mode; });
    bool interrupted = false;
    // With a yield interval of zero, this zero-delay timer fires at the filter's first yield.
    // Every command that changes the list then runs in the middle of the filter, and each must
    // find the hourglass and do nothing.
    QTimer::singleShot(0, this, [&] {
        interrupted = true;
        clearSiteList(list, pointer);
        removeSelectedSite(list, 2, pointer);
        removeSitesContaining(list, dialogs, pointer);
        removeSitesNotContaining(list, dialogs, pointer);
    });

    if (containing)
        removeSitesContaining(list, dialogs, pointer);
    else
        removeSitesNotContaining(list, dialogs, pointer);

    // No event loop runs after the command returns, so interrupted being true means the timer
    // fired during the filter.
    QVERIFY(interrupted);
    QCOMPARE(list.rows(), kept);
    QVERIFY(!modesAtRemoval.isEmpty());
    for (const int mode : modesAtRemoval)
        QCOMPARE(mode, int(PointerHourglass));
    // The nested calls add nothing to the history, because each refuses before it touches the
    // pointer.
    QCOMPARE(pointer.history, (QList<int>{PointerHourglass, PointerArrow}));
    QCOMPARE(dialogs.prompts.size(), 1);
    QVERIFY(sink.reports.isEmpty());
}

// Something outside the filters empties the list under a running filter: the command reports
// the failure on the line that called the filter and still sets the pointer back.
void TestFilterCommands::rowVanishesDuringFilter()
{
    test::RecordingSink sink;
    test::ScriptedDialogs dialogs;
    dialogs.inputs << QStringLiteral("a");
    test::RecordingPointer pointer;
    SiteListModel list;
    list.append(QStringList{"a.com", "b.com", "a.org", "c.net"});
    // The list is cleared at the filter's first yield, so the next index the filter uses is out of
    // range.
    QTimer::singleShot(0, this, [&] { list.clear(); });

    removeSitesContaining(list, dialogs, pointer);

    QCOMPARE(sink.lines(), QList<int>{106});
    QCOMPARE(sink.descriptions(), QStringList{"Index out of bounds"});
    QVERIFY(sink.reports.value(0).contains(QStringLiteral("Form1.PushButton17_Click ")));
    QCOMPARE(pointer.history, (QList<int>{PointerHourglass, PointerArrow}));
    QCOMPARE(list.count(), 0);
}

TV_TEST_MAIN(TestFilterCommands, QCoreApplication)
#include "test_filtercommands.moc"
