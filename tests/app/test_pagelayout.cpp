// The page's layout as a part of its own: at the default size every control keeps its place; a
// larger page widens what spans it, splits the extra width between the two halves, and gives
// the extra height to the two lists in proportion, keeping the controls in order.
#include "app/pagelayout.h"
#include "support/testenv.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace tv;

namespace {

// A page like the window's: a list, two buttons side by side, a second list, a bar below.
struct Page {
    QWidget page;
    QWidget* sites = new QWidget(&page);
    QWidget* left = new QWidget(&page);
    QWidget* right = new QWidget(&page);
    QWidget* results = new QWidget(&page);
    QWidget* bar = new QWidget(&page);
    PageLayout layout;

    Page()
    {
        sites->setGeometry(8, 8, 520, 100);
        left->setGeometry(8, 120, 256, 27);
        right->setGeometry(272, 120, 256, 27);
        results->setGeometry(8, 400, 520, 200);
        bar->setGeometry(8, 620, 520, 27);
        layout.remember(page, sites, results);
    }
};

} // namespace

class TestPageLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultSizeKeepsPlaces()
    {
        Page p;
        const QRect before = p.right->geometry();
        p.layout.apply(PageLayout::kDefaultSize);
        QCOMPARE(p.right->geometry(), before);
        QCOMPARE(p.sites->geometry(), QRect(8, 8, 520, 100));
        QCOMPARE(p.bar->geometry(), QRect(8, 620, 520, 27));
    }

    void largerPage_data()
    {
        QTest::addColumn<QSize>("extra");
        QTest::newRow("wider") << QSize(100, 0);
        QTest::newRow("taller") << QSize(0, 300);
        QTest::newRow("both, odd width") << QSize(101, 31);
        QTest::newRow("shorter than drawn") << QSize(0, -100);
    }
    void largerPage()
    {
        QFETCH(QSize, extra);
        Page p;
        p.layout.apply(PageLayout::kDefaultSize + extra);

        const int dx = extra.width();
        const int dy = std::max(extra.height(), -2 * PageLayout::kListShrink);
        // The lists take the height in proportion to their own (100 : 200).
        const int sitesExtra = dy * 100 / 300;
        QCOMPARE(p.sites->geometry(), QRect(8, 8, 520 + dx, 100 + sitesExtra));
        QCOMPARE(p.results->geometry(),
                 QRect(8, 400 + sitesExtra, 520 + dx, 200 + dy - sitesExtra));
        QCOMPARE(p.bar->geometry(), QRect(8, 620 + dy, 520 + dx, 27));
        // The halves share the width and still meet where they met.
        QCOMPARE(p.left->geometry(), QRect(8, 120 + sitesExtra, 256 + dx / 2, 27));
        QCOMPARE(p.right->geometry(), QRect(272 + dx / 2, 120 + sitesExtra, 256 + dx - dx / 2, 27));
        QCOMPARE(p.right->geometry().left() - p.left->geometry().right(), 9);
    }
};

TV_TEST_MAIN(TestPageLayout, QApplication)
#include "test_pagelayout.moc"
