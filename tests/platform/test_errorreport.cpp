// The common error report: its text, the locations and labels it names, and where a guarded
// procedure resumes after a failure.
#include "platform/guard.h"
#include "support/recorders.h"
#include "support/testenv.h"

#include <QCoreApplication>

using namespace tv;

// Registers ReportLocation with Qt's meta-type system so QTest::addColumn and QFETCH can carry it
// as a column of locationTexts' data rows.
Q_DECLARE_METATYPE(tv::ReportLocation)

namespace {
// A procedure of the window, as its start-up names itself.
const ReportLocation kFormLoad{QStringLiteral("Form1"), QStringLiteral("Form_Load")};

// Throws without a Guard of its own, so the only Guard in play is the caller's, and the report
// must name the caller's procedure and line.
void helperThatFails()
{
    throw Failure(QStringLiteral("Helper broke"));
}
} // namespace

class TestErrorReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportTextLayout()
    {
        const QString text =
            errorReportText(QStringLiteral("Division by zero"), location::fetchPage(), 108);
        QCOMPARE(text,
                 QStringLiteral("Division by zero\r\nin Corvantis2021/08/31.Sorting.fetchUrl "
                                "at line 108\r\rPlease email screenshot of this message to ") +
                     supportAddress());
        QCOMPARE(text.count(u'\n'), 1);
        QCOMPARE(text.count(u'\r'), 3);
    }

    // The location text of every guarded procedure outside the window, as its reports show it.
    void locationTexts_data()
    {
        QTest::addColumn<ReportLocation>("location");
        QTest::addColumn<QString>("text");
        // Turns each Latin-1 C string into a QString so every data row fits on one line.
        const auto row = [](const char* name, const ReportLocation& location, const char* text) {
            QTest::newRow(name) << location << QString::fromLatin1(text);
        };
        row("alignedResults", location::alignedResults(), "Main.SaveListviewProperlySpaced");
        row("fetchPage", location::fetchPage(), "Sorting.fetchUrl");
        row("bodyText", location::bodyText(), "Sorting.removeTags");
        row("textMethod", location::textMethod(), "Sorting.SortingText");
        row("databaseMethod", location::databaseMethod(), "Sorting.SortingDB");
    }
    void locationTexts()
    {
        QFETCH(ReportLocation, location);
        QFETCH(QString, text);
        QCOMPARE(locationText(location), QStringLiteral("in Corvantis2021/08/31.") + text + u' ');
    }

    // Each run(line, fn) stands for one guarded statement: a throw inside it is reported with that
    // line, and control goes on with the next run instead of leaving the procedure.
    void firstStatementFailsAndTheNextRuns()
    {
        // Collects the reports made by the guards below, so the test can count them and read their
        // lines and descriptions.
        test::RecordingSink sink;
        Guard g(kFormLoad);
        QStringList ran;
        g.run(100, [&] { throw Failure(QStringLiteral("Boom")); });
        g.run(102, [&] { ran << QStringLiteral("second"); });
        QCOMPARE(sink.reports.size(), 1);
        QCOMPARE(sink.lines(), QList<int>{100});
        QVERIFY(sink.reports[0].startsWith(
            QStringLiteral("Boom\r\nin Corvantis2021/08/31.Form1.Form_Load at line 100\r\r")));
        QCOMPARE(ran, QStringList{QStringLiteral("second")});
    }

    void failingConditionalEntersFirstBranchOnly()
    {
        test::RecordingSink sink;
        Guard g(kFormLoad);
        QStringList ran;
        if (g.test(104, [&]() -> bool { throw Failure(QStringLiteral("Bad test")); }))
            g.run(106, [&] { ran << QStringLiteral("first"); });
        else
            g.run(110, [&] { ran << QStringLiteral("second"); });
        QCOMPARE(ran, QStringList{QStringLiteral("first")});
        QCOMPARE(sink.lines(), QList<int>{104});
    }

    // The failure at 104 is reported, but the if has already chosen its branch, so the else-branch
    // at 108 stays skipped and execution resumes at 112.
    void failureInLastStatementOfBranchSkipsOtherBranch()
    {
        test::RecordingSink sink;
        Guard g(kFormLoad);
        QStringList ran;
        if (g.test(100, [] { return true; })) {
            g.run(102, [&] { ran << QStringLiteral("a"); });
            g.run(104, [&] { throw Failure(QStringLiteral("x")); });
        } else {
            g.run(108, [&] { ran << QStringLiteral("b"); });
        }
        g.run(112, [&] { ran << QStringLiteral("after"); });
        QCOMPARE(ran, (QStringList{QStringLiteral("a"), QStringLiteral("after")}));
        QCOMPARE(sink.lines(), QList<int>{104});
    }

    void unguardedHelperReportsCallersLine()
    {
        test::RecordingSink sink;
        Guard g(location::databaseMethod());
        g.run(112, [] { helperThatFails(); });
        QCOMPARE(sink.lines(), QList<int>{112});
        QCOMPARE(sink.descriptions(), QStringList{QStringLiteral("Helper broke")});
        QVERIFY(sink.reports[0].contains(QStringLiteral("Sorting.SortingDB at line 112")));
    }

    // A loop condition that throws is reported once and answers true once, so the body runs once;
    // the next call answers false without a second report, leaving bodies at 1.
    void failingLoopTestIsReportedOnceAndEnds()
    {
        test::RecordingSink sink;
        Guard g(location::alignedResults());
        int bodies = 0;
        int guardRounds = 0;
        while (g.loopTest(120, [&]() -> bool { throw Failure(QStringLiteral("Gone")); })) {
            ++bodies;
            if (++guardRounds > 10)
                break; // the loop must end by itself; this only keeps a broken guard finite
        }
        QCOMPARE(bodies, 1);
        QCOMPARE(sink.reports.size(), 1);
        QCOMPARE(sink.lines(), QList<int>{120});
    }

    // value() gives back the fallback, here an empty QString, when its function throws; a
    // std::runtime_error is caught as well, and its what() text becomes the description.
    void valueGivesFallbackOnFailure()
    {
        test::RecordingSink sink;
        Guard g(location::fetchPage());
        const QString text =
            g.value(108, QString(), []() -> QString { throw std::runtime_error("plain"); });
        QVERIFY(text.isEmpty());
        QCOMPARE(sink.descriptions(), QStringList{QStringLiteral("plain")});
    }

    // runUnguarded turns the throw into a report naming the given location and then returns
    // normally, so the failure is shown and the test goes on.
    void unguardedHandlerFailureIsShownNotFatal()
    {
        test::RecordingSink sink;
        runUnguarded(ReportLocation{QStringLiteral("Form1"), QStringLiteral("Option3_Click")},
                     [] { throw Failure(QStringLiteral("Settings broke")); });
        QCOMPARE(sink.descriptions(), QStringList{QStringLiteral("Settings broke")});
        QVERIFY(sink.reports[0].contains(QStringLiteral("Form1.Option3_Click")));
    }
};

TV_TEST_MAIN(TestErrorReport, QCoreApplication)
#include "test_errorreport.moc"
