#pragma once
// robots.txt as the robots exclusion standard reads it: the groups for one crawler, Allow and
// Disallow with the longest-match rule and the "*" and "$" patterns, Crawl-delay, Sitemap lines.
#include "crawl/robotsmatcher.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

namespace tv {

// The standard asks crawlers to read at least this much of a robots.txt; the rest is ignored.
constexpr qsizetype kMaxRobotsBytes = 500 * 1024;
// The longest pause between requests a Crawl-delay gets, in seconds: a site asking for more
// would hold a crawl for hours.
constexpr double kMaxCrawlDelay = 30;

class RobotsRules {
public:
    // Everything allowed (no robots.txt, or one that could not be found).
    static RobotsRules allowEverything() { return RobotsRules(); }
    // Nothing allowed (a robots.txt the server failed to give: the standard's safe side).
    static RobotsRules disallowEverything();

    // The rules for the crawler named `productToken` ("tallyvane"): its own groups when any
    // match (case-insensitively), else the "*" groups, else none. Never fails; lines it cannot
    // read are skipped.
    static RobotsRules parse(QByteArrayView text, QByteArrayView productToken);

    // True when the rules let the crawler fetch `url` (its path and query are matched; the
    // robots.txt itself is always allowed).
    bool allows(const QUrl& url) const;
    // The same for a path (and query) as matchedPath() gives it; `steps` (when given) receives
    // the work the answer took, at most maxSteps(path.size()).
    bool allowsPath(QByteArrayView path, qint64* steps = nullptr) const;
    qint64 maxSteps(qsizetype pathLength) const;
    // The path and query of `url` as the patterns are matched against it.
    static QByteArray matchedPath(const QUrl& url);

    // The patterns that decide, in the order read; and how many were left out (see
    // RobotsMatcher::kMaxWildcardPatterns).
    QList<RobotsPattern> patterns() const;
    int ignoredPatterns() const { return m_matcher ? m_matcher->ignoredPatterns() : 0; }

    // The Crawl-delay of the chosen groups, in seconds (the largest when several give one), at
    // most kMaxCrawlDelay.
    std::optional<double> crawlDelay() const;
    // The Crawl-delay as asked for, before that bound.
    std::optional<double> askedCrawlDelay() const { return m_crawlDelay; }
    // The first Crawl-delay of the chosen groups that is no usable number of seconds (not a
    // number, negative, infinite, too large for a number), as written; "" when there is none.
    QByteArray ignoredCrawlDelay() const { return m_ignoredDelay; }
    // Every Sitemap line of the file, absolute, in order, each once.
    QStringList sitemaps() const { return m_sitemaps; }

private:
    QList<RobotsPattern> m_rules; // while reading
    std::shared_ptr<const RobotsMatcher> m_matcher;
    bool m_disallowAll = false;
    std::optional<double> m_crawlDelay;
    QByteArray m_ignoredDelay;
    QStringList m_sitemaps;
};

} // namespace tv
