// The window's commands on the results list: "Save Results As Text File" with its dialogs and
// busy mark, and "Copy Results To Clipboard" with its text and confirmation.
#include "app/resultscommands.h"
#include "platform/yield.h"
#include "results/copyresults.h"
#include "results/resultsfixture.h"
#include "results/resultsmodel.h"
#include "support/recorders.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tv;
using namespace tv::test;

namespace {

// The message shown after each clipboard copy, with the two carriage returns exactly as written.
// Tests compare it whole, so any change to the wording must be matched here.
const QString kConfirmation =
    QStringLiteral("Results have been copied to the clipboard.\r\rClick a text area where you "
                   "normally type and press Ctrl+V to paste the clipboard.");

// Lists the file names in a folder sorted by name, hidden files included and "." and ".." left
// out, so a test can see that no extra file was left behind.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Tests for the save-as-text and copy-to-clipboard commands. They run against scripted dialogs, a
// recording pointer and desktop, and a recording sink for failure reports.
class TestResultsCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveAsText_data();
    void saveAsText();
    void clipboardText_data();
    void clipboardText();
    void emptyListLeavesClipboard();
    void confirmationEveryTime();
    void listClearedWhileCopying();
};

// An empty "chosen" makes the save dialog return no path, which stands for Cancel. "answers"
// scripts the replies to the overwrite question, and "asked" and "written" are the expected
// outcomes.
void TestResultsCommands::saveAsText_data()
{
    QTest::addColumn<QString>("chosen");        // "" cancels, else a name in the folder
    QTest::addColumn<QByteArray>("oldContent"); // "" for no file there before
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");

    QTest::newRow("cancelled") << QString() << QByteArray() << QList<bool>{} << false << false;
    QTest::newRow("new name: no question")
        << "new.txt" << QByteArray() << QList<bool>{} << false << true;
    QTest::newRow("existing file, overwrite declined")
        << "old.txt" << QByteArray("keep me\r\n") << QList<bool>{false} << true << false;
    QTest::newRow("existing file, overwrite accepted")
        << "old.txt" << QByteArray("replace me\r\n") << QList<bool>{true} << true << true;
}

void TestResultsCommands::saveAsText()
{
    QFETCH(QString, chosen);
    QFETCH(QByteArray, oldContent);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, written);

    // An old file is written only when oldContent is non-empty, so the overwrite question can only
    // come up for a file that already exists.
    QTemporaryDir folder;
    const QString path = chosen.isEmpty() ? QString() : folder.filePath(chosen);
    if (!oldContent.isEmpty())
        writeFile(path, oldContent);
    const QStringList before = entries(folder.path());

    ResultsModel list;
    fillList(list, {"Results", "Count"}, {{"x", "the", "12"}});
    ScriptedDialogs dialogs;
    // The scripted dialogs return this path from the save dialog, then the queued answers to each
    // yes/no question in order.
    dialogs.saveResults << path;
    for (bool answer : answers)
        dialogs.answers << answer;
    RecordingPointer pointer;
    RecordingProgress progress;
    QList<int> modesWhileWriting;
    // Each progress event records the pointer mode at that moment, to show the whole write runs
    // under the hourglass.
    progress.onEvent = [&] { modesWhileWriting << pointer.pointerMode(); };
    // The sink is checked afterwards to be empty, meaning no failure was reported during the
    // command.
    RecordingSink sink;

    saveResultsAsText(list, dialogs, pointer, &progress);

    QVERIFY(sink.reports.isEmpty());
    // The dialog title and the filter string, with "|" between each description and pattern and a
    // trailing "|", are compared exactly.
    QCOMPARE(dialogs.dialogTitles, QStringList{"Save List"});
    QCOMPARE(dialogs.dialogFilters, QStringList{"Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"});
    QCOMPARE(dialogs.questions,
             asked ? QStringList{"Are you sure you wish to overwrite " + path + " ?"}
                   : QStringList{});
    QVERIFY(dialogs.unexpected.isEmpty());
    QVERIFY(dialogs.informations.isEmpty()); // no message follows a save
    if (written) {
        // Each cell is padded to its caption's width and followed by a TAB, and each line ends in
        // CRLF. "Results" is 7 wide, so "the" gets four spaces, and "Count" is 5 wide, so "12"
        // gets three.
        QCOMPARE(readFile(path), QByteArray("Results\tCount\t\r\nthe    \t12   \t\r\n"));
        // The pointer goes to the hourglass once and back to default once. When nothing is
        // written, neither a pointer change nor a progress event may occur.
        QCOMPARE(pointer.history, (QList<int>{PointerHourglass, PointerDefault}));
        QVERIFY(!modesWhileWriting.isEmpty());
        QVERIFY(std::all_of(modesWhileWriting.cbegin(), modesWhileWriting.cend(),
                            [](int mode) { return mode == PointerHourglass; }));
        // Only the chosen file remains in the folder after a write, so nothing else was created
        // beside it.
        QCOMPARE(entries(folder.path()), QStringList{QFileInfo(path).fileName()});
    } else {
        QCOMPARE(entries(folder.path()), before);
        if (!oldContent.isEmpty())
            QCOMPARE(readFile(path), oldContent);
        QVERIFY(pointer.history.isEmpty());
        QVERIFY(progress.events.isEmpty());
    }
}

// The first cell of each row is its tick: "x" rows are copied and "-" rows skipped. Yet every row
// sets the column width, ticked or not, while captions do not. For example, the unticked
// "xylophone" pads "the" to 9. The last column is neither padded nor followed by a TAB, and its
// trailing spaces are trimmed.
void TestResultsCommands::clipboardText_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("expected");

    const QStringList combined{"Results", "Count"};
    const QStringList perSite{"Filename", "Results", "Count"};

    QTest::newRow("example: unticked long word widens column 1")
        << combined
        << QList<QStringList>{{"x", "the", "12"}, {"x", "a", "7"}, {"-", "xylophone", "1"}}
        << QStringLiteral("the      \t12\r\n"
                          "a        \t7\r\n");
    QTest::newRow("none ticked: empty text")
        << combined << QList<QStringList>{{"-", "the", "12"}, {"-", "a", "7"}} << QString();
    QTest::newRow("caption wider than the texts does not count")
        << QStringList{"Results of a long run", "Count of words"}
        << QList<QStringList>{{"x", "ab", "1"}, {"x", "a", "22"}}
        << QStringLiteral("ab\t1\r\n"
                          "a \t22\r\n");
    QTest::newRow("last column neither padded nor followed by TAB")
        << combined << QList<QStringList>{{"x", "a", "1"}, {"x", "bb", "1000"}}
        << QStringLiteral("a \t1\r\n"
                          "bb\t1000\r\n");
    QTest::newRow("trailing spaces of the last cell removed")
        << combined << QList<QStringList>{{"x", "the", "12   "}, {"x", "a", " 7 "}}
        << QStringLiteral("the\t12\r\n"
                          "a  \t 7\r\n");
    QTest::newRow("empty last cell ends the line with the TAB before it")
        << combined << QList<QStringList>{{"x", "word", ""}, {"x", "a", "7"}}
        << QStringLiteral("word\t\r\n"
                          "a   \t7\r\n");
    QTest::newRow("one column: spaces-only text trims to an empty line")
        << QStringList{"Results"} << QList<QStringList>{{"x", "  "}, {"x", "ab"}, {"x", "c  "}}
        << QStringLiteral("\r\nab\r\nc\r\n");
    QTest::newRow("per site, three columns")
        << perSite
        << QList<QStringList>{{"x", "http://a.example/", "zebra", "1"},
                              {"-", "http://bb.example/", "ox", "3"},
                              {"x", "http://a.example/", "ox", "22"}}
        << QStringLiteral("http://a.example/ \tzebra\t1\r\n"
                          "http://a.example/ \tox   \t22\r\n");
    // Widths count UTF-16 code units, so U+1D11E is 2 long and "é" is padded with one space to
    // match it.
    QTest::newRow("lengths in UTF-16 code units")
        << combined << QList<QStringList>{{"x", "\U0001D11E", "1"}, {"x", "é", "2"}}
        << QStringLiteral("\U0001D11E\t1\r\né \t2\r\n");
}

// The clipboard starts with other text to show it gets replaced. Two attempts means one clear
// followed by one set.
void TestResultsCommands::clipboardText()
{
    QFETCH(QStringList, captions);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, expected);

    ResultsModel list;
    fillList(list, captions, rows);
    RecordingDesktop desktop;
    desktop.clipboard = QStringLiteral("previous content");
    ScriptedDialogs dialogs;
    RecordingSink sink;

    copyResultsToClipboard(list, dialogs, desktop);

    QVERIFY(sink.reports.isEmpty());
    QVERIFY(desktop.clipboardSet);
    QCOMPARE(desktop.clipboard, expected);
    QCOMPARE(desktop.clipboardAttempts, 2); // one clear, one set
    QCOMPARE(dialogs.informations, QStringList{kConfirmation});
}

// With no rows the clipboard is neither cleared nor set, yet the confirmation is still shown.
void TestResultsCommands::emptyListLeavesClipboard()
{
    ResultsModel list;
    fillList(list, {"Results", "Count"}, {});
    RecordingDesktop desktop;
    desktop.clipboard = QStringLiteral("previous content");
    ScriptedDialogs dialogs;
    RecordingSink sink;

    copyResultsToClipboard(list, dialogs, desktop);

    QCOMPARE(desktop.clipboardAttempts, 0);
    QCOMPARE(desktop.clipboard, QStringLiteral("previous content"));
    QCOMPARE(dialogs.informations, QStringList{kConfirmation});
    QVERIFY(sink.reports.isEmpty());
}

// The second copy meets a clipboard that fails twice kClipboardAttempts times. The confirmation
// still shows, and the clipboard keeps the first copy's text "the\t12\r\n".
void TestResultsCommands::confirmationEveryTime()
{
    ResultsModel list;
    fillList(list, {"Results", "Count"}, {{"x", "the", "12"}});
    RecordingDesktop desktop;
    ScriptedDialogs dialogs;
    copyResultsToClipboard(list, dialogs, desktop);
    desktop.clipboardFailures = 2 * kClipboardAttempts; // a clipboard that never lets go
    copyResultsToClipboard(list, dialogs, desktop);
    QCOMPARE(dialogs.informations, (QStringList{kConfirmation, kConfirmation}));
    QCOMPARE(desktop.clipboard, QStringLiteral("the\t12\r\n"));
}

void TestResultsCommands::listClearedWhileCopying()
{
    // The copy yields, and the list may be cleared meanwhile: what is left is copied and no
    // failure is reported for the rows that are gone.
    ResultsModel list;
    fillList(list, {"Results", "Count"}, {{"x", "the", "12"}, {"x", "a", "7"}, {"x", "of", "3"}});
    RecordingDesktop desktop;
    ScriptedDialogs dialogs;
    RecordingSink sink;
    // A zero yield interval makes the copy yield at its first chance, so the queued clear runs in
    // the middle of the copy. The interval is set to 15 ms again afterwards.
    setYieldInterval(std::chrono::milliseconds(0));
    // The clear is queued so it only runs once the copy lets the event loop in, not before the
    // copy starts.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { list.clearRows(); }, Qt::QueuedConnection);

    copyResultsToClipboard(list, dialogs, desktop);
    setYieldInterval(std::chrono::milliseconds(15));

    QCOMPARE(list.rows(), 0);
    QVERIFY2(sink.reports.isEmpty(), qPrintable(sink.reports.join(u'\n')));
    QVERIFY(desktop.clipboardSet);
    // By then every row is gone, so the clipboard is set to empty text and the confirmation still
    // follows.
    QCOMPARE(desktop.clipboard, QString());
    QCOMPARE(dialogs.informations, QStringList{kConfirmation});
}

TV_TEST_MAIN(TestResultsCommands, QCoreApplication)
#include "test_resultscommands.moc"
