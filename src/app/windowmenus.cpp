// Beyond the original window: the menu bar, with the usual shortcuts for the commands the
// buttons carry and for those the window adds (copying the selected rows, finding, removing
// the selected rows, undoing a removal, exporting, stopping a run, the views).
#include "app/windowmenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tv {

namespace {

// Adds one menu command with its text, object name and keys; an empty key list, as for Add Local
// Files, leaves it without a shortcut.
QAction* addCommand(QMenu* menu, const QString& text, const QString& name,
                    const QList<QKeySequence>& keys)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setShortcuts(keys);
    // Window context makes the keys work while the window holding the bar is active, not only
    // while its menu is open.
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

} // namespace

// The bar is parented to the window, and each menu and action to the bar or its menu, so Qt
// deletes them with the window. The order of the calls below is the order in the menus.
WindowMenus::WindowMenus(QWidget& window)
{
    m_bar = new QMenuBar(&window);
    m_bar->setObjectName(QStringLiteral("menuBar"));

    m_file = m_bar->addMenu(QStringLiteral("&File"));
    loadSites = addCommand(m_file, QStringLiteral("&Load Sites From File..."),
                           QStringLiteral("loadSitesAction"), {QKeySequence::Open});
    saveResults = addCommand(m_file, QStringLiteral("&Save Results As Text File..."),
                             QStringLiteral("saveResultsAction"), {QKeySequence::Save});
    // After the other ways of adding sites.
    addLocalFiles = addCommand(m_file, QStringLiteral("Add &Local Files..."),
                               QStringLiteral("addLocalFilesAction"), {});
    // No standard key exists for exporting, so Ctrl+E is given directly.
    exportFile = addCommand(m_file, QStringLiteral("&Export..."), QStringLiteral("exportAction"),
                            {QKeySequence(Qt::CTRL | Qt::Key_E)});
    m_file->addSeparator();
    quit = addCommand(m_file, QStringLiteral("&Quit"), QStringLiteral("quitAction"),
                      {QKeySequence::Quit});

    QMenu* edit = m_bar->addMenu(QStringLiteral("&Edit"));
    undo = addCommand(edit, QStringLiteral("&Undo Removal"), QStringLiteral("undoAction"),
                      {QKeySequence::Undo});
    edit->addSeparator();
    copySelected = addCommand(edit, QStringLiteral("&Copy Selected Results"),
                              QStringLiteral("copySelectedAction"), {QKeySequence::Copy});
    copyAll = addCommand(edit, QStringLiteral("Copy &All Results"), QStringLiteral("copyAllAction"),
                         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    find = addCommand(edit, QStringLiteral("&Find in Results"), QStringLiteral("findAction"),
                      {QKeySequence::Find});
    removeSelected = addCommand(edit, QStringLiteral("&Remove Selected Rows"),
                                QStringLiteral("removeSelectedAction"), {QKeySequence::Delete});

    QMenu* count = m_bar->addMenu(QStringLiteral("&Count"));
    // Return on the main keyboard and Enter on the keypad are different keys, so both Ctrl forms
    // are listed alongside F5.
    start = addCommand(count, QStringLiteral("&Start Counting"), QStringLiteral("startAction"),
                       {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return),
                        QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    stop = addCommand(count, QStringLiteral("S&top Counting"), QStringLiteral("stopAction"),
                      {QKeySequence(Qt::Key_Escape)});
    count->addSeparator();
    // Added directly, without a shortcut; collectFailures is a checkable toggle, not a one-shot
    // command.
    collectFailures = count->addAction(QStringLiteral("&Collect Failures in the Site List"));
    collectFailures->setObjectName(QStringLiteral("collectFailuresAction"));
    collectFailures->setCheckable(true);
    retryFailed = count->addAction(QStringLiteral("&Retry Failed Sites"));
    retryFailed->setObjectName(QStringLiteral("retryFailedAction"));

    QMenu* view = m_bar->addMenu(QStringLiteral("&View"));
    // Each view command gets a single key, and its object name is given as a Latin-1 C string.
    const auto addView = [view](const QString& text, const char* name, QKeySequence key) {
        QAction* action = view->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        return action;
    };
    countedText = addView(QStringLiteral("Counted &Text of the Site"), "countedTextAction",
                          QKeySequence(Qt::CTRL | Qt::Key_T));
    concordance = addView(QStringLiteral("&Uses of the Word"), "concordanceAction",
                          QKeySequence(Qt::CTRL | Qt::Key_U));
    wordChart = addView(QStringLiteral("&Chart of the Top Words..."), "wordChartAction",
                        QKeySequence(Qt::CTRL | Qt::Key_B));

    // The Help menu is left empty here; addHelpCommand fills it.
    m_help = m_bar->addMenu(QStringLiteral("&Help"));
}

// Each call inserts just before Export, so several site commands keep the order of the calls,
// after Add Local Files. It needs the constructor's m_file and exportFile.
void WindowMenus::addSiteCommand(QAction* action)
{
    // With the other ways of adding sites, before the commands of the results.
    m_file->insertAction(exportFile, action);
}

void WindowMenus::addHelpCommand(QAction* action)
{
    // Appended, so Help lists its commands in the order of the calls.
    m_help->addAction(action);
}

} // namespace tv
