// The small platform helpers the start-up relies on: the shared data folder, the existence
// test, the parts of a path, the application title and the settings' truth values.
#include "platform/apptitle.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "support/testenv.h"

#include <QCoreApplication>

using namespace tv;

class TestPlatformHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only a backslash counts as a separator: text without one comes back whole, and a trailing
    // backslash leaves an empty name.
    void textAfterLastBackslash_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("full path") << "C:\\Data\\sites.txt"
                                   << "sites.txt";
        // Forward slashes are not separators, so the whole address is the name.
        QTest::newRow("web address") << "http://example.com/a/b"
                                     << "http://example.com/a/b";
        QTest::newRow("trailing backslash") << "C:\\Data\\"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void textAfterLastBackslash()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(tv::textAfterLastBackslash(path), name);
    }

    // A name over 40 characters is cut back at its last blank for as long as it stays over 40;
    // when there is no blank, it is cut at exactly 40.
    void applicationTitle_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("title");
        QTest::newRow("short name unchanged") << "Tallyvane"
                                              << "Tallyvane";
        QTest::newRow("exactly 40") << QString(40, u'a') << QString(40, u'a');
        // The name is 45 characters: cutting at the last blank leaves 41, still too long, so a
        // second cut leaves 36.
        QTest::newRow("cut at last blank") << "Tallyvane word counter for the whole wide web"
                                           << "Tallyvane word counter for the whole";
        // The name is 50 characters: the first cut leaves 45, and since the run of x holds no
        // blank, the next cut goes back to the first word, 9 characters.
        QTest::newRow("cut repeatedly") << "Tallyvane " + QString(35, u'x') + " more"
                                        << "Tallyvane";
        // There is no blank anywhere, so the 45 characters are cut hard to 40.
        QTest::newRow("no blank to cut at") << QString(45, u'b') << QString(40, u'b');
    }
    void applicationTitle()
    {
        QFETCH(QString, product);
        QFETCH(QString, title);
        QCOMPARE(titleFromProductName(product), title);
    }

    // setApplicationTitle must run before applicationTitle() is read; the product name is under 40
    // characters, so the title is the name unchanged.
    void applicationTitleIsProductName()
    {
        setApplicationTitle();
        QCOMPARE(tv::applicationTitle(), QStringLiteral("Tallyvane"));
    }

    // Case does not matter for True and False, and numbers are accepted too: 1 and -1 are true,
    // and 0 is false.
    void textToBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("false lower") << "false" << false;
        QTest::newRow("TRUE upper") << "TRUE" << true;
        QTest::newRow("one") << "1" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("minus one") << "-1" << true;
    }
    void textToBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QCOMPARE(tv::textToBool(text), value);
    }

    // Any other text throws Failure instead of giving false, and that includes the empty string.
    void textToBoolRejectsOtherText()
    {
        QVERIFY_THROWS_EXCEPTION(Failure, tv::textToBool(QStringLiteral("yes")));
        QVERIFY_THROWS_EXCEPTION(Failure, tv::textToBool(QString()));
    }

    // Another program's sentence is followed by ours without a full stop after its own.
    void sentencesJoin_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("joined");
        QTest::newRow("no end mark") << "could not extend file"
                                     << "could not extend file. Next";
        QTest::newRow("question") << "accepting TCP/IP connections?"
                                  << "accepting TCP/IP connections? Next";
        QTest::newRow("full stop") << "Check free disk space."
                                   << "Check free disk space. Next";
        QTest::newRow("exclamation") << "gone!"
                                     << "gone! Next";
        // The blanks after the end mark are dropped, so only one space stands before the next
        // sentence.
        QTest::newRow("end mark, then blanks") << "connections?\n "
                                               << "connections? Next";
        // With nothing before it, the sentence stands alone, with no stop or space in front.
        QTest::newRow("nothing before") << ""
                                        << "Next";
    }
    void sentencesJoin()
    {
        QFETCH(QString, text);
        QFETCH(QString, joined);
        QCOMPARE(withSentence(text, QStringLiteral("Next")), joined);
    }

    // The folder must be usable as a path as it is: not empty, not padded with whitespace, and
    // free of NUL characters.
    void specialFolderHasNoPaddingAndFileExistsIsSafe()
    {
        const QString folder = sharedDataFolder();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(folder.trimmed(), folder);
        QVERIFY(!folder.contains(QChar(0)));
        // fileExists answers false, without throwing, for an empty name, a missing file and a name
        // holding a NUL.
        QVERIFY(!fileExists(QString()));
        QVERIFY(!fileExists(QStringLiteral("/no/such/file")));
        QVERIFY(!fileExists(QStringLiteral("bad") + QChar(0) + QStringLiteral("name")));
        // test::writeFile gives back the path it wrote, so a freshly written file is what
        // fileExists is asked about.
        QVERIFY(fileExists(test::writeFile(
            test::fixtureFolder(QStringLiteral("fe")) + QStringLiteral("/a.txt"), "x")));
    }
};

TV_TEST_MAIN(TestPlatformHelpers, QCoreApplication)
#include "test_platformhelpers.moc"
