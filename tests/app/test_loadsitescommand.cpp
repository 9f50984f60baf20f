// The "Load From File" command and the files named when the window program starts: several
// files in order, missing and unreadable files, long lines and the report lines they name.
#include "app/sitelistcommands.h"
#include "platform/files.h"
#include "platform/yield.h"
#include "sites/sitelistmodel.h"
#include "support/recorders.h"
#include "support/sitelistcases.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

using namespace tv;

namespace {

// These are compared word for word with the title and filter strings that ScriptedDialogs records
// from the open dialog.
const QString kDialogTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
const QString kDialogFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");

// Each entry in /proc/self/fd is a descriptor this process holds open. Comparing the count before
// and after a load catches files left open.
int openFileCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                   .size());
}

// Files picked in the dialog, or named on the window program's command line, load alike.
void addSeveralFilesRows()
{
    // picked holds file names in the order they are chosen, rows the rows appended after the
    // existing one, and notFound the number of "File not found" boxes expected.
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("notFound");

    QTest::newRow("one file") << QStringList{"a.txt"} << QStringList{"a1.com", "a2.com"} << 0;
    // b.txt ends in a lone \n and yields an extra empty row, while the final \r\n of a.txt yields
    // none.
    QTest::newRow("files in the dialog's order")
        << QStringList{"c.txt", "a.txt", "b.txt"}
        << QStringList{"c1.com", "a1.com", "a2.com", "b1.com", ""} << 0;
    // A missing file brings one information box, and the files after it still load.
    QTest::newRow("missing file among several") << QStringList{"a.txt", "missing.txt", "c.txt"}
                                                << QStringList{"a1.com", "a2.com", "c1.com"} << 1;
    QTest::newRow("only a missing file") << QStringList{"missing.txt"} << QStringList{} << 1;
    // The same file picked twice is appended twice; nothing removes the duplicate rows.
    QTest::newRow("same file twice") << QStringList{"a.txt", "a.txt"}
                                     << QStringList{"a1.com", "a2.com", "a1.com", "a2.com"} << 0;
}

// The fixture files of addSeveralFilesRows(); gives the full paths of `picked`.
QStringList severalFilesFixture(const QStringList& picked)
{
    // All three files are rewritten on every call, so each row starts from the same contents
    // whatever an earlier row did.
    const QString folder = test::fixtureFolder(QStringLiteral("several"));
    test::writeFile(folder + QStringLiteral("/a.txt"), "a1.com\r\na2.com\r\n");
    test::writeFile(folder + QStringLiteral("/b.txt"), "b1.com\n");
    test::writeFile(folder + QStringLiteral("/c.txt"), "c1.com");
    QStringList paths;
    // Missing names such as missing.txt still become full paths in the fixture folder.
    for (const QString& name : picked)
        paths << folder + u'/' + name;
    return paths;
}

} // namespace

class TestLoadSitesCommand : public QObject {
    Q_OBJECT

private:
    // Writes the bytes under the "load" fixture folder and returns the path that writeFile gives
    // back.
    QString fixture(const QString& name, const QByteArray& bytes)
    {
        return test::writeFile(test::fixtureFolder(QStringLiteral("load")) + u'/' + name, bytes);
    }

private Q_SLOTS:
    void initTestCase();
    void severalFiles_data();
    void severalFiles();
    void commandLineFiles_data();
    void commandLineFiles();
    void commandLineFailureLeavesTheRest();
    void dialogCancelled();
    void unreadableFile_data();
    void unreadableFile();
    void longLines_data();
    void longLines();
    void fileVanishesWhileAnotherLoads();
};

void TestLoadSitesCommand::initTestCase()
{
    // Every yield handles events, so timers set by a test fire in the middle of a load.
    setYieldInterval(std::chrono::milliseconds(0));
}

void TestLoadSitesCommand::severalFiles_data()
{
    addSeveralFilesRows();
}

void TestLoadSitesCommand::severalFiles()
{
    QFETCH(QStringList, picked);
    QFETCH(QStringList, rows);
    QFETCH(int, notFound);
    const QStringList paths = severalFilesFixture(picked);
    test::RecordingSink sink;
    test::ScriptedDialogs dialogs;
    // One queued result, which is the list of paths the open dialog returns.
    dialogs.openResults << paths;
    SiteListModel list;
    // The row that is already there shows that loading appends to the list rather than replacing
    // it.
    list.append(QStringLiteral("kept.com"));

    loadSitesFromFiles(list, dialogs);

    QCOMPARE(list.rows(), QStringList{"kept.com"} + rows);
    QCOMPARE(dialogs.dialogTitles, QStringList{kDialogTitle});
    QCOMPARE(dialogs.dialogFilters, QStringList{kDialogFilter});
    // QStringList(n, s) holds n copies of s, so notFound is the count of "File not found" boxes.
    QCOMPARE(dialogs.informations, QStringList(notFound, QStringLiteral("File not found")));
    QVERIFY(dialogs.unexpected.isEmpty());
    QVERIFY(sink.reports.isEmpty());
}

void TestLoadSitesCommand::commandLineFiles_data()
{
    addSeveralFilesRows();
}

void TestLoadSitesCommand::commandLineFiles()
{
    QFETCH(QStringList, picked);
    QFETCH(QStringList, rows);
    QFETCH(int, notFound);
    const QStringList paths = severalFilesFixture(picked);
    test::RecordingSink sink;
    test::ScriptedDialogs dialogs;
    SiteListModel list;
    list.append(QStringLiteral("kept.com"));

    // The command-line path takes the paths directly and shows no dialog, so no title is recorded.
    openSiteFiles(list, paths, dialogs);

    QCOMPARE(list.rows(), QStringList{"kept.com"} + rows);
    QVERIFY(dialogs.dialogTitles.isEmpty());
    QCOMPARE(dialogs.informations, QStringList(notFound, QStringLiteral("File not found")));
    QVERIFY(dialogs.unexpected.isEmpty());
    QVERIFY(sink.reports.isEmpty());
}

void TestLoadSitesCommand::commandLineFailureLeavesTheRest()
{
    const QStringList files = severalFilesFixture({"a.txt", "c.txt"});
    // fixtureFolder makes a directory, and here it stands in the middle of the file list.
    const QString folder = test::fixtureFolder(QStringLiteral("a folder named like a list"));
    test::RecordingSink sink;
    test::ScriptedDialogs dialogs;
    SiteListModel list;

    openSiteFiles(list, {files[0], folder, files[1]}, dialogs);

    QCOMPARE(list.rows(), (QStringList{"a1.com", "a2.com", "c1.com"}));
    QCOMPARE(sink.lines(), QList<int>{100});
    QVERIFY(sink.reports[0].contains(QStringLiteral("it is a folder")));
    QVERIFY(sink.reports[0].contains(QStringLiteral(".Form1.openSiteFiles ")));
}

void TestLoadSitesCommand::dialogCancelled()
{
    test::RecordingSink sink;
    test::ScriptedDialogs dialogs;
    // An empty result means the dialog was cancelled: the list stays the same and no information
    // box appears.
    dialogs.openResults << QStringList{};
    SiteListModel list;
    list.append(QStringList{"a.com", "b.com"});

    loadSitesFromFiles(list, dialogs);

    QCOMPARE(list.rows(), (QStringList{"a.com", "b.com"}));
    QCOMPARE(dialogs.dialogTitles.size(), 1);
    QVERIFY(dialogs.informations.isEmpty());
    QVERIFY(sink.reports.isEmpty());
}

void TestLoadSitesCommand::unreadableFile_data()
{
    // kind chooses how the unreadable path is made; reason is the text the report's description
    // must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder") << "folder"
                            << "it is a folder";
    QTest::newRow("no permission") << "no permission"
                                   << "Permission denied";
    QTest::newRow("write-only system file") << "write-only"
                                            << "Permission denied";
    QTest::newRow("read fails after opening") << "read error"
                                              << "Cannot read";
    QTest::newRow("named pipe") << "pipe"
                                << "not a regular file";
    QTest::newRow("endless device") << "device"
                                    << "it is a device, not a list of addresses";
}

void TestLoadSitesCommand::unreadableFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString folder = test::fixtureFolder(QStringLiteral("unreadable"));
    QString path;
    if (kind == u"folder") {
        path = test::fixtureFolder(QStringLiteral("unreadable/a-folder.txt"));
    } else if (kind == u"no permission") {
        // Root ignores file permissions, so clearing them would not stop the read and the row is
        // skipped.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        path = test::writeFile(folder + QStringLiteral("/locked.txt"), "secret.com\r\n");
        // An empty permission set clears every read, write and execute bit.
        QVERIFY(QFile::setPermissions(path, {}));
    } else if (kind == u"write-only") {
        path = QStringLiteral("/sys/bus/pci/rescan");
        QFile probe(path);
        // The row is skipped where the file is absent or can be opened for reading after all.
        if (!QFile::exists(path) || probe.open(QIODevice::ReadOnly))
            QSKIP("no write-only system file here");
    } else if (kind == u"read error") {
        // Reading at offset 0 of the process's own memory fails: nothing is mapped there.
        path = QStringLiteral("/proc/self/mem");
        if (!QFile::exists(path))
            QSKIP("no /proc here");
    } else if (kind == u"device") {
        // /dev/zero never ends, so the loader has to refuse it because it is a device rather than
        // read it through.
        path = QStringLiteral("/dev/zero");
    } else if (kind == u"pipe") {
        path = folder + QStringLiteral("/pipe.txt");
        // A pipe left over from an earlier run is removed, because mkfifo fails on a path that
        // already exists.
        QFile::remove(path);
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // before.txt yields the rows b1 and b2, after.txt the single row a1, so the second case can
    // check that loading continues around the bad file.
    const QString before = test::writeFile(folder + QStringLiteral("/before.txt"), "b1\r\nb2");
    const QString after = test::writeFile(folder + QStringLiteral("/after.txt"), "a1");
    // The count is taken after the fixtures are made and before either load, so the last check
    // covers only what the loads open.
    const int filesOpen = openFileCount();

    // Alone: reported on the line that loads the one file.
    {
        test::RecordingSink sink;
        test::ScriptedDialogs dialogs;
        dialogs.openResults << QStringList{path};
        SiteListModel list;
        loadSitesFromFiles(list, dialogs);
        QCOMPARE(sink.lines(), QList<int>{116});
        QVERIFY2(sink.descriptions().value(0).contains(reason), qPrintable(sink.reports.value(0)));
        QVERIFY(sink.descriptions().value(0).contains(path));
        QVERIFY(sink.reports.value(0).contains(QStringLiteral("Form1.PushButton13_Click ")));
        QCOMPARE(list.count(), 0);
        QVERIFY(dialogs.informations.isEmpty());
    }
    // Among others: reported on the line of the loop, and the files after it still load.
    {
        test::RecordingSink sink;
        test::ScriptedDialogs dialogs;
        dialogs.openResults << QStringList{before, path, after};
        SiteListModel list;
        loadSitesFromFiles(list, dialogs);
        QCOMPARE(sink.lines(), QList<int>{122});
        QCOMPARE(list.rows(), (QStringList{"b1", "b2", "a1"}));
    }
    QCOMPARE(openFileCount(), filesOpen);
}

void TestLoadSitesCommand::longLines_data()
{
    // The columns are the file's bytes, the rows expected and firstLong, the number of the first
    // over-long line, which is 0 when no line is too long.
    test::addLongLineRows();
}

// The command loads the rest of a file with long lines and reports them once.
void TestLoadSitesCommand::longLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(int, firstLong);
    const QString path = fixture(QStringLiteral("long.txt"), bytes);
    test::RecordingSink sink;
    test::ScriptedDialogs dialogs;
    dialogs.openResults << QStringList{path};
    SiteListModel list;
    loadSitesFromFiles(list, dialogs);
    QCOMPARE(list.rows(), rows);
    if (firstLong == 0) {
        QVERIFY(sink.reports.isEmpty());
        return;
    }
    // Several long lines still give one report, and it names only the first of them.
    QCOMPARE(sink.reports.size(), 1);
    QCOMPARE(sink.lines(), QList<int>{116});
    QCOMPARE(sink.descriptions().first(),
             QStringLiteral("\"%1\": line %2 is too long (more than 8192 bytes); it and any "
                            "other lines that long are skipped")
                 .arg(path)
                 .arg(firstLong));
}

void TestLoadSitesCommand::fileVanishesWhileAnotherLoads()
{
    QByteArray big;
    // 2000 CRLF lines give the first file enough work to yield, so the timer fires before the
    // second file is opened.
    for (int i = 0; i < 2000; ++i)
        big += "site" + QByteArray::number(i) + ".example\r\n";
    const QString first = fixture(QStringLiteral("first.txt"), big);
    const QString second = fixture(QStringLiteral("second.txt"), "second.example");
    test::RecordingSink sink;
    test::ScriptedDialogs dialogs;
    dialogs.openResults << QStringList{first, second};
    SiteListModel list;
    bool removed = false;
    // The second file is deleted at the first yield inside the first file's load; removed shows
    // that the deletion took place.
    QTimer::singleShot(0, this, [&] { removed = QFile::remove(second); });

    loadSitesFromFiles(list, dialogs);

    QVERIFY(removed);
    // With 2000 rows, text(2000) returning the last of them shows that text counts rows from 1.
    QCOMPARE(list.count(), 2000);
    QCOMPARE(list.text(2000), QStringLiteral("site1999.example"));
    // The vanished file brings a "File not found" box rather than a failure report.
    QCOMPARE(dialogs.informations, QStringList{"File not found"});
    QVERIFY(sink.reports.isEmpty());
}

TV_TEST_MAIN(TestLoadSitesCommand, QCoreApplication)
#include "test_loadsitescommand.moc"
