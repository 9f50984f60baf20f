/*
 * Adds two commands to the main window, one for each kind of AddPagesDialog, shown in its context
 * menu and among its site commands. Each page a dialog hands over goes to addReceivedPage, which
 * stores it in a network page source made on first use.
 */
#include "app/addpagescommands.h"

#include "app/addpagesdialog.h"
#include "app/mainwindow.h"
#include "network/networkpagesource.h"

#include <QAction>

namespace tv {

namespace {

void addCommand(MainWindow& window, AddPagesDialog::Kind kind, const QString& text,
                const QString& name)
{
    // The window is the action's parent, so the lambda's reference to the window lasts as long as
    // the action.
    auto* action = new QAction(text, &window);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, &window, [&window, kind] {
        // Window-modal, but not waited for: the window keeps its events while the dialog runs.
        auto* dialog = new AddPagesDialog(
            kind, window.sites(),
            [&window](CrawledPage&& page) {
                // A handed-over page is stored as a 200 answer with the crawl's body, content type
                // and truncation flag.
                window.addReceivedPage(page.address,
                                       {page.address, std::move(page.body),
                                        std::move(page.contentType), 200, page.truncated});
            },
            &window);
        // The dialog is deleted on close, so each trigger makes a fresh one.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    window.addAction(action);
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    window.addSiteCommand(action);
}

} // namespace

void addPagesCommands(MainWindow& window)
{
    addCommand(window, AddPagesDialog::Kind::Sitemap, QStringLiteral("Add Pages From Sitemap..."),
               QStringLiteral("addPagesFromSitemapAction"));
    addCommand(window, AddPagesDialog::Kind::Crawl, QStringLiteral("Add Site (follow links)..."),
               QStringLiteral("addSiteFollowingLinksAction"));
}

void MainWindow::addReceivedPage(const QString& address, ReceivedPage page)
{
    // A page source of the caller's (a test's) is its own business.
    if (m_services.pages)
        return;
    // The network page source is made when the first page arrives, not before.
    if (!m_networkPages)
        m_networkPages = std::make_unique<NetworkPageSource>();
    m_networkPages->addReceived(address, std::move(page));
}

} // namespace tv
