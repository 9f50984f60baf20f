#pragma once
// Whether a crawl may read an address: one verdict that every step of the crawl asks (a link
// found on a page, a queued page about to be asked for, a redirect's next hop, the place the
// start page landed on), and one wording for each reason an address is left out.
#include "crawl/robotsrules.h"

#include <QHash>
#include <QString>
#include <QUrl>

namespace tv {

// What the crawl is about to do with an address. Each step checks only what was not checked
// before it or may have changed since.
enum class CrawlStep : quint8 {
    // A link found on a page, to be remembered and queued: site, prefix, the address budget,
    // robots.txt, depth.
    Follow,
    // A queued page about to be asked for: the page budget, and robots.txt, which may have been
    // read since (the start page is queued before it). The start page may lie outside the
    // prefix: it is read for its links.
    Ask,
    // A redirect's next hop, at the depth of the page that redirects: site, prefix, robots.txt.
    Hop,
    // Where the start page ended after its redirects: robots.txt of the site it landed on (the
    // crawl's site moves with it).
    Land,
};

enum class ScopeVerdict : quint8 {
    Allowed,
    NotAWebAddress, // no http or https address with a host, or too long to follow
    OtherSite,      // another scheme, host or port
    OutsidePrefix,
    OverPageBudget,    // the pages kept and on their way fill the crawl's page limit
    OverAddressBudget, // the crawl remembers as many addresses as it may
    DisallowedByRobots,
    TooDeep,
};

// How far a crawl has come, as its budgets measure it.
struct CrawlTally {
    int knownAddresses = 0; // queued, read or left out
    int pages = 0;          // kept, and on their way
};

struct ScopeLimits {
    QString under;      // a path prefix ("" for the whole site)
    int maxDepth = 5;   // links from the start page
    int maxPages = 500; // kept and on their way
    int maxKnownAddresses = 100000;
};

class CrawlScope {
public:
    // `limits.under` gets a leading "/" when it has none.
    explicit CrawlScope(ScopeLimits limits = {});

    // The site being crawled ("scheme://host:port", as siteOf() gives it).
    void setSite(const QString& site) { m_site = site; }
    const QString& site() const { return m_site; }
    const QString& under() const { return m_limits.under; }

    void setRobots(const QString& site, const RobotsRules& rules) { m_robots.insert(site, rules); }
    bool hasRobots(const QString& site) const { return m_robots.contains(site); }
    // The rules of the site being crawled; everything allowed until they are read.
    const RobotsRules& robots() const { return robotsOf(m_site); }

    // The verdict on `url`, found `depth` links from the start page, at `step`. Of the reasons
    // that apply, the first in the order of ScopeVerdict wins. Every address gets a verdict.
    ScopeVerdict judge(const QUrl& url, int depth, CrawlStep step, CrawlTally tally) const;
    // Whether a page read at `url` is kept: only the start page can lie outside the prefix (it
    // is read for its links).
    bool keeps(const QUrl& url) const;

    // Why an address is left out, in the words of a skip: of the address itself, or, when
    // `leadsTo` is given, of the place a redirect leads to ("it leads to ..., on another site").
    // "" for Allowed.
    QString reason(ScopeVerdict verdict, const QString& leadsTo = {}) const;

private:
    const RobotsRules& robotsOf(const QString& site) const;

    ScopeLimits m_limits;
    QString m_site;
    QHash<QString, RobotsRules> m_robots; // by site; present once read
};

// A number of links from the start page, in words: "1 step", "5 steps".
QString depthSteps(int steps);

} // namespace tv
