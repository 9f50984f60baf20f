// The crawl's one rule for which addresses it reads, and the words for each one it leaves out.
#include "crawl/crawlscope.h"

#include "crawl/siteaddress.h"

namespace tv {

CrawlScope::CrawlScope(ScopeLimits limits) : m_limits(std::move(limits))
{
    if (!m_limits.under.isEmpty() && !m_limits.under.startsWith(u'/'))
        m_limits.under.prepend(u'/');
}

const RobotsRules& CrawlScope::robotsOf(const QString& site) const
{
    static const RobotsRules none = RobotsRules::allowEverything();
    const auto rules = m_robots.constFind(site);
    return rules == m_robots.constEnd() ? none : *rules;
}

ScopeVerdict CrawlScope::judge(const QUrl& url, int depth, CrawlStep step, CrawlTally tally) const
{
    const bool onTheWay = step == CrawlStep::Follow || step == CrawlStep::Hop;
    // siteOf() is "" exactly when the address is none the crawl follows.
    const QString site = siteOf(url);
    if (step != CrawlStep::Ask && site.isEmpty())
        return ScopeVerdict::NotAWebAddress;
    if (onTheWay && site != m_site)
        return ScopeVerdict::OtherSite;
    if (onTheWay && !isUnder(url.path(QUrl::FullyEncoded), m_limits.under))
        return ScopeVerdict::OutsidePrefix;
    // A queued page past the page limit stays queued, so that the limit's notice can tell how
    // many were found and not read.
    if (step == CrawlStep::Ask && tally.pages >= m_limits.maxPages)
        return ScopeVerdict::OverPageBudget;
    if (step == CrawlStep::Follow && tally.knownAddresses >= m_limits.maxKnownAddresses)
        return ScopeVerdict::OverAddressBudget;
    if (!robotsOf(site).allows(url))
        return ScopeVerdict::DisallowedByRobots;
    if (step == CrawlStep::Follow && depth > m_limits.maxDepth)
        return ScopeVerdict::TooDeep;
    return ScopeVerdict::Allowed;
}

bool CrawlScope::keeps(const QUrl& url) const
{
    return isUnder(url.path(QUrl::FullyEncoded), m_limits.under);
}

QString CrawlScope::reason(ScopeVerdict verdict, const QString& leadsTo) const
{
    // Each reason as said of the address itself, and as said of the place a redirect leads to.
    QString itself;
    QString there;
    switch (verdict) {
    case ScopeVerdict::Allowed:
        return {};
    case ScopeVerdict::NotAWebAddress:
        there = QStringLiteral("which is not a web address");
        itself = QStringLiteral("it is not a web address");
        break;
    case ScopeVerdict::OtherSite:
        there = QStringLiteral("on another site");
        itself = QStringLiteral("it is on another site");
        break;
    case ScopeVerdict::OutsidePrefix:
        there = QStringLiteral("outside %1").arg(m_limits.under);
        itself = QStringLiteral("it lies outside %1").arg(m_limits.under);
        break;
    case ScopeVerdict::OverPageBudget:
        there = QStringLiteral("beyond the crawl's limit of %1 pages").arg(m_limits.maxPages);
        itself = QStringLiteral("it is ") + there;
        break;
    case ScopeVerdict::OverAddressBudget:
        there = QStringLiteral("beyond the %1 addresses a crawl remembers")
                    .arg(m_limits.maxKnownAddresses);
        itself = QStringLiteral("it is ") + there;
        break;
    case ScopeVerdict::DisallowedByRobots:
        there = QStringLiteral("which robots.txt asks crawlers not to read");
        itself = QStringLiteral("robots.txt asks crawlers not to read it");
        break;
    case ScopeVerdict::TooDeep:
        there =
            QStringLiteral("more than %1 from the start page").arg(depthSteps(m_limits.maxDepth));
        itself = QStringLiteral("it is ") + there;
        break;
    }
    return leadsTo.isEmpty() ? itself : QStringLiteral("it leads to %1, %2").arg(leadsTo, there);
}

QString depthSteps(int steps)
{
    return steps == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(steps);
}

} // namespace tv
