/*
 * Reads a site's sitemaps one file at a time, asynchronously. start either queues the given
 * address as a sitemap or fetches robots.txt for a bare site; onRobots turns its Sitemap lines
 * into the queue. next takes one queued file and fetchSitemap requests it. Its answer reaches
 * onSitemap, which passes redirects to onRedirect, parses the body with readSitemap, and then
 * either puts an index's entries at the front of the queue or adds page addresses to the result.
 * At most one fetch is outstanding, tracked by m_ticket and m_current. finish is the single exit:
 * guarded by m_running, it emits finished() at most once.
 */
#include "crawl/sitemapreader.h"

#include "crawl/robotsrules.h"
#include "crawl/siteaddress.h"

namespace tv {

namespace {

// Keys for noticeOnce, so that each limit is reported once however often it is reached.
enum LimitNotice { TooDeep, TooManySitemaps, TooManyAddresses };

// The redirects one sitemap may take on its own site (the browsers' usual bound).
constexpr int kMaxRedirects = 20;
// Sitemaps named in the notice of what a deadline left unread.
constexpr int kNamedUnread = 5;

// With n 1 the singular text is used as it stands; otherwise %1 takes n, e.g. counted(3, "1 more",
// "%1 more") gives "3 more".
QString counted(qsizetype n, const char* one, const char* many)
{
    return n == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(n);
}

// Whole minutes when they divide evenly (180000 ms gives "3 minutes"); otherwise seconds to three
// significant digits (90000 ms gives "90 seconds", 12345 ms gives "12.3 seconds").
QString duration(std::chrono::milliseconds limit)
{
    const qint64 ms = limit.count();
    if (ms >= 60000 && ms % 60000 == 0)
        return counted(ms / 60000, "1 minute", "%1 minutes");
    return QStringLiteral("%1 seconds").arg(QString::number(double(ms) / 1000.0, 'g', 3));
}

} // namespace

SitemapReader::SitemapReader(ResourceFetcher& fetcher, SitemapOptions options, QObject* parent)
    : QObject(parent), m_fetcher(fetcher), m_options(std::move(options))
{
    // One deadline covers the whole reading, robots.txt included, so it fires at most once.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &SitemapReader::onDeadline);
}

// The fetch callbacks capture this, so an outstanding fetch is cancelled with the reader.
SitemapReader::~SitemapReader()
{
    if (m_ticket)
        m_fetcher.cancel(m_ticket);
}

void SitemapReader::start(const QString& address)
{
    // A second call is ignored, even after the reading has ended.
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    const QUrl url = crawlStartUrl(address);
    // finish is deferred to the event loop, so finished() is emitted after start returns, not
    // inside it. The deadline is never started on this path.
    if (normalisedAddress(url).isEmpty()) {
        m_notices << QStringLiteral("%1 is not the address of a web page: no sitemap was read.")
                         .arg(address.trimmed());
        QTimer::singleShot(0, this, &SitemapReader::finish);
        return;
    }
    m_deadline.start(m_options.deadline);
    const bool bareSite =
        (url.path().isEmpty() || url.path() == QLatin1String("/")) && !url.hasQuery();
    if (!bareSite) {
        m_pending.push_back({normalisedAddress(url), 0, false, {}, 0});
        next();
        return;
    }
    ResourceRequest request;
    request.url = robotsAddress(url).toString(QUrl::FullyEncoded);
    request.anyType = true;
    request.maxBytes = kMaxRobotsBytes;
    // Named here so that a deadline notice lists robots.txt as unread.
    m_current = request.url;
    m_ticket =
        m_fetcher.fetch(request, [this, url](const FetchedResource& r) { onRobots(r, url); });
}

void SitemapReader::onRobots(const FetchedResource& resource, const QUrl& site)
{
    // Cleared first, so that a later finish does not cancel a fetch that has already answered.
    m_ticket = 0;
    m_current.clear();
    if (resource.ok()) {
        // The site is where robots.txt was found (often the https address of the one typed).
        const QString own = siteOf(QUrl(resource.finalUrl));
        const RobotsRules rules = RobotsRules::parse(resource.body, m_options.productToken);
        for (const QString& sitemap : rules.sitemaps()) {
            const QUrl url(sitemap);
            const QString address = normalisedAddress(url);
            // Duplicates are dropped before the site test, so a repeated other-site sitemap is
            // counted once.
            if (address.isEmpty() || m_sitemapsSeen.contains(address))
                continue;
            m_sitemapsSeen.insert(address);
            if (siteOf(url) != own) {
                if (m_otherSitemaps++ == 0)
                    m_firstOtherSitemap = address;
                continue;
            }
            // The site is where robots.txt was found; the sitemap's redirects may not leave it.
            m_pending.push_back({address, 0, false, own, 0});
        }
    }
    // Reached when robots.txt failed or named nothing usable. The guess has no site, so its
    // redirects are followed freely, and guessed changes its failure notice.
    if (m_pending.empty()) {
        QUrl guess = site.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
        guess.setPath(QStringLiteral("/sitemap.xml"));
        m_pending.push_back({normalisedAddress(guess), 0, true, {}, 0});
    }
    next();
}

void SitemapReader::next()
{
    if (!m_running)
        return;
    if (m_pending.empty()) {
        finish();
        return;
    }
    // Checked before taking the next file, so the notice's count includes it among those not read.
    if (m_sitemapsRead >= m_options.maxSitemaps) {
        noticeOnce(TooManySitemaps,
                   QStringLiteral("Only the first %1 sitemaps were read; %2 more were not.")
                       .arg(m_options.maxSitemaps)
                       .arg(m_pending.size()));
        finish();
        return;
    }
    const Pending sitemap = m_pending.front();
    m_pending.pop_front();
    // Covers the start address and the guess, which were not marked before, so an index naming
    // them again is skipped.
    m_sitemapsSeen.insert(sitemap.url);
    fetchSitemap(sitemap);
}

void SitemapReader::fetchSitemap(const Pending& sitemap)
{
    ResourceRequest request;
    request.url = sitemap.url;
    request.anyType = true;
    request.maxBytes = m_options.file.maxBytes;
    // A sitemap named on a site takes its redirects one at a time, so that none leads off it.
    request.followRedirects = sitemap.site.isEmpty();
    m_current = sitemap.url;
    m_ticket = m_fetcher.fetch(
        request, [this, sitemap](const FetchedResource& r) { onSitemap(r, sitemap); });
}

bool SitemapReader::onRedirect(const FetchedResource& resource, const Pending& sitemap)
{
    // True only when another fetch was started. On false with a target set, onSitemap counts the
    // file as read and moves on.
    if (resource.redirectTarget.isEmpty())
        return false;
    const QUrl target(resource.redirectTarget);
    const QString address = normalisedAddress(target);
    if (address.isEmpty() || siteOf(target) != sitemap.site) {
        m_notices << QStringLiteral("The sitemap %1 was not read: it leads to %2, on another site.")
                         .arg(sitemap.url, resource.redirectTarget);
        return false;
    }
    // hops counts redirects already taken: twenty are followed, and the twenty-first is refused.
    if (sitemap.hops >= kMaxRedirects) {
        m_notices << QStringLiteral("The sitemap %1 was not read: it redirects more than %2 times.")
                         .arg(sitemap.url)
                         .arg(kMaxRedirects);
        return false;
    }
    // The hop keeps its depth, guessed flag and site, so it is judged as the file that was named.
    Pending hop = sitemap;
    hop.url = address;
    ++hop.hops;
    fetchSitemap(hop);
    return true;
}

void SitemapReader::onSitemap(const FetchedResource& resource, const Pending& sitemap)
{
    m_ticket = 0;
    m_current.clear();
    if (onRedirect(resource, sitemap))
        return;
    // Counted once per file, after its redirects, whether or not it could be read: maxSitemaps
    // bounds attempts, not successes.
    ++m_sitemapsRead;
    if (!resource.redirectTarget.isEmpty()) {
        next();
        return;
    }
    if (!resource.ok()) {
        if (sitemap.guessed)
            m_notices << QStringLiteral("No sitemap was found: robots.txt names none, and %1 "
                                        "could not be read (%2).")
                             .arg(sitemap.url, resource.trouble.report());
        else
            m_notices << resource.trouble.report();
        next();
        return;
    }
    // The final address is the base, so relative entries and the own-site test follow the place
    // the file was served from.
    const QUrl own(resource.finalUrl);
    const SitemapContent content =
        readSitemap(resource.body, own, m_options.file, resource.truncated);
    // Nothing was taken from such a file, so only the problem is told.
    if (content.kind == SitemapContent::Kind::NotASitemap) {
        m_notices
            << QStringLiteral("%1 was not read as a sitemap: %2").arg(sitemap.url, content.problem);
        next();
        return;
    }
    if (!content.problem.isEmpty())
        m_notices << QStringLiteral("The sitemap %1 was not read to its end: %2")
                         .arg(sitemap.url, content.problem);
    if (content.kind == SitemapContent::Kind::Index) {
        // An index's other-site entries are sitemaps, so they join the sitemap count, not the page
        // count.
        if (content.otherSites > 0 && m_otherSitemaps == 0)
            m_firstOtherSitemap = content.firstOtherSite;
        m_otherSitemaps += content.otherSites;
        // Top-level files have depth 0. With maxDepth 2, indexes at depths 0 and 1 are followed,
        // and one at depth 2 is not.
        if (sitemap.depth >= m_options.maxDepth) {
            noticeOnce(TooDeep, QStringLiteral("Sitemap index files nested more than %1 deep "
                                               "were not followed (%2).")
                                    .arg(m_options.maxDepth)
                                    .arg(sitemap.url));
        } else {
            // The named sitemaps come next, in their order, before the rest of the queue.
            std::deque<Pending> named;
            // The named sitemaps' redirects must stay on the site the index was served from.
            const QString site = siteOf(own);
            for (const QString& address : content.addresses) {
                // Marking a sitemap at queue time keeps a later index from queueing it twice.
                if (!m_sitemapsSeen.contains(address)) {
                    m_sitemapsSeen.insert(address);
                    named.push_back({address, sitemap.depth + 1, false, site, 0});
                }
            }
            // Depth first: with the queue [B], an index naming C and D leaves [C, D, B].
            m_pending.insert(m_pending.begin(), named.begin(), named.end());
        }
    } else {
        if (content.otherSites > 0 && m_otherEntries == 0)
            m_firstOtherEntry = content.firstOtherSite;
        m_otherEntries += content.otherSites;
        for (const QString& address : content.addresses) {
            if (m_seen.contains(address))
                continue;
            // Addresses already seen in earlier files are skipped above, so the cap counts
            // distinct pages. Progress is emitted before finish so that the final count is
            // signalled.
            if (m_addresses.size() >= m_options.maxAddresses) {
                noticeOnce(TooManyAddresses,
                           QStringLiteral("The sitemaps list more than %1 pages; only the first "
                                          "%1 were taken.")
                               .arg(m_options.maxAddresses));
                emit progress(int(m_addresses.size()), m_sitemapsRead);
                finish();
                return;
            }
            m_seen.insert(address);
            m_addresses << address;
        }
    }
    emit progress(int(m_addresses.size()), m_sitemapsRead);
    next();
}

void SitemapReader::onDeadline()
{
    if (!m_running)
        return;
    QStringList unread;
    // The file being fetched comes first, then the queue. Seven unread files give five names and
    // "2 more".
    if (!m_current.isEmpty())
        unread << m_current;
    for (const Pending& pending : m_pending)
        unread << pending.url;
    QString text =
        QStringLiteral("Reading the sitemaps was ended after %1").arg(duration(m_options.deadline));
    if (!unread.isEmpty()) {
        QStringList named = unread.first(std::min<qsizetype>(unread.size(), kNamedUnread));
        if (unread.size() > named.size())
            named << counted(unread.size() - named.size(), "1 more", "%1 more");
        text += QStringLiteral("; %1 left unread: %2")
                    .arg(counted(unread.size(), "1 file was", "%1 files were"),
                         named.join(QStringLiteral(", ")));
    }
    m_notices << text + u'.';
    finish();
}

void SitemapReader::stop()
{
    // The notice is added only while running, so a stop after the end adds nothing.
    if (m_running)
        m_notices << QStringLiteral("Reading the sitemaps was stopped before its end.");
    finish();
}

void SitemapReader::noticeOnce(int kind, const QString& text)
{
    if (m_noticed.contains(kind))
        return;
    m_noticed.insert(kind);
    m_notices << text;
}

// Called only from finish, so these summaries end the notices.
void SitemapReader::noticeOtherSites()
{
    if (m_otherSitemaps > 0)
        m_notices << QStringLiteral("%1 not read: a site's sitemaps may name only its own (the "
                                    "first: %2).")
                         .arg(counted(m_otherSitemaps, "1 sitemap on another site was",
                                      "%1 sitemaps on other sites were"),
                              m_firstOtherSitemap);
    if (m_otherEntries > 0)
        m_notices << QStringLiteral("%1 left out: a sitemap may list only pages of its own site "
                                    "(the first: %2).")
                         .arg(counted(m_otherEntries, "1 page on another site was",
                                      "%1 pages on other sites were"),
                              m_firstOtherEntry);
}

void SitemapReader::finish()
{
    if (!m_running)
        return;
    m_running = false;
    m_deadline.stop();
    // m_ticket is nonzero only while a fetch is out, since every callback clears it; the deadline
    // or stop may arrive then.
    if (m_ticket)
        m_fetcher.cancel(m_ticket);
    m_ticket = 0;
    m_current.clear();
    // With m_running already false, a callback arriving now would stop at next's guard.
    m_pending.clear();
    noticeOtherSites();
    emit finished();
}

} // namespace tv
