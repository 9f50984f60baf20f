// The main window's frame: the controls' page inside a scroll area (so that a small screen or a
// large scale still reaches every control), laid out by PageLayout, and the size, position and
// result column widths kept in the settings.
#include "app/mainwindow.h"

#include "platform/settings.h"

#include <QEvent>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace tv {

namespace {

constexpr QSize kDefaultPage = PageLayout::kDefaultSize;
constexpr int kListShrink = PageLayout::kListShrink;

const QString kGeometryKey = QStringLiteral("WindowGeometry");

QString widthsKey(int columns)
{
    return QStringLiteral("ResultColumnWidths%1").arg(columns);
}

} // namespace

void MainWindow::buildPage()
{
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Tab goes through the controls, and the area scrolls to the one that takes the focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("controlsPage"));
    m_page->setAutoFillBackground(true);
    m_page->setMouseTracking(true);
    m_page->setMinimumSize(kDefaultPage.width(), kDefaultPage.height() - 2 * kListShrink);
    m_page->installEventFilter(this);
    m_scroll->setWidget(m_page);
    m_scroll->viewport()->setMouseTracking(true);
    frame->addWidget(m_scroll);
    resize(kDefaultPage);
    // Small enough for a 1280 x 1024 screen at twice the usual scale; the page scrolls then.
    setMinimumSize(320, 240);
}

void MainWindow::rememberPlaces()
{
    m_layout.remember(*m_page, m_siteList, m_resultsList);
    // Laid out now, as at the default size: the scroll area sizes the page only once shown.
    m_page->resize(kDefaultPage);
    m_layout.apply(m_page->size());
}

void MainWindow::restoreWindowState()
{
    if (!m_services.rememberFrame)
        return;
    const QByteArray geometry =
        QByteArray::fromBase64(readSetting(kGeometryKey, QString()).toLatin1());
    m_geometryRestored = !geometry.isEmpty() && restoreGeometry(geometry);
}

void MainWindow::saveWindowState()
{
    if (!m_services.rememberFrame)
        return;
    writeSetting(kGeometryKey, QString::fromLatin1(saveGeometry().toBase64()));
    QStringList widths;
    const QHeaderView* header = m_resultsList->header();
    for (int c = 0; c < header->count(); ++c)
        widths << QString::number(header->sectionSize(c));
    if (!widths.isEmpty())
        writeSetting(widthsKey(int(widths.size())), widths.join(u','));
}

// The widths the user left for this many columns, in place of the layout's.
void MainWindow::applyRememberedWidths()
{
    if (!m_services.rememberFrame)
        return;
    const int columns = m_resultsList->header()->count();
    if (columns == 0)
        return;
    const QStringList widths = readSetting(widthsKey(columns), QString()).split(u',');
    if (widths.size() != columns)
        return;
    for (int c = 0; c < columns; ++c) {
        bool ok = false;
        const int w = widths[c].toInt(&ok);
        if (ok && w > 0 && w < 10000)
            m_resultsList->header()->resizeSection(c, w);
    }
}

// A screen too small for the default size (or a large scale) gets a window that fits, with the
// page scrolling inside.
void MainWindow::fitToScreen()
{
    const QScreen* s = screen();
    if (!s || m_geometryRestored)
        return;
    const QRect room = s->availableGeometry();
    // Before the window manager has framed the window its frame is unknown: leave room for one.
    QSize frameExtra = frameGeometry().size() - geometry().size();
    if (frameExtra.isEmpty())
        frameExtra = QSize(16, 48);
    const QSize space = room.size() - frameExtra;
    QSize fits = size().boundedTo(space);
    if (fits == size())
        return;
    // A page cut short scrolls, and its scroll bar should not cover the controls.
    const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
    if (fits.height() < size().height())
        fits.setWidth(std::min(space.width(), fits.width() + bar));
    resize(fits);
    move(room.topLeft());
}

// Maximized as far as the screen goes, also where no window manager does it.
void MainWindow::showMaximizedOnScreen()
{
    if (const QScreen* s = screen())
        setGeometry(s->availableGeometry());
    m_geometryRestored = true;
    showMaximized();
}

bool MainWindow::pageEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        m_layout.apply(m_page->size());
    return false;
}

} // namespace tv
