// The main window: layout, start-up sequence, saved engine choice, provider diagnosis,
// pointer rules and the results-list layouts.
#include "app/mainwindow.h"
#include "app/providerdiagnosis.h"
#include "app/sitelistcommands.h"
#include "app/windowcontrols.h"
#include "count/provider.h"
#include "network/pagesource.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/spreadsheet.h"
#include "results/copyresults.h"
#include "results/spreadsheetexport.h"
#include "support/httpserver.h"
#include "support/recorders.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QTreeView>
#include <memory>

using namespace tv;

namespace {

ProviderProbe present()
{
    return {true, 0, {}};
}

ProviderProbe missing()
{
    return {false, 3706,
            QStringLiteral("Provider cannot be found. It may not be properly installed.")};
}

ProviderProbe brokenOtherwise()
{
    return {false, 429, QStringLiteral("ActiveX component can't create object")};
}

// A program folder of the test's own: the template database, and the cursor when asked for.
QString makeProgramFolder(bool withTemplate, bool withCursor)
{
    // The counter gives each call its own folder name (program1, program2 and so on), so the two
    // windows built in one test never share files.
    static int n = 0;
    const QString folder = test::fixtureFolder(QStringLiteral("program%1").arg(++n));
    // Both files are copied from the folder of the running test binary. A failed copy is not
    // checked, so a missing source simply leaves the file out.
    const QString built = QCoreApplication::applicationDirPath();
    // Leaving the template out is how missingTemplateIsReportedAndLoadingGoesOn makes the start-up
    // copy of the working database fail.
    if (withTemplate)
        QFile::copy(built + QStringLiteral("/dbBlank.mdb"),
                    folder + QStringLiteral("/dbBlank.mdb"));
    // Without this file the window reports no custom cursor, and the hand pointer falls back to
    // the arrow, as handWithoutCursorFileShowsArrow expects.
    if (withCursor)
        QFile::copy(built + QStringLiteral("/HAND-M.CUR"), folder + QStringLiteral("/HAND-M.CUR"));
    return folder;
}

// Records the cells an export writes.
class RecordingSheet : public Spreadsheet {
public:
    // The log belongs to the test fixture and must outlive the sheet; every call appends one entry
    // in call order.
    explicit RecordingSheet(QStringList* log) : m_log(log) {}
    void newWorkbook() override { *m_log << QStringLiteral("new"); }
    // Cells are logged as "row,column=text", so the header cell "Results" at the top left becomes
    // "1,1=Results".
    void setCellText(int row, int column, const QString& text) override
    {
        *m_log << QStringLiteral("%1,%2=%3").arg(row).arg(column).arg(text);
    }
    void fitColumns() override { *m_log << QStringLiteral("fit"); }
    void show() override { *m_log << QStringLiteral("show"); }

private:
    QStringList* m_log;
};

// Posts a buttonless mouse move at local point (2,2), converted to global coordinates. sendEvent
// delivers it synchronously, so the window's pointer mode can be checked on the very next line.
void sendMove(QWidget* w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

// Each test slot builds a fresh window through load or its own services, drives it through its
// controls, and checks the recorders, stored settings and models. init and cleanup reset all
// shared state between slots.
class TestMainWindow : public QObject {
    Q_OBJECT

    test::ScriptedDialogs m_dialogs;
    // Collects the URLs the window opens and the clipboard text it sets, in place of the real
    // desktop.
    test::RecordingDesktop m_desktop;
    // Recreated in init so reports from one test never leak into the next. Tests read it through
    // reports, lines() and descriptions().
    std::unique_ptr<test::RecordingSink> m_sink;
    // Reset in cleanup, and replaced whenever a test builds a second window.
    std::unique_ptr<MainWindow> m_window;

    // Filled only by RecordingSheet instances made through the makeSpreadsheet service.
    QStringList m_sheetLog;
    // Read each time the spreadsheetRegistered lambda runs, not once at load, so flipping it
    // mid-test changes what the window sees next.
    bool m_spreadsheetApp = true;

    // Wires the recorders into the window's services, builds the window in a fresh program folder
    // and runs its start-up sequence. The lambdas capture this, so the window must not outlive the
    // fixture. Tests that need their own page source or endProgramNow build the services by hand
    // instead.
    MainWindow& load(std::function<ProviderProbe()> probe, bool withTemplate = true,
                     bool withCursor = true)
    {
        MainWindowServices s;
        s.spreadsheetRegistered = [this] { return m_spreadsheetApp; };
        s.makeSpreadsheet = [this] { return std::make_unique<RecordingSheet>(&m_sheetLog); };
        s.dialogs = &m_dialogs;
        s.desktop = &m_desktop;
        s.probeProvider = std::move(probe);
        s.programFolder = makeProgramFolder(withTemplate, withCursor);
        m_window = std::make_unique<MainWindow>(s);
        // Construction alone does not start up; the start-up checks in this file (settings,
        // working database, pointer file, skin) only hold after load() has run.
        m_window->load();
        return *m_window;
    }
    // Looks the control up by its layout name. A missing control stops the whole run with its name
    // and intent, instead of crashing later on a null pointer.
    template <class T> T* control(const WindowControl& which)
    {
        T* c = m_window->findChild<T*>(QString::fromLatin1(which.name));
        // qFatal aborts rather than failing one test, because every caller dereferences the result
        // at once.
        if (!c)
            qFatal("no control %s (%s)", which.name, which.intent);
        return c;
    }
    // An absent key reads back as an empty string. The engine-choice table relies on this to
    // express "key absent" with empty texts.
    static QString stored(const char* key)
    {
        return QSettings(QStringLiteral("Quenrith"), QStringLiteral("Tallyvane"))
            .value(QString::fromLatin1(key))
            .toString();
    }
    // sync() writes the value out before the window, which opens its own QSettings on the same
    // organisation and application names, reads it.
    static void store(const char* key, const QString& value)
    {
        QSettings s(QStringLiteral("Quenrith"), QStringLiteral("Tallyvane"));
        s.setValue(QString::fromLatin1(key), value);
        s.sync();
    }

private Q_SLOTS:
    // init runs before every test, so each one starts with empty scripted dialogs, recorders and
    // settings.
    void init()
    {
        m_dialogs = test::ScriptedDialogs();
        m_desktop = test::RecordingDesktop();
        m_sink = std::make_unique<test::RecordingSink>();
        m_sheetLog.clear();
        m_spreadsheetApp = true;
        QSettings s(QStringLiteral("Quenrith"), QStringLiteral("Tallyvane"));
        s.clear();
        s.sync();
        // The shared data folder is removed as a folder and again as a file.
        // folderThatCannotBeMadeIsReportedThenTheCopyToo leaves a plain file at that path, which
        // removeRecursively does not delete.
        QDir(sharedDataFolder() + QStringLiteral("/Quenrith")).removeRecursively();
        QFile::remove(sharedDataFolder() + QStringLiteral("/Quenrith"));
    }
    // The window is destroyed before the sink, so the sink still exists for as long as the window
    // does.
    void cleanup()
    {
        m_window.reset();
        m_sink.reset();
    }

    // Every control of the table is on the window under its layout name, with its caption and
    // the layout's fonts; its tab index is its place in the table's tab order.
    void controlsOfTheTable_data()
    {
        // One row per entry of kTabOrder, named by its intent. The only datum is the entry's
        // index, so the test can look the entry up again.
        QTest::addColumn<int>("tab");
        int tab = 0;
        // Counting from zero makes the row's number equal the control's expected TabIndex; the
        // first entry gets 0.
        for (const WindowControl& which : kTabOrder)
            QTest::newRow(which.intent) << tab++;
    }
    void controlsOfTheTable()
    {
        QFETCH(int, tab);
        const WindowControl& which = kTabOrder[tab];
        load(present);
        // Looks each control up by its layout name and checks its tab index, its caption and its
        // font.
        QWidget* w = control<QWidget>(which);
        QCOMPARE(w->property("TabIndex").toInt(), tab);
        QString text;
        // The caption comes from the button text, the frame title or the progress bar's format.
        // Other kinds, such as the tree views, leave it empty, so labelOf must give an empty label
        // for them.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* f = qobject_cast<QGroupBox*>(w))
            text = f->title();
        else if (auto* bar = qobject_cast<QProgressBar*>(w))
            text = bar->format();
        // The label keeps its '&' shortcut marker, for example "Start &Counting"-style text.
        QCOMPARE(text, labelOf(which));
        // QString::remove changes text in place. Once the markers are stripped, the plain caption
        // from the table must match.
        QCOMPARE(text.remove(u'&'), QString::fromLatin1(which.caption));
        QCOMPARE(w->font().family(), QStringLiteral("Arial"));
        QVERIFY(w->font().bold());
        // Push buttons use 11.25 points and every other control in the table uses 9.
        QCOMPARE(w->font().pointSizeF(), qobject_cast<QPushButton*>(w) ? 11.25 : 9.0);
    }

    // Every control lies inside the window (an option inside its frame), no two overlap, and
    // from top to bottom the window reads: the site list, three rows of two buttons, the two
    // frames, "Start Counting", the results list, two rows of two buttons, the progress bar.
    void layoutReadsTopToBottom()
    {
        // Checks containment, overlap and reading order for every control in the tab table.
        load(present);
        QList<QWidget*> all;
        for (const WindowControl& which : kTabOrder) {
            QWidget* w = control<QWidget>(which);
            // Geometry is relative to the parent, so an option is checked against its frame's
            // rectangle rather than the window's.
            QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), which.intent);
            QVERIFY2(!w->geometry().isEmpty(), which.intent);
            all << w;
        }
        // Only siblings are compared. Geometries under different parents are in different
        // coordinate systems, and an option naturally lies inside its frame's area.
        for (qsizetype i = 0; i < all.size(); ++i) {
            for (qsizetype j = i + 1; j < all.size(); ++j) {
                if (all[i]->parentWidget() == all[j]->parentWidget())
                    QVERIFY2(!all[i]->geometry().intersects(all[j]->geometry()),
                             qPrintable(all[i]->objectName() + u' ' + all[j]->objectName()));
            }
        }
        // Each inner list is one visual row, read left to right; the rows are listed from top to
        // bottom.
        const QList<QList<WindowControl>> lines{
            {control::siteList},
            {control::addOneUrl, control::loadSitesFromFiles},
            {control::clearSiteList, control::loadSampleSites},
            {control::removeSitesContaining, control::removeSitesNotContaining},
            {control::optionsFrame},
            {control::speedFrame},
            {control::startCounting},
            {control::resultsList},
            {control::saveResultsAsText, control::exportResults},
            {control::copyResults, control::clearResults},
            {control::progressBar}};
        // above holds the bottom of the previous row's first control. Each row's top must be
        // strictly greater; a previous bottom of 100 needs a top of at least 101.
        int above = 0;
        for (const QList<WindowControl>& line : lines) {
            const int top = control<QWidget>(line.first())->geometry().top();
            // Starting at -1 lets a control at x = 0 pass; after that, each control must start
            // right of the previous one's right edge.
            int left = -1;
            for (const WindowControl& which : line) {
                const QRect r = control<QWidget>(which)->geometry();
                QVERIFY2(r.top() == top && r.top() > above, which.intent);
                QVERIFY2(r.left() > left, which.intent);
                left = r.right();
            }
            // Only the first control's bottom is taken. Controls in a row share a top, but the
            // check does not require equal heights.
            above = control<QWidget>(line.first())->geometry().bottom();
        }
        // The options of a frame stand one below the other.
        for (const QList<WindowControl>& frame :
             {QList<WindowControl>{control::combinedCount, control::perSiteCount,
                                   control::ignoreCase},
              QList<WindowControl>{control::databaseMethod, control::textMethod}}) {
            // Options are compared within their own frame only, one below the other, in the listed
            // order.
            int bottom = 0;
            for (const WindowControl& which : frame) {
                QVERIFY2(control<QWidget>(which)->geometry().top() > bottom, which.intent);
                bottom = control<QWidget>(which)->geometry().bottom();
            }
        }
    }

    // Tab moves through the controls that take focus in the table's tab order.
    void tabChainFollowsTheTable()
    {
        // Checks the focus chain twice, first against the table alone and then against every
        // tabbable control in the window.
        load(present);
        QList<QWidget*> expected;
        for (const WindowControl& which : kTabOrder) {
            QWidget* w = control<QWidget>(which);
            // Frames and the progress bar may not take Tab focus; only controls that do are
            // expected in the chain.
            if (w->focusPolicy() & Qt::TabFocus)
                expected << w;
        }
        // Guards against the filter passing trivially by dropping nearly every control.
        QVERIFY(expected.size() > 10);
        // Walks the circular focus chain once, from the first control until it comes back to it.
        // Widgets outside the table are skipped, so only the relative order of table controls is
        // compared.
        QList<QWidget*> chain{expected.first()};
        for (QWidget* w = expected.first()->nextInFocusChain(); w != expected.first();
             w = w->nextInFocusChain()) {
            if (expected.contains(w))
                chain << w;
        }
        QCOMPARE(chain, expected);
        // The controls beyond the table sit where they are read: the options' second column
        // after the first, the find box between Start Counting and the results.
        const auto after = [&](const WindowControl& which, QWidget* extra) {
            expected.insert(expected.indexOf(control<QWidget>(which)) + 1, extra);
        };
        after(control::ignoreCase, control<QWidget>(control::wordAnalysis));
        after(control::wordAnalysis, control<QWidget>(control::styleSheets));
        after(control::startCounting, m_window->findChild<QWidget*>(QStringLiteral("resultsFind")));
        // The second walk keeps every tabbable, enabled widget visible within the window. Any
        // stray widget in the chain now breaks the comparison, not just a misordered one.
        QList<QWidget*> whole{expected.first()};
        for (QWidget* w = expected.first()->nextInFocusChain(); w != expected.first();
             w = w->nextInFocusChain()) {
            // isVisibleTo checks visibility relative to the window, so it works even though the
            // window is never shown.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m_window.get()) &&
                w->isEnabled())
                whole << w;
        }
        QCOMPARE(whole, expected);
        // The table's tab order, by the layout names a user's tools see.
        QStringList names;
        for (const WindowControl& which : kTabOrder)
            names << QString::fromLatin1(which.name);
        QCOMPARE(names.join(u' '),
                 QStringLiteral("ListView1 PushButton7 PushButton13 PushButton11 PushButton8 "
                                "Frame1 PushButton17 PushButton10 Option2 Option1 Check3 "
                                "ProgressBar1 PushButton12 ListView2 PushButton6 PushButton1 "
                                "PushButton2 PushButton9 Frame2 Option3 Option4"));
    }

    void windowAfterStartUp()
    {
        load(present);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Tallyvane"));
        // The controls' area; the menu bar stands above it.
        QCOMPARE(m_window->findChild<QScrollArea*>(QStringLiteral("pageScroll"))->widget()->size(),
                 QSize(8040 / 15, 10035 / 15));
        QVERIFY(!m_window->windowIcon().isNull());
        auto* sitesView = control<QTreeView>(control::siteList);
        auto* resultsView = control<QTreeView>(control::resultsList);
        const QString tip = QStringLiteral("Double-click item to remove it. Move | line to right "
                                           "and out of window to reveal full names.");
        QCOMPARE(sitesView->toolTip(), tip);
        QCOMPARE(resultsView->toolTip(), tip);
        QCOMPARE(m_window->sites().caption(), QStringLiteral("Site(s)"));
        // 7000/15 with integer division gives a 466-pixel first column for the site list.
        QCOMPARE(sitesView->header()->sectionSize(0), 7000 / 15);
        QCOMPARE(m_window->results().columns(), 2);
        QCOMPARE(m_window->results().caption(1), QStringLiteral("Results"));
        QCOMPARE(m_window->results().caption(2), QStringLiteral("Count"));
        // The results model reports widths in the layout's units. The view's section is 3700/15,
        // which is 246 pixels.
        QCOMPARE(m_window->results().width(1), 3700);
        QCOMPARE(resultsView->header()->sectionSize(1), 3700 / 15);
        QVERIFY(control<QCheckBox>(control::ignoreCase)->isChecked());
        QVERIFY(control<QRadioButton>(control::combinedCount)->isChecked());
        QCOMPARE(control<QProgressBar>(control::progressBar)->format(),
                 QStringLiteral("Progress Bar"));
        QCOMPARE(control<QProgressBar>(control::progressBar)->value(), 0);
        QVERIFY(m_sink->reports.isEmpty());
        // A fresh start creates the working database from the template.
        QVERIFY(fileExists(workingDatabasePath()));
    }

    void engineChoiceAtStartUp_data()
    {
        // The columns hold: whether the provider probe succeeds, the stored Option3 and Option4
        // texts before start-up, whether the database option ends up selected, and both stored
        // texts afterwards.
        QTest::addColumn<bool>("provider");
        QTest::addColumn<QString>("option3");
        QTest::addColumn<QString>("option4");
        QTest::addColumn<bool>("option3Selected");
        QTest::addColumn<QString>("storedAfter3");
        QTest::addColumn<QString>("storedAfter4");
        // Empty texts: the key is absent.
        QTest::newRow("first start, provider present") << true << ""
                                                       << "" << true << ""
                                                       << "";
        // With the provider missing, the text method is chosen and that choice is stored as
        // Option3 False and Option4 True.
        QTest::newRow("first start, provider missing") << false << ""
                                                       << "" << false << "False"
                                                       << "True";
        QTest::newRow("stored text method") << true << "False"
                                            << "True" << false << "False"
                                            << "True";
        // When both keys say True, the text method wins and the keys are rewritten as False and
        // True.
        QTest::newRow("both stored True") << true << "True"
                                          << "True" << false << "False"
                                          << "True";
        // A stored database choice stays selected even without the provider, and the stored keys
        // are left as they were.
        QTest::newRow("database stored, provider missing") << false << "True"
                                                           << "False" << true << "True"
                                                           << "False";
        // "0" reads as false and "TRUE" as true, so both numbers and any letter case are accepted.
        QTest::newRow("numbers and letter case") << true << "0"
                                                 << "TRUE" << false << "False"
                                                 << "True";
    }
    void engineChoiceAtStartUp()
    {
        QFETCH(bool, provider);
        QFETCH(QString, option3);
        QFETCH(QString, option4);
        QFETCH(bool, option3Selected);
        QFETCH(QString, storedAfter3);
        QFETCH(QString, storedAfter4);
        if (!option3.isEmpty())
            store("Option3", option3);
        if (!option4.isEmpty())
            store("Option4", option4);
        // Wrapping one branch in std::function gives the conditional a single type, whichever
        // probe is chosen.
        load(provider ? std::function<ProviderProbe()>(present) : missing);
        QCOMPARE(m_window->providerAvailable(), provider);
        QCOMPARE(control<QRadioButton>(control::databaseMethod)->isChecked(), option3Selected);
        QCOMPARE(control<QRadioButton>(control::textMethod)->isChecked(), !option3Selected);
        QCOMPARE(stored("Option3"), storedAfter3);
        QCOMPARE(stored("Option4"), storedAfter4);
        // Start-up makes its engine choice silently: no question or information dialog appears in
        // any row.
        QVERIFY(m_dialogs.questions.isEmpty());
        QVERIFY(m_dialogs.informations.isEmpty());
        QVERIFY(m_sink->reports.isEmpty());
    }

    void skinFileTurnsTheWindowToButtonFace()
    {
        // A program folder without a skin file leaves the window and its frames white and sets no
        // application style sheet.
        load(present);
        QCOMPARE(m_window->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(control<QGroupBox>(control::optionsFrame)->palette().color(QPalette::Window),
                 QColor(Qt::white));
        QVERIFY(qApp->styleSheet().isEmpty());

        MainWindowServices s;
        s.dialogs = &m_dialogs;
        s.desktop = &m_desktop;
        s.probeProvider = present;
        s.programFolder = makeProgramFolder(true, false);
        // A skin file at x/o.cjs inside the program folder turns the window, its options and its
        // check box to the button colour. Its contents become the application-wide style sheet
        // word for word.
        test::writeFile(s.programFolder + QStringLiteral("/x/o.cjs"),
                        "QPushButton { font-style: italic; }");
        // Replacing m_window destroys the first window before the second one loads.
        m_window = std::make_unique<MainWindow>(s);
        m_window->load();
        const QColor face = m_window->palette().color(QPalette::Button);
        QCOMPARE(m_window->palette().color(QPalette::Window), face);
        QCOMPARE(control<QRadioButton>(control::textMethod)->palette().color(QPalette::Window),
                 face);
        QCOMPARE(control<QCheckBox>(control::ignoreCase)->palette().color(QPalette::Window), face);
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QPushButton { font-style: italic; }"));
        QVERIFY(m_sink->reports.isEmpty());
        // The style sheet is set on the shared application object, so it is cleared here to keep
        // later tests unstyled.
        qApp->setStyleSheet(QString());
    }

    void unreadableStoredValueIsReportedAndLoadingGoesOn()
    {
        // "maybe" cannot be read as either value. Start-up files one report and carries on, and
        // Option4 True then selects the text method.
        store("Option3", QStringLiteral("maybe"));
        store("Option4", QStringLiteral("True"));
        load(present);
        QCOMPARE(m_sink->lines(), QList<int>{144});
        QVERIFY(control<QRadioButton>(control::textMethod)->isChecked());
    }

    void existingWorkingDatabaseIsLeftAlone()
    {
        const QString db = workingDatabasePath();
        // A working database that already exists is kept byte for byte rather than replaced by the
        // template.
        test::writeFile(db, "not really a database, but ours");
        load(present);
        QCOMPARE(test::readFile(db), QByteArray("not really a database, but ours"));
        QVERIFY(m_sink->reports.isEmpty());
    }

    void missingTemplateIsReportedAndLoadingGoesOn()
    {
        // With no template and no provider, exactly one report is filed, and its description names
        // the missing template file.
        load(missing, /*withTemplate=*/false);
        QCOMPARE(m_sink->lines(), QList<int>{138});
        QVERIFY(m_sink->descriptions()[0].contains(QStringLiteral("dbBlank.mdb")));
        QVERIFY(!fileExists(workingDatabasePath()));
        // The text method is selected because the provider probe fails, which shows that start-up
        // continued past the failed copy.
        QVERIFY(
            control<QRadioButton>(control::textMethod)->isChecked()); // the last steps still ran
    }

    void folderThatCannotBeMadeIsReportedThenTheCopyToo()
    {
        // A file where the folder should be: creating "Tallyvane" inside it fails.
        test::writeFile(sharedDataFolder() + QStringLiteral("/Quenrith"), "x");
        load(present);
        QCOMPARE(m_sink->lines(), (QList<int>{132, 138}));
        // The provider is present here, so the database option is still chosen despite both
        // failures.
        QVERIFY(control<QRadioButton>(control::databaseMethod)->isChecked());
    }

    void selectingDatabaseMethodWithoutProvider_data()
    {
        // answerYes is the scripted reply to the provider question; opened lists the pages the
        // desktop must receive, in order.
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("no opens nothing") << false << QStringList();
        QTest::newRow("yes opens both pages in order")
            << true << QStringList{downloadPageUrl(0), downloadPageUrl(1)};
    }
    void selectingDatabaseMethodWithoutProvider()
    {
        QFETCH(bool, answerYes);
        QFETCH(QStringList, opened);
        load(missing);
        // The dialog is scripted, so the answer must be queued before the click that asks the
        // question.
        m_dialogs.answers.enqueue(answerYes);
        control<QRadioButton>(control::databaseMethod)->click();
        QCOMPARE(m_dialogs.questions, QStringList{providerMissingMessage()});
        QCOMPARE(m_desktop.openedUrls, opened);
        QVERIFY(opened.isEmpty() || opened[0].endsWith(QStringLiteral("id=13255")));
        // Whatever the answer, the selection falls back to the text method and both keys are
        // stored to match it.
        QVERIFY(control<QRadioButton>(control::textMethod)->isChecked());
        QCOMPARE(stored("Option3"), QStringLiteral("False"));
        QCOMPARE(stored("Option4"), QStringLiteral("True"));
    }

    void providerMessageWordForWord()
    {
        const QString m = providerMissingMessage();
        // Only the start, the end and the count of six blank-line separators are pinned down, with
        // Windows line endings.
        QVERIFY(
            m.startsWith(QStringLiteral("Error #3706: Provider cannot be found. It may not be "
                                        "properly installed.\r\n\r\nYou are getting this error "
                                        "because:\r\n\r\n1. Microsoft Access is not installed")));
        QVERIFY(m.endsWith(QStringLiteral("\r\n\r\n(If you have any further questions please "
                                          "email a screenshot of this error message to ") +
                           supportAddress() + QStringLiteral(")")));
        QCOMPARE(m.count(QStringLiteral("\r\n\r\n")), 6);
    }

    void otherProviderFailureShowsNothing()
    {
        // With false as the first argument and any failure other than the missing provider, the
        // diagnosis returns false and asks nothing.
        QVERIFY(!diagnoseDatabaseProvider(false, m_dialogs, m_desktop, brokenOtherwise));
        QVERIFY(!diagnoseDatabaseProvider(true, m_dialogs, m_desktop, missing));
        QVERIFY(diagnoseDatabaseProvider(false, m_dialogs, m_desktop, present));
        QVERIFY(m_dialogs.questions.isEmpty());
        // The real probe against the SQLite provider must report it available.
        QVERIFY(probeSqliteProvider().available);
    }

    void clickingEngineOptionsSavesBoth()
    {
        load(present);
        // Each click writes both keys with opposite values, so the stored pair never disagrees
        // with itself.
        control<QRadioButton>(control::textMethod)->click();
        QCOMPARE(stored("Option3"), QStringLiteral("False"));
        QCOMPARE(stored("Option4"), QStringLiteral("True"));
        control<QRadioButton>(control::databaseMethod)->click();
        QCOMPARE(stored("Option3"), QStringLiteral("True"));
        QCOMPARE(stored("Option4"), QStringLiteral("False"));
        QVERIFY(m_dialogs.questions.isEmpty());
    }

    void pointerRules()
    {
        load(present);
        // The cursor file was copied, so a custom cursor is loaded.
        QVERIFY(m_window->hasCustomCursor());
        // Moving over a command button switches the window to the custom mode, shown as a bitmap
        // cursor.
        sendMove(control<QPushButton>(control::startCounting));
        QCOMPARE(m_window->pointerMode(), int(PointerCustom));
        QCOMPARE(m_window->cursor().shape(), Qt::BitmapCursor);
        // Option buttons, the progress bar and the check box keep the custom mode, as the
        // following moves check.
        sendMove(control<QRadioButton>(control::perSiteCount)); // options keep the pointer
        QCOMPARE(m_window->pointerMode(), int(PointerCustom));
        sendMove(control<QProgressBar>(control::progressBar));
        QCOMPARE(m_window->pointerMode(), int(PointerCustom));
        // Tree views receive mouse moves on their viewport, so the move is sent there; the results
        // list brings back the default arrow.
        sendMove(control<QTreeView>(control::resultsList)->viewport());
        QCOMPARE(m_window->pointerMode(), int(PointerDefault));
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
        sendMove(control<QCheckBox>(control::ignoreCase));
        QCOMPARE(m_window->pointerMode(), int(PointerCustom));
        // The frame itself restores the default mode, and so does the bare window after a button.
        sendMove(control<QGroupBox>(control::speedFrame));
        QCOMPARE(m_window->pointerMode(), int(PointerDefault));
        sendMove(control<QPushButton>(control::addOneUrl));
        sendMove(m_window.get());
        QCOMPARE(m_window->pointerMode(), int(PointerDefault));
    }

    void hourglassStaysWhateverTheMouseDoes()
    {
        load(present);
        // While the hourglass mode is on, mouse movement over any kind of control leaves it
        // unchanged.
        m_window->setPointerMode(PointerHourglass);
        for (QWidget* w :
             {control<QWidget>(control::exportResults), control<QWidget>(control::ignoreCase),
              control<QWidget>(control::siteList), control<QWidget>(control::optionsFrame),
              static_cast<QWidget*>(m_window.get())}) {
            sendMove(w);
            QCOMPARE(m_window->pointerMode(), int(PointerHourglass));
        }
        QCOMPARE(m_window->cursor().shape(), Qt::WaitCursor);
    }

    void handWithoutCursorFileShowsArrow()
    {
        load(present, true, /*withCursor=*/false);
        // Without the cursor file, the mode still becomes custom, but the shape shown is the plain
        // arrow.
        QVERIFY(!m_window->hasCustomCursor());
        sendMove(control<QPushButton>(control::saveResultsAsText));
        QCOMPARE(m_window->pointerMode(), int(PointerCustom));
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    }

    void resultLayoutsAndRemoval()
    {
        load(present);
        ResultsModel& r = m_window->results();
        // This row is added in the two-column combined layout, so switching layouts must clear it.
        r.append(QStringLiteral("a"), QStringLiteral("1"));
        control<QRadioButton>(control::perSiteCount)->click();
        // Switching to per-site counting empties the results and sets three columns, captioned
        // Filename first, with widths 3000 and 1500 for the first and third.
        QCOMPARE(r.rows(), 0);
        QCOMPARE(r.columns(), 3);
        QCOMPARE(r.caption(1), QStringLiteral("Filename"));
        QCOMPARE(r.width(1), 3000);
        QCOMPARE(r.width(3), 1500);
        // Each appended row has the site, a word and a count. Rows are numbered from 1 in the
        // model, so rows 1 to 3 hold x, y and z.
        for (const char* w : {"x", "y", "z"})
            r.append(QStringLiteral("site"), QString::fromLatin1(w), QStringLiteral("1"));
        // Row 3, the one holding "z", is unticked so the test can see where the tick goes once a
        // row is removed.
        r.setChecked(3, false);
        // Appends reach the view only when flushed, and the double-click needs rows in the view.
        r.flushAppends(); // views hear of appended rows in batches
        auto* view = control<QTreeView>(control::resultsList);
        // With no current item, a double-click removes nothing.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton); // nothing selected yet
        QCOMPARE(r.rows(), 3);
        // View index row 0 is model row 1, the "x" row.
        view->setCurrentIndex(r.index(0, 1));
        // A double-click during the hourglass mode is ignored.
        m_window->setPointerMode(PointerHourglass);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton);
        QCOMPARE(r.rows(), 3);
        m_window->setPointerMode(PointerDefault);
        // Removing row 1 moves y up to row 1 and z to row 2. z stays unticked, so the tick travels
        // with its row.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton);
        QCOMPARE(r.rows(), 2);
        QCOMPARE(r.cell(1, 2), QStringLiteral("y"));
        QVERIFY(!r.isChecked(2)); // the tick stays with its row
        r.setCaption(1, QStringLiteral("Results - Word Count: 3"));
        // Clear Results empties the rows but keeps a caption set earlier.
        control<QPushButton>(control::clearResults)->click();
        QCOMPARE(r.rows(), 0);
        QCOMPARE(r.caption(1), QStringLiteral("Results - Word Count: 3"));
        // Returning to combined counting restores two columns of 3500 and 3000. The view's first
        // section is 3500/15 = 233 pixels.
        control<QRadioButton>(control::combinedCount)->click();
        QCOMPARE(r.columns(), 2);
        QCOMPARE(r.width(1), 3500);
        QCOMPARE(r.width(2), 3000);
        QCOMPARE(view->header()->sectionSize(0), 3500 / 15);
    }

    // Each button reaches its procedure with the window's lists, dialogs and pointer.
    void commandButtonsReachTheirProcedures()
    {
        load(present);
        // The address is kept exactly as typed, including the spaces at both ends, and goes ahead
        // of the sample sites.
        m_dialogs.inputs << QStringLiteral(" typed.example ");
        control<QPushButton>(control::addOneUrl)->click();
        control<QPushButton>(control::loadSampleSites)->click();
        QCOMPARE(m_window->sites().rows(),
                 QStringList{QStringLiteral(" typed.example ")} + sampleSites());
        // Removing entries that contain this text leaves two sites, and the pointer afterwards is
        // in PointerArrow mode.
        m_dialogs.inputs << QStringLiteral("GOOGLE");
        control<QPushButton>(control::removeSitesContaining)->click();
        QCOMPARE(m_window->sites().count(), 2);
        QCOMPARE(m_window->pointerMode(), int(PointerArrow));
        // Keeping only entries containing "typed" leaves just the typed address.
        m_dialogs.inputs << QStringLiteral("typed");
        control<QPushButton>(control::removeSitesNotContaining)->click();
        QCOMPARE(m_window->sites().rows(), QStringList{QStringLiteral(" typed.example ")});
        // A file of two CRLF-separated lines adds two sites, so the count goes from 1 to 3.
        const QString list = test::writeFile(
            test::fixtureFolder(QStringLiteral("lists")) + QStringLiteral("/a.txt"), "one\r\ntwo");
        m_dialogs.openResults << QStringList{list};
        control<QPushButton>(control::loadSitesFromFiles)->click();
        QCOMPARE(m_window->sites().count(), 3);
        // Clear Site List does nothing while the hourglass mode is on, and works once it is off.
        m_window->setPointerMode(PointerHourglass);
        control<QPushButton>(control::clearSiteList)->click();
        QCOMPARE(m_window->sites().count(), 3);
        m_window->setPointerMode(PointerDefault);
        control<QPushButton>(control::clearSiteList)->click();
        QCOMPARE(m_window->sites().count(), 0);

        ResultsModel& r = m_window->results();
        r.append(QStringLiteral("the"), QStringLiteral("12"));
        r.append(QStringLiteral("a"), QStringLiteral("7"));
        control<QPushButton>(control::copyResults)->click();
        // The first column is padded to its longest entry before the tab: "the" is three
        // characters, so "a" becomes "a" plus two spaces. Every row ends in CRLF.
        QCOMPARE(m_desktop.clipboard, QStringLiteral("the\t12\r\na  \t7\r\n"));
        QCOMPARE(m_dialogs.informations.last(), copiedToClipboardMessage());

        const QString saved =
            test::fixtureFolder(QStringLiteral("out")) + QStringLiteral("/results.txt");
        m_dialogs.saveResults << saved;
        control<QPushButton>(control::saveResultsAsText)->click();
        // The saved text pads each column to its widest cell, headers included, and ends every
        // cell with a tab. "Results" is seven characters, so "the" gets four spaces; "Count" is
        // five, so "12" gets three.
        QCOMPARE(test::readFile(saved), QByteArray("Results\tCount\t\r\nthe    \t12   \t\r\n"
                                                   "a      \t7    \t\r\n"));
        // After saving, the progress bar's text and the pointer are back to their idle states.
        QCOMPARE(control<QProgressBar>(control::progressBar)->format(),
                 QStringLiteral("Progress Bar"));
        QCOMPARE(m_window->pointerMode(), int(PointerDefault));

        control<QPushButton>(control::exportResults)->click();
        // The export opens a new workbook and writes the header on row 1 and the data from row 2,
        // one cell per call. It then fits the columns and shows the sheet.
        QCOMPARE(m_sheetLog, (QStringList{QStringLiteral("new"), QStringLiteral("1,1=Results"),
                                          QStringLiteral("1,2=Count"), QStringLiteral("2,1=the"),
                                          QStringLiteral("2,2=12"), QStringLiteral("3,1=a"),
                                          QStringLiteral("3,2=7"), QStringLiteral("fit"),
                                          QStringLiteral("show")}));
        QVERIFY(m_sink->reports.isEmpty());
        QVERIFY(m_dialogs.unexpected.isEmpty());
    }

    // "Start Counting" from the window, over real downloads from a local server.
    void startCountingEndToEnd_data()
    {
        // Both methods count the same 7 words, "the cat and the hat" (five) plus "The end" (two),
        // but word their captions differently.
        QTest::addColumn<bool>("databaseMethod");
        QTest::addColumn<QString>("caption");
        QTest::newRow("database method") << true << "Results - Word Count: 7";
        QTest::newRow("text method") << false << "Results (Total Word Count: 7)";
    }
    void startCountingEndToEnd()
    {
        QFETCH(bool, databaseMethod);
        QFETCH(QString, caption);
        test::HttpServer server;
        QVERIFY(server.isListening());
        // A typed address without a scheme gets one; its path stays as typed.
        server.serve(QStringLiteral("/a"), test::HttpFixture::html("<p>the cat and the hat</p>"));
        server.serve(QStringLiteral("/b"), test::HttpFixture::html("<p>The end</p>"));
        // Ignore case is on from start-up, so "The" and "the" count as one word.
        load(present);
        control<QRadioButton>(databaseMethod ? control::databaseMethod : control::textMethod)
            ->click();
        m_window->sites().append(server.siteAddress(QStringLiteral("/a")));
        // The leading space on the second address must not stop it from being fetched.
        m_window->sites().append(QStringLiteral(" ") + server.siteAddress(QStringLiteral("/b")));
        control<QPushButton>(control::startCounting)->click();
        QVERIFY2(m_sink->reports.isEmpty(), qPrintable(m_sink->reports.join(u'\n')));
        QCOMPARE(m_dialogs.informations, QStringList{QStringLiteral("Done.")});
        const ResultsModel& r = m_window->results();
        QStringList rows;
        for (int i = 1; i <= r.rows(); ++i)
            rows << r.cell(i, 1) + QStringLiteral("=") + r.cell(i, 2);
        // Rows come out in alphabetical order. "the" appears twice on /a and once on /b, giving
        // the=3.
        QCOMPARE(rows, (QStringList{QStringLiteral("and=1"), QStringLiteral("cat=1"),
                                    QStringLiteral("end=1"), QStringLiteral("hat=1"),
                                    QStringLiteral("the=3")}));
        QCOMPARE(r.caption(1), caption);
        // When the run ends, the pointer, the bar's text and its value are all back to idle.
        QCOMPARE(m_window->pointerMode(), int(PointerDefault));
        QCOMPARE(control<QProgressBar>(control::progressBar)->format(),
                 QStringLiteral("Progress Bar"));
        QCOMPARE(control<QProgressBar>(control::progressBar)->value(), 0);
        QVERIFY2(m_sink->reports.isEmpty(), qPrintable(m_sink->reports.join(u'\n')));
    }

    // Beyond the original window: reading pages with their style sheets, on unless turned off,
    // and remembered.
    void styleSheetsOptionIsRemembered_data()
    {
        // An empty value means nothing is stored. An unreadable value behaves like no value: the
        // option is on.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("checked");
        QTest::newRow("nothing stored") << QString() << true;
        QTest::newRow("turned off") << QStringLiteral("False") << false;
        QTest::newRow("turned on") << QStringLiteral("True") << true;
        QTest::newRow("unreadable") << QStringLiteral("maybe") << true;
    }
    void styleSheetsOptionIsRemembered()
    {
        QFETCH(QString, stored);
        QFETCH(bool, checked);
        if (!stored.isEmpty())
            store("StyleSheets", stored);
        load(present);
        QCheckBox* option = control<QCheckBox>(control::styleSheets);
        QCOMPARE(option->isChecked(), checked);
        QCOMPARE(option->text(), QStringLiteral("Read pages with their st&yle sheets"));
        QVERIFY(m_sink->reports.isEmpty());
        // Clicking flips the option and stores the new state right away, as the opposite of the
        // row's starting value.
        option->click();
        QCOMPARE(TestMainWindow::stored("StyleSheets"),
                 checked ? QStringLiteral("False") : QStringLiteral("True"));
    }

    void styleSheetsOptionReachesTheDownloads_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void styleSheetsOptionReachesTheDownloads()
    {
        QFETCH(bool, on);
        test::HttpServer server;
        // The page's stylesheet hides the "menu" paragraph, so with the option on only "text" is
        // counted.
        server.serve(QStringLiteral("/a"),
                     test::HttpFixture::html("<link rel=stylesheet href=/s.css>"
                                             "<p class=menu>menu</p><p>text</p>"));
        server.serve(QStringLiteral("/s.css"),
                     test::HttpFixture::page(".menu{display:none}", "text/css"));
        load(present);
        if (!on)
            control<QCheckBox>(control::styleSheets)->click();
        m_window->sites().append(server.siteAddress(QStringLiteral("/a")));
        control<QPushButton>(control::startCounting)->click();
        QVERIFY2(m_sink->reports.isEmpty(), qPrintable(m_sink->reports.join(u'\n')));
        const ResultsModel& r = m_window->results();
        QStringList words;
        for (int i = 1; i <= r.rows(); ++i)
            words << r.cell(i, 1);
        QCOMPARE(words, on ? QStringList{QStringLiteral("text")}
                           : (QStringList{QStringLiteral("menu"), QStringLiteral("text")}));
        // With the option off, the stylesheet is never requested at all.
        QCOMPARE(server.requestCount(QStringLiteral("/s.css")), on ? 1 : 0);
    }

    // While the run waits for a downloaded page the bar names it.
    void progressNamesThePageWaitedFor()
    {
        test::HttpServer server;
        test::HttpFixture late = test::HttpFixture::html("<p>late words</p>");
        // The 400 ms delay keeps the run waiting on the second page long enough for the 10 ms poll
        // to see the bar's text.
        late.delay = std::chrono::milliseconds(400);
        server.serve(QStringLiteral("/fast"), test::HttpFixture::html("<p>fast</p>"));
        server.serve(QStringLiteral("/late"), late);
        load(present);
        control<QRadioButton>(control::textMethod)->click();
        const QString lateSite = server.siteAddress(QStringLiteral("/late"));
        m_window->sites().append(server.siteAddress(QStringLiteral("/fast")));
        m_window->sites().append(lateSite);
        auto* bar = control<QProgressBar>(control::progressBar);
        QStringList shown;
        QTimer watch;
        // The timer can only fire while the run processes events during the click. Each change of
        // the bar's text is recorded once, in order.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (shown.isEmpty() || shown.last() != bar->format())
                shown << bar->format();
        });
        watch.start(10);
        control<QPushButton>(control::startCounting)->click();
        watch.stop();
        QVERIFY2(shown.contains(QStringLiteral("Downloading site 2 of 2: ") + lateSite),
                 qPrintable(shown.join(u'\n')));
        QCOMPARE(bar->format(), QStringLiteral("Progress Bar"));
        QVERIFY2(m_sink->reports.isEmpty(), qPrintable(m_sink->reports.join(u'\n')));
    }

    // After the wait the bar shows again what the engine had put there.
    void progressTextComesBackAfterAWait()
    {
        // This page source marks one wait per fetch and records the bar's text during the wait and
        // after it ends.
        struct WaitedPages : PageSource {
            QProgressBar* bar = nullptr;
            QStringList during;
            QStringList after;
            FetchedPage fetchPage(const QString& address) override
            {
                // The values {1, 1, address} describe site 1 of 1 for the given address.
                waitBegins({1, 1, address});
                during << bar->format();
                waitEnds();
                after << bar->format();
                FetchedPage page;
                page.outcome = FetchedPage::Outcome::Read;
                page.address = address;
                page.text = QStringLiteral("words");
                return page;
            }
        } pages;
        MainWindowServices s;
        s.dialogs = &m_dialogs;
        s.desktop = &m_desktop;
        s.probeProvider = present;
        s.programFolder = makeProgramFolder(true, false);
        s.pages = &pages;
        m_window = std::make_unique<MainWindow>(s);
        m_window->load();
        pages.bar = control<QProgressBar>(control::progressBar);
        control<QRadioButton>(control::databaseMethod)->click();
        // The address ends in '%' to show how that character comes out in the bar's format string.
        m_window->sites().append(QStringLiteral("example.com/100%"));
        control<QPushButton>(control::startCounting)->click();
        // The '%' appears doubled in the format during the wait and again in the "Processing" text
        // restored afterwards.
        QCOMPARE(pages.during,
                 QStringList{QStringLiteral("Downloading site 1 of 1: example.com/100%%")});
        QCOMPARE(pages.after, QStringList{QStringLiteral("Processing: example.com/100%%")});
        QCOMPARE(pages.bar->format(), QStringLiteral("Progress Bar"));
    }

    void startCountingOnEmptyList()
    {
        load(present);
        control<QPushButton>(control::startCounting)->click();
        // An empty site list gives one information message and no results rows.
        QCOMPARE(m_dialogs.informations, QStringList{QStringLiteral("No files added.")});
        QCOMPARE(m_window->results().rows(), 0);
    }

    // Closing the window in the middle of a run ends the program at once.
    void closingDuringARunEndsAtOnce()
    {
        struct WaitingPages : PageSource {
            bool release = false;
            FetchedPage fetchPage(const QString& address) override
            {
                // Fetching keeps processing events until the window releases it, with a 10-second
                // bound so a failure cannot hang the run.
                QElapsedTimer bound;
                bound.start();
                while (!release && bound.elapsed() < 10000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                FetchedPage page;
                page.outcome = FetchedPage::Outcome::Read;
                page.address = address;
                page.text = QStringLiteral("words");
                return page;
            }
        } pages;
        int ended = 0;
        MainWindowServices s;
        s.dialogs = &m_dialogs;
        s.desktop = &m_desktop;
        s.probeProvider = present;
        s.programFolder = makeProgramFolder(true, false);
        s.pages = &pages;
        s.endProgramNow = [&] {
            ++ended;
            pages.release = true;
        };
        m_window = std::make_unique<MainWindow>(s);
        m_window->load();
        m_window->show();
        m_window->sites().append(QStringLiteral("example.com"));
        // The close arrives 50 ms into the run, while the fetch is still waiting, and must call
        // endProgramNow exactly once.
        QTimer::singleShot(50, m_window.get(), [&] { m_window->close(); });
        control<QPushButton>(control::startCounting)->click();
        QCOMPARE(ended, 1);
        // Once the run is over, closing does not call endProgramNow again.
        m_window->close(); // idle now: an ordinary close
        QCOMPARE(ended, 1);
    }

    void excelTestWithoutSpreadsheetApplication()
    {
        load(present);
        // The flag is changed after load, and the window sees the change through the lambda the
        // next time it asks.
        m_spreadsheetApp = false;
        QVERIFY(!m_window->spreadsheetApplicationAvailable());
        // Asking for availability while no spreadsheet program is registered shows the test
        // message once.
        QCOMPARE(m_dialogs.informations, QStringList{noSpreadsheetTestMessage()});
        m_window->results().append(QStringLiteral("w"), QStringLiteral("1"));
        control<QPushButton>(control::exportResults)->click();
        // Exporting without a spreadsheet program shows the test message again and then the
        // no-spreadsheet message, and writes no cells.
        QCOMPARE(m_dialogs.informations,
                 (QStringList{noSpreadsheetTestMessage(), noSpreadsheetTestMessage(),
                              noSpreadsheetMessage()}));
        QVERIFY(m_sheetLog.isEmpty());
        m_spreadsheetApp = true;
        // Once the program is registered again, the query succeeds without adding a message.
        QVERIFY(m_window->spreadsheetApplicationAvailable());
        QCOMPARE(m_dialogs.informations.size(), 3);
    }
};

TV_TEST_MAIN(TestMainWindow, QApplication)
#include "test_mainwindow.moc"
