// The menu bar's commands connected to the window: most press a button or run a command the
// window has anyway; copying the selected result rows is the menu's own.
#include "app/mainwindow.h"

#include "app/windowcontrols.h"
#include "app/windowmenus.h"
#include "platform/guard.h"
#include "results/copyresults.h"
#include "results/resultrows.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tv {

namespace {

// The selected rows of the results as shown, in the order shown: what Ctrl+C copies.
class SelectedRows : public ResultRows {
public:
    SelectedRows(const ShownRows& shown, QList<int> rows) : m_shown(shown), m_rows(std::move(rows))
    {
    }
    int columns() const override { return m_shown.columns(); }
    QString caption(int column) const override { return m_shown.caption(column); }
    int rows() const override { return int(m_rows.size()); }
    QString cell(int row, int column) const override
    {
        return m_shown.cell(m_rows.value(row - 1), column);
    }
    // Picked by hand: copied whether ticked or not.
    bool isChecked(int) const override { return true; }

private:
    const ShownRows& m_shown;
    QList<int> m_rows;
};

} // namespace

void MainWindow::buildMenus()
{
    m_menus = std::make_unique<WindowMenus>(*this);
    static_cast<QVBoxLayout*>(layout())->setMenuBar(m_menus->bar());
    const WindowMenus& m = *m_menus;

    connect(m.loadSites, &QAction::triggered, m_loadSitesFromFiles, &QPushButton::click);
    connect(m.saveResults, &QAction::triggered, m_saveResultsAsText, &QPushButton::click);
    connect(m.exportFile, &QAction::triggered, this,
            [this] { command(control::exportResults, [this] { exportToFile(); }); });
    connect(m.quit, &QAction::triggered, this, &QWidget::close);

    m.undo->setEnabled(m_removals.available());
    connect(&m_removals, &RemovalUndo::availableChanged, m.undo, &QAction::setEnabled);
    connect(m.undo, &QAction::triggered, this, &MainWindow::undoRemoval);
    connect(m.copySelected, &QAction::triggered, this, &MainWindow::copySelectedResults);
    connect(m.copyAll, &QAction::triggered, m_copyResults, &QPushButton::click);
    connect(m.find, &QAction::triggered, this, [this] {
        m_findResults->setFocus(Qt::ShortcutFocusReason);
        m_findResults->selectAll();
    });
    connect(m.removeSelected, &QAction::triggered, this, &MainWindow::removeSelectedRows);

    connect(m.start, &QAction::triggered, this, [this] {
        if (!m_counting)
            startOrStopCounting();
    });
    connect(m.stop, &QAction::triggered, this, &MainWindow::stopCounting);
    connectSiteStatusCommands();
    connectViewMenu();

    // The page keeps the size the layout was drawn for; the menu bar comes on top of it.
    resize(width(), height() + m_menus->bar()->sizeHint().height());
}

void MainWindow::addSiteCommand(QAction* action)
{
    m_menus->addSiteCommand(action);
}

void MainWindow::addHelpCommand(QAction* action)
{
    m_menus->addHelpCommand(action);
}

void MainWindow::copySelectedResults()
{
    // In the find box, Ctrl+C copies its text as usual.
    if (m_findResults->hasFocus()) {
        m_findResults->copy();
        return;
    }
    QList<int> rows;
    for (const QModelIndex& index : m_resultsList->selectionModel()->selectedRows())
        rows << index.row() + 1;
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return;
    runUnguarded(windowLocation("CopySelected"),
                 [&] { copyAlignedResults(SelectedRows(m_shown, rows), *m_services.desktop); });
}

} // namespace tv
