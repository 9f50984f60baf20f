// The window's control table: the locations its commands name in their reports, and the
// captions with their access keys.
#include "app/windowcontrols.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QTest>

using namespace tv;

// Registering ReportLocation as a metatype lets it serve as a QTest column type through addColumn
// and QFETCH.
Q_DECLARE_METATYPE(tv::ReportLocation)

class TestWindowControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every window procedure's location text, as its reports show it.
    void locationTexts_data()
    {
        QTest::addColumn<ReportLocation>("location");
        QTest::addColumn<QString>("text");
        // Each case is a name, a location built by one of four helpers, and the expected
        // form-and-procedure text.
        const auto row = [](const char* name, const ReportLocation& location, const char* text) {
            QTest::newRow(name) << location << QString::fromLatin1(text);
        };
        row("load", windowLoadLocation(), "Form1.Form_Load");
        row("addOneUrl", clickLocation(control::addOneUrl), "Form1.PushButton7_Click");
        row("loadSampleSites", clickLocation(control::loadSampleSites), "Form1.PushButton8_Click");
        row("clearSiteList", clickLocation(control::clearSiteList), "Form1.PushButton11_Click");
        row("loadSitesFromFiles", clickLocation(control::loadSitesFromFiles),
            "Form1.PushButton13_Click");
        row("removeSitesContaining", clickLocation(control::removeSitesContaining),
            "Form1.PushButton17_Click");
        row("removeSitesNotContaining", clickLocation(control::removeSitesNotContaining),
            "Form1.PushButton10_Click");
        row("startCounting", clickLocation(control::startCounting), "Form1.PushButton12_Click");
        row("clearResults", clickLocation(control::clearResults), "Form1.PushButton9_Click");
        row("saveResultsAsText", clickLocation(control::saveResultsAsText),
            "Form1.PushButton6_Click");
        row("copyResults", clickLocation(control::copyResults), "Form1.PushButton2_Click");
        row("exportResults", clickLocation(control::exportResults), "Form1.PushButton1_Click");
        // eventLocation puts the event name after an underscore, as "Click" and "DblClick" show.
        row("optionClick", eventLocation(control::databaseMethod, "Click"), "Form1.Option3_Click");
        row("listDoubleClick", eventLocation(control::siteList, "DblClick"),
            "Form1.ListView1_DblClick");
        // windowLocation keeps the procedure name just as it is given.
        row("windowProcedure", windowLocation("openSiteFiles"), "Form1.openSiteFiles");
    }
    void locationTexts()
    {
        QFETCH(ReportLocation, location);
        QFETCH(QString, text);
        // locationText adds a fixed prefix ending in a dot in front and one space after, so the
        // load case becomes that prefix, then "Form1.Form_Load", then a space.
        QCOMPARE(locationText(location), QStringLiteral("in Corvantis2021/08/31.") + text + u' ');
    }

    void labels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // labelOf puts "&" before the access key letter of the caption.
        QTest::newRow("key at the first letter") << labelOf(control::addOneUrl) << "&Add One URL";
        QTest::newRow("key inside the caption") << labelOf(control::clearSiteList) << "Clea&r List";
        // The key letter "m" occurs in both "Sample" and "Example", and the "&" goes before the
        // first one.
        QTest::newRow("first occurrence of the letter")
            << labelOf(control::loadSampleSites) << "Load Sa&mple/Example Sites";
        // A control without a key gives its plain caption, and one without a caption gives an
        // empty string.
        QTest::newRow("no key") << labelOf(control::optionsFrame) << "Options";
        QTest::newRow("no caption") << labelOf(control::siteList) << "";
    }
    void labels()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(label, expected);
    }

    // Each control of the tab order once, under a name of its own.
    void tabOrderNamesAreUnique()
    {
        QStringList names;
        // Each name is checked against the names seen so far, and the failure message is the name
        // that repeats.
        for (const WindowControl& control : kTabOrder) {
            QVERIFY2(!names.contains(QString::fromLatin1(control.name)), control.name);
            names << QString::fromLatin1(control.name);
        }
    }
};

TV_TEST_MAIN(TestWindowControls, QCoreApplication)
#include "test_windowcontrols.moc"
