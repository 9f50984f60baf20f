// The window's page: the controls' places at the default size, and the room a larger window
// gives to the two lists.
#include "app/pagelayout.h"

#include <QWidget>
#include <algorithm>

namespace tv {

// Must run while the page is at kDefaultSize, since apply adds each size difference to these
// recorded rectangles; a control's vertical class comes from where its top edge lies relative to
// the bottom of the site list and the top of the results list.
void PageLayout::remember(const QWidget& page, const QWidget* siteList, const QWidget* resultsList)
{
    const int sitesBottom = siteList->geometry().bottom();
    const int resultsTop = resultsList->geometry().top();
    m_places.clear();
    for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        Place p{w, w->geometry(), Across::Full, Down::Fixed};
        // A control narrower than half the default width (268) counts as a half; for example,
        // width 200 with its left edge at 280 becomes RightHalf.
        if (p.base.width() < kDefaultSize.width() / 2)
            p.across =
                p.base.left() < kDefaultSize.width() / 2 ? Across::LeftHalf : Across::RightHalf;
        if (w == siteList)
            p.down = Down::SitesGrow;
        else if (w == resultsList)
            p.down = Down::ResultsGrow;
        else if (p.base.top() > resultsTop)
            p.down = Down::BelowResults;
        else if (p.base.top() > sitesBottom)
            p.down = Down::BelowSites;
        m_places.push_back(p);
    }
}

void PageLayout::apply(QSize pageSize) const
{
    const int dx = std::max(0, pageSize.width() - kDefaultSize.width());
    // Widths never shrink, while heights may drop by at most 100 in total, shared by the two
    // lists.
    const int dy = std::max(-2 * kListShrink, pageSize.height() - kDefaultSize.height());
    // These start at 1 so the divisor below is never zero when a list was not found.
    int sitesHeight = 1;
    int resultsHeight = 1;
    for (const Place& p : m_places) {
        if (p.down == Down::SitesGrow)
            sitesHeight = p.base.height();
        else if (p.down == Down::ResultsGrow)
            resultsHeight = p.base.height();
    }
    // For example, sites 200 high, results 300 high and dy 100 give sitesExtra 40 and resultsExtra
    // 60; the results list takes the remainder of the integer division, so the two always add up
    // to dy.
    const int sitesExtra = dy * sitesHeight / (sitesHeight + resultsHeight);
    const int resultsExtra = dy - sitesExtra;
    // With an odd dx such as 5, left halves grow by 2 and right halves move right by 2 and grow by
    // 3, so paired buttons still meet and fill the width.
    const int leftExtra = dx / 2;
    for (const Place& p : m_places) {
        QRect r = p.base;
        switch (p.across) {
        case Across::Full:
            r.setWidth(r.width() + dx);
            break;
        case Across::LeftHalf:
            r.setWidth(r.width() + leftExtra);
            break;
        case Across::RightHalf:
            r.translate(leftExtra, 0);
            r.setWidth(r.width() + dx - leftExtra);
            break;
        }
        switch (p.down) {
        case Down::Fixed:
            break;
        case Down::SitesGrow:
            r.setHeight(r.height() + sitesExtra);
            break;
        case Down::BelowSites:
            r.translate(0, sitesExtra);
            break;
        case Down::ResultsGrow:
            // The results list moves down by the site list's growth and then grows by its own
            // share.
            r.translate(0, sitesExtra);
            r.setHeight(r.height() + resultsExtra);
            break;
        case Down::BelowResults:
            r.translate(0, sitesExtra + resultsExtra);
            break;
        }
        p.widget->setGeometry(r);
    }
}

} // namespace tv
