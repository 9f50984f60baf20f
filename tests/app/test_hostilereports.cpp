// What a hostile server sends ends up in the window's boxes: it is shown as the characters it
// is, never read as markup. The server runs in this process on 127.0.0.1.
#include "app/widgetdialogs.h"
#include "network/networkpagesource.h"
#include "support/httpserver.h"
#include "support/recorders.h"
#include "support/testenv.h"

#include <QApplication>
#include <QLabel>

using tv::test::HttpFixture;
// Registering the fixture type lets it serve as a QTest data column.
Q_DECLARE_METATYPE(HttpFixture)

class TestHostileReports : public QObject {
    Q_OBJECT
private slots:
    void serverMarkupShownAsText_data();
    void serverMarkupShownAsText();
};

void TestHostileReports::serverMarkupShownAsText_data()
{
    QTest::addColumn<HttpFixture>("fixture");
    QTest::addColumn<QString>("markup");
    // Markup and a link placed in the reason phrase of a 402 status line.
    const QByteArray licence = "<h1 style=\"color:red\">Your licence has expired</h1> "
                               "<a href=\"http://renew.example/\">renew here</a>";
    HttpFixture status = HttpFixture::error(402);
    status.reason = licence;
    QTest::newRow("status line") << status << QString::fromLatin1(licence);
    // The second row puts the markup in the content type of an ordinary page.
    QTest::newRow("content type") << HttpFixture::page(
                                         "x", "<b>bold</b>/<a href=\"http://x.example/\">link</a>")
                                  << "<b>bold</b>/<a href=\"http://x.example/\">link</a>";
}

void TestHostileReports::serverMarkupShownAsText()
{
    QFETCH(HttpFixture, fixture);
    QFETCH(QString, markup);
    tv::test::HttpServer server;
    QVERIFY(server.isListening());
    server.serve(QStringLiteral("/x"), fixture);
    tv::NetworkPageSource source;
    // The sink is created before the fetch so that it catches the report.
    tv::test::RecordingSink sink;
    tv::fetchUrl(source, server.url(QStringLiteral("/x")));
    QCOMPARE(sink.reports.size(), 1);
    const QString report = sink.reports.first();
    // The report must hold the markup character for character, neither escaped nor stripped.
    QVERIFY2(report.contains(markup), qPrintable(report));

    // The report box as the window shows it.
    const auto box = tv::makeMessageBox(QMessageBox::Warning, QStringLiteral("Application Error"),
                                        report, QMessageBox::Ok, nullptr);
    // QMessageBox gives its text label the object name qt_msgbox_label, which is how the test
    // finds it.
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    // With Qt::PlainText the tags show as characters; automatic detection could render the link as
    // rich text.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), report);
}

// QApplication, because the message box is a widget.
TV_TEST_MAIN(TestHostileReports, QApplication)
#include "test_hostilereports.moc"
