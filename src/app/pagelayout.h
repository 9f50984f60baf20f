#pragma once
// Where each control of the window's page stands at the size the layout was drawn for, and how
// it follows a resize: the extra width goes to every control that spans the page (halves to the
// buttons standing two by two), the extra height to the two lists in proportion to their
// heights, so that the controls keep their order and nothing overlaps.
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace tv {

class PageLayout {
public:
    // The page at the size the layout was drawn for (8040 x 10035 twips).
    static constexpr QSize kDefaultSize{536, 669};
    // How far the two lists may shrink below their default heights.
    static constexpr int kListShrink = 50;

    // Takes the places of the page's own controls as they stand, at the default size.
    void remember(const QWidget& page, const QWidget* siteList, const QWidget* resultsList);
    // Places the controls for a page of this size.
    void apply(QSize pageSize) const;

private:
    enum class Across { Full, LeftHalf, RightHalf };
    enum class Down { Fixed, SitesGrow, BelowSites, ResultsGrow, BelowResults };
    struct Place {
        QWidget* widget;
        QRect base;
        Across across;
        Down down;
    };
    std::vector<Place> m_places;
};

} // namespace tv
