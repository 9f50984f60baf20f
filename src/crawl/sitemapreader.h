#pragma once
// The page addresses a site lists in its sitemaps: from a sitemap's address, or from a bare site
// address through the Sitemap lines of its robots.txt (else /sitemap.xml). Sitemap index files
// are followed to a bounded depth; files are read one at a time, in order, and the whole reading
// has a deadline. A sitemap speaks for its own site only: what it names elsewhere is left out.
#include "crawl/resourcefetcher.h"
#include "crawl/sitemapcontent.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <deque>

namespace tv {

struct SitemapOptions {
    SitemapLimits file;
    int maxDepth = 2;         // index files inside index files (the protocol allows none)
    int maxSitemaps = 200;    // files read in all
    int maxAddresses = 50000; // page addresses in all
    // The whole reading, index and sitemaps: what is not in by then is left unread, and named.
    std::chrono::milliseconds deadline{std::chrono::minutes(3)};
    QByteArray productToken = "tallyvane";
};

class SitemapReader : public QObject {
    Q_OBJECT
public:
    // `fetcher` must outlive the reader.
    SitemapReader(ResourceFetcher& fetcher, SitemapOptions options = {}, QObject* parent = nullptr);
    ~SitemapReader() override;

    // Starts reading. "example.com" or "https://example.com/" looks for the site's sitemaps;
    // any other address is read as a sitemap itself. Call once.
    void start(const QString& address);
    // Ends the reading; the addresses found so far stay. finished() follows once.
    void stop();
    bool isRunning() const { return m_running; }

    // Page addresses in the order the sitemaps list them, each once.
    const QStringList& addresses() const { return m_addresses; }
    // Sitemaps that could not be read, or not to their end, and limits reached.
    const QStringList& notices() const { return m_notices; }
    int sitemapsRead() const { return m_sitemapsRead; }

signals:
    void progress(int addresses, int sitemapsRead);
    void finished();

private:
    struct Pending {
        QString url;
        int depth = 0;
        bool guessed = false; // /sitemap.xml, tried because robots.txt named no sitemap
        // The site it was named on, which its redirects may not leave; "" for the address the
        // reading began with, which may lead anywhere (the site is where it lands).
        QString site;
        int hops = 0;
    };

    void onRobots(const FetchedResource& resource, const QUrl& site);
    void next();
    void onSitemap(const FetchedResource& resource, const Pending& sitemap);
    void fetchSitemap(const Pending& sitemap);
    bool onRedirect(const FetchedResource& resource, const Pending& sitemap);
    void onDeadline();
    void noticeOnce(int kind, const QString& text);
    void noticeOtherSites();
    void finish();

    ResourceFetcher& m_fetcher;
    SitemapOptions m_options;
    bool m_started = false;
    bool m_running = false;
    quint64 m_ticket = 0;
    QString m_current; // the address being read
    QTimer m_deadline;
    std::deque<Pending> m_pending;
    QSet<QString> m_sitemapsSeen;
    QSet<QString> m_seen;
    QStringList m_addresses;
    QStringList m_notices;
    QSet<int> m_noticed;
    int m_sitemapsRead = 0;
    // Entries and sitemaps named on other sites, left out, and the first of each.
    int m_otherEntries = 0;
    QString m_firstOtherEntry;
    int m_otherSitemaps = 0;
    QString m_firstOtherSitemap;
};

} // namespace tv
