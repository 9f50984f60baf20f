#pragma once
// The window's menu bar: every menu command with its text, object name and shortcuts, in the
// menus' order. The window connects each command to what it does.
#include <QKeySequence>
#include <QList>

class QAction;
class QMenu;
class QMenuBar;
class QString;
class QWidget;

namespace tv {

class WindowMenus {
public:
    // Makes the bar; the window puts it into its layout.
    explicit WindowMenus(QWidget& window);

    QMenuBar* bar() const { return m_bar; }

    // A command that adds sites, put in the File menu with the others.
    void addSiteCommand(QAction* action);
    // A command under Help.
    void addHelpCommand(QAction* action);

    // File.
    QAction* loadSites = nullptr;
    QAction* saveResults = nullptr;
    QAction* addLocalFiles = nullptr;
    QAction* exportFile = nullptr;
    QAction* quit = nullptr;
    // Edit.
    QAction* undo = nullptr;
    QAction* copySelected = nullptr;
    QAction* copyAll = nullptr;
    QAction* find = nullptr;
    QAction* removeSelected = nullptr;
    // Count.
    QAction* start = nullptr;
    QAction* stop = nullptr;
    QAction* collectFailures = nullptr;
    QAction* retryFailed = nullptr;
    // View.
    QAction* countedText = nullptr;
    QAction* concordance = nullptr;
    QAction* wordChart = nullptr;

private:
    QMenuBar* m_bar = nullptr;
    QMenu* m_file = nullptr;
    QMenu* m_help = nullptr;
};

} // namespace tv
