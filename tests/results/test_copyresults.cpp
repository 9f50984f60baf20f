// The clipboard's retry rules: a clipboard another program holds is tried again, up to a bound.
#include "results/copyresults.h"
#include "support/recorders.h"
#include "support/testenv.h"

#include <QCoreApplication>

using namespace tv;
using namespace tv::test;

class TestCopyResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void retries_data();
    void retries();
};

void TestCopyResults::retries_data()
{
    QTest::addColumn<int>("refusals"); // attempts the clipboard refuses before it accepts
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("placed");

    // Clearing and setting each try up to 1000 times, and they draw on the same count of refusals.
    // With 999 refusals the clear succeeds at its 1000th attempt and the set at once, 1001
    // attempts in all; with 1000 the clear gives up and the set still works first time.
    QTest::newRow("free at once") << 0 << 2 << true;
    QTest::newRow("busy for 999 attempts: cleared at the last try") << 999 << 1001 << true;
    QTest::newRow("clearing gives up after 1000, setting works") << 1000 << 1001 << true;
    // With 1999 refusals the clear spends 1000 and the set 999, so the set succeeds at its 1000th
    // attempt, 2000 attempts in all.
    QTest::newRow("setting succeeds at its 1000th attempt") << 1999 << 2000 << true;
    QTest::newRow("busy throughout: 1000 attempts each") << 2000 << 2000 << false;
}

void TestCopyResults::retries()
{
    QFETCH(int, refusals);
    QFETCH(int, attempts);
    QFETCH(bool, placed);

    RecordingDesktop desktop;
    desktop.clipboard = QStringLiteral("old");
    desktop.clipboardFailures = refusals;
    clearClipboardRetrying(desktop);
    // Only the set's result is checked; a clear that gave up does not stop the set from trying.
    QCOMPARE(setClipboardTextRetrying(desktop, QStringLiteral("new")), placed);
    QCOMPARE(desktop.clipboardAttempts, attempts);
    // When every attempt is refused the clipboard keeps "old", since the clear never got through
    // either.
    QCOMPARE(desktop.clipboard, placed ? QStringLiteral("new") : QStringLiteral("old"));
}

TV_TEST_MAIN(TestCopyResults, QCoreApplication)
#include "test_copyresults.moc"
