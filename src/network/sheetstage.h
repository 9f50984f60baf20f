#pragma once
// The step that reads a page with its style sheets: it decodes the page in a worker, finds the
// sheets it links, has them loaded through the run's own downloads (so they share the run's
// per-host limit, time limits and cancelling, and are kept for the whole run), and attaches
// page and sheets for the text step. A sheet that fails is left out with a note on the page.
#include "network/pagestage.h"
#include "network/pagetrouble.h"
#include "style/sheetloader.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <memory>
#include <utility>

namespace tv {

class Download;

// Why a sheet's download gave no sheet: the download's own trouble, or a sheet past `maxBytes`
// (a part of a sheet is no use); no trouble when the sheet came whole.
PageTrouble sheetTrouble(const Download& download, qint64 maxBytes);

class SheetStage : public QObject, public PageStage {
    Q_OBJECT
public:
    explicit SheetStage(css::SheetLimits limits = {}, QObject* parent = nullptr);
    ~SheetStage() override;

    void process(const std::shared_ptr<DownloadedPage>& page, StageNetwork& network,
                 std::function<void()> done) override;

    // A new run fetches its sheets afresh.
    void forgetSheets() { m_loader.forgetSheets(); }
    // The run's downloads were ended: no sheet still coming will arrive.
    void cancelAll()
    {
        m_loader.cancelAll();
        m_fetcher.running->clear();
    }

    // Over the run so far: sheets downloaded, and requests answered from those kept.
    int downloads() const { return m_loader.downloads(); }
    int cacheHits() const { return m_loader.cacheHits(); }

private:
    // The loader's downloads, made through the network of the page that asked.
    class Fetcher : public css::SheetFetcher {
    public:
        void fetchSheet(const QUrl& url, qint64 maxBytes,
                        std::function<void(const css::SheetDownload&)> done) override;
        void cancelSheet(const QUrl& url) override;
        StageNetwork* network = nullptr;
        DownloadedPage rankedWith; // only its place in the run: the sheets rank with their page
        // Downloads under way, by address: the network that runs each and its ticket there.
        using Running = QHash<QString, std::pair<StageNetwork*, quint64>>;
        std::shared_ptr<Running> running = std::make_shared<Running>();
    };

    void loadSheets(const std::shared_ptr<DownloadedPage>& page, StageNetwork& network,
                    std::function<void()> done);

    Fetcher m_fetcher;
    css::SheetLoader m_loader;
    QThreadPool m_workers;
};

} // namespace tv
