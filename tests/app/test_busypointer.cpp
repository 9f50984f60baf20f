// The window's pointer as a part of its own: the hourglass outlasts the hand and arrow rules,
// the hand cursor comes from a .cur file or not at all, and HourglassWhile gives back the pointer
// it replaced.
#include "app/busypointer.h"
#include "platform/failure.h"
#include "support/testenv.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace tv;

class TestBusyPointer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Four rows: the hand and arrow rules switch between PointerDefault and PointerCustom, while a
    // window that starts in PointerHourglass must keep it and Qt::WaitCursor under either rule.
    void rules_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("hand");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("shape");

        // The hand row still expects Qt::ArrowCursor although the mode becomes PointerCustom,
        // because this test loads no .cur file.
        QTest::newRow("hand over a button")
            << int(PointerDefault) << true << int(PointerCustom) << int(Qt::ArrowCursor);
        QTest::newRow("arrow over a list")
            << int(PointerCustom) << false << int(PointerDefault) << int(Qt::ArrowCursor);
        QTest::newRow("hourglass stays over a button")
            << int(PointerHourglass) << true << int(PointerHourglass) << int(Qt::WaitCursor);
        QTest::newRow("hourglass stays over a list")
            << int(PointerHourglass) << false << int(PointerHourglass) << int(Qt::WaitCursor);
    }
    void rules()
    {
        QFETCH(int, before);
        QFETCH(bool, hand);
        QFETCH(int, after);
        QFETCH(int, shape);
        QWidget window;
        BusyPointer pointer(window);
        // The starting mode is set directly rather than through a rule, so the hourglass rows
        // begin busy.
        pointer.setPointerMode(before);

        if (hand)
            pointer.handRule();
        else
            pointer.arrowRule();

        QCOMPARE(pointer.pointerMode(), after);
        // busy() must agree with the mode, and is true only when the rule left PointerHourglass in
        // place.
        QCOMPARE(pointer.busy(), after == PointerHourglass);
        // Without a hand cursor of its own the window keeps its usual pointer for the hand.
        QCOMPARE(int(window.cursor().shape()), shape);
    }

    // Three inputs that are not a cursor: no file at all, a four-byte file and a 64-byte file.
    void handCursorRefusesWhatIsNoCursor_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("too short") << QByteArray("\0\0\2\0", 4);
        QTest::newRow("an icon, not a cursor") << QByteArray(64, '\1');
    }
    void handCursorRefusesWhatIsNoCursor()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("HAND-M.CUR"));
        // The empty row writes nothing, so the path names a file that does not exist in the fresh
        // temporary folder.
        if (!bytes.isEmpty())
            test::writeFile(path, bytes);
        QWidget window;
        BusyPointer pointer(window);

        // A refused file must throw Failure and leave no custom cursor behind, so switching to
        // PointerCustom afterwards falls back to the arrow.
        QVERIFY_THROWS_EXCEPTION(Failure, pointer.loadHandCursor(path));
        QVERIFY(!pointer.hasCustomCursor());
        pointer.setPointerMode(PointerCustom);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }

    // The "already busy" row checks that a nested hourglass gives back the hourglass rather than
    // dropping to the default pointer.
    void hourglassWhileGivesBackThePointer_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("default") << int(PointerDefault);
        QTest::newRow("hand") << int(PointerCustom);
        QTest::newRow("already busy") << int(PointerHourglass);
    }
    void hourglassWhileGivesBackThePointer()
    {
        QFETCH(int, before);
        QWidget window;
        BusyPointer pointer(window);
        pointer.setPointerMode(before);
        {
            // The guard sets the hourglass when it is built, and the mode it replaced comes back
            // when the block ends.
            const HourglassWhile busy(pointer);
            QCOMPARE(pointer.pointerMode(), int(PointerHourglass));
            QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
        }
        QCOMPARE(pointer.pointerMode(), before);
    }
};

// QApplication rather than QCoreApplication, since the tests build QWidget windows.
TV_TEST_MAIN(TestBusyPointer, QApplication)
#include "test_busypointer.moc"
