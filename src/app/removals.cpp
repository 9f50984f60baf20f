// Beyond the original window: removing the selected rows of either list with Delete, and
// undoing the last removal or clear of either list with Ctrl+Z (kept by RemovalUndo).
#include "app/mainwindow.h"

#include "app/windowcontrols.h"
#include "platform/guard.h"

#include <QAction>
#include <QTreeView>

namespace tv {

// Delete: the selected rows of the list that has the focus, as a double-click removes one.
void MainWindow::removeSelectedRows()
{
    QTreeView* list = m_resultsList->hasFocus() ? m_resultsList
                      : m_siteList->hasFocus()  ? m_siteList
                                                : nullptr;
    if (!list)
        return;
    QList<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows << index.row() + 1;
    if (rows.isEmpty())
        return;
    if (list == m_siteList) {
        std::sort(rows.begin(), rows.end());
        runUnguarded(eventLocation(control::siteList, "KeyDown"), [&] {
            if (!m_pointer.busy())
                m_removals.changeSites([&] { m_sites.removeAtRows(rows); });
        });
        return;
    }
    runUnguarded(eventLocation(control::resultsList, "KeyDown"), [&] {
        QList<int> listRows;
        for (int shown : rows)
            listRows << m_shown.sourceRow(shown);
        removeResultRows(listRows);
    });
}

void MainWindow::undoRemoval()
{
    if (m_pointer.busy()) {
        m_removals.forget();
        return;
    }
    runUnguarded(windowLocation("Undo"), [&] { m_removals.undo(); });
}

// A double-click or Delete on the results list; refused while busy.
void MainWindow::removeResultRows(const QList<int>& rows)
{
    if (m_pointer.busy())
        return;
    m_removals.removeResultRows(rows);
}

} // namespace tv
