/*
 * Reads robots.txt line by line into two candidate groups at once, one for the lines under
 * User-agent lines naming this crawler and one for those under "*", then keeps the first when any
 * line named the crawler and otherwise the second. The kept patterns are compiled into a
 * RobotsMatcher held by shared pointer, so copies of the rules share it. Paths and patterns go
 * through the same percent normalisation, so they compare byte for byte. Rules without a matcher,
 * as allowEverything() gives them, allow everything and report zero steps.
 */
#include "crawl/robotsrules.h"

#include <QUrl>
#include <cmath>

namespace tv {

namespace {

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// -1 for any byte that is not a hex digit, which callers test with >= 0.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One spelling for paths and patterns alike: escapes of unreserved characters undone, other
// escapes in upper case, bytes outside ASCII escaped.
QByteArray normalisePercent(QByteArrayView in)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // "%7e" becomes "~" since "~" is unreserved; "%2f" stays escaped as "%2F" since "/" is
        // not; a "%" without two hex digits after it is copied as it is.
        if (c == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            const char decoded = char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            if (isUnreserved(decoded)) {
                out += decoded;
            } else {
                out += '%';
                out += hex[hexValue(in[i + 1])];
                out += hex[hexValue(in[i + 2])];
            }
            // Skips the two hex digits just used.
            i += 2;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            out += '%';
            out += hex[static_cast<unsigned char>(c) >> 4];
            out += hex[static_cast<unsigned char>(c) & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// The product token a User-agent line names: its leading letters, "_" and "-" ("Tallyvane/1.0"
// names "tallyvane"), lower-cased; "*" stays.
QByteArray agentName(QByteArrayView value)
{
    if (value.startsWith('*'))
        return "*";
    qsizetype n = 0;
    while (n < value.size()) {
        const char c = value[n];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-'))
            break;
        ++n;
    }
    // A value with no leading letter, "_" or "-" gives "", which the caller never matches.
    return value.first(n).toByteArray().toLower();
}

struct Line {
    QByteArray key; // lower case
    QByteArray value;
};

std::optional<Line> splitLine(QByteArrayView raw)
{
    // The comment goes before the colon is sought, so "# a: b" yields no line.
    if (const qsizetype hash = raw.indexOf('#'); hash >= 0)
        raw = raw.first(hash);
    const qsizetype colon = raw.indexOf(':');
    // No colon, or nothing before it: not a line the parser reads.
    if (colon <= 0)
        return std::nullopt;
    Line line;
    line.key = raw.first(colon).toByteArray().trimmed().toLower();
    line.value = raw.sliced(colon + 1).toByteArray().trimmed();
    return line;
}

} // namespace

RobotsRules RobotsRules::disallowEverything()
{
    RobotsRules rules;
    rules.m_disallowAll = true;
    return rules;
}

RobotsRules RobotsRules::parse(QByteArrayView text, QByteArrayView productToken)
{
    // Bytes past kMaxRobotsBytes are cut before the lines are split, so a line cut in the middle
    // is read as it stands.
    text = text.first(std::min(text.size(), kMaxRobotsBytes));
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    const QByteArray ownName = productToken.toByteArray().toLower();

    RobotsRules own;  // the groups that name this crawler
    RobotsRules star; // the "*" groups
    bool ownFound = false;
    bool inAgents = false; // reading the User-agent lines that open a group
    bool forOwn = false;
    bool forStar = false;
    QStringList sitemaps;

    qsizetype start = 0;
    // A line ends at "\n" or "\r"; "\r\n" leaves an empty line between them, which splitLine()
    // turns down.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const std::optional<Line> line = splitLine(text.sliced(start, end - start));
        start = end + 1;
        if (!line)
            continue;
        if (line->key == "user-agent") {
            // Consecutive User-agent lines open one group together; the first one after a rule
            // line resets both flags and starts a new group.
            if (!inAgents) {
                forOwn = forStar = false;
                inAgents = true;
            }
            const QByteArray name = agentName(line->value);
            if (name == "*") {
                forStar = true;
            } else if (!name.isEmpty() && name == ownName) {
                forOwn = true;
                ownFound = true;
            }
            continue;
        }
        // Sitemap lines are gathered from the whole file, whatever group they sit in, and do not
        // end the User-agent lines.
        if (line->key == "sitemap") {
            const QUrl url(QString::fromUtf8(line->value));
            const QString address = url.toString(QUrl::FullyEncoded);
            // Relative or invalid addresses are dropped, and repeats of the same encoded text are
            // kept once.
            if (url.isValid() && !url.isRelative() && !sitemaps.contains(address))
                sitemaps << address;
            continue;
        }
        const bool isRule = line->key == "allow" || line->key == "disallow";
        // Any other key is skipped without closing the User-agent lines.
        if (!isRule && line->key != "crawl-delay")
            continue;
        inAgents = false;
        // A group that names both this crawler and "*" gets each line in both candidates.
        for (RobotsRules* group : {forOwn ? &own : nullptr, forStar ? &star : nullptr}) {
            if (!group)
                continue;
            if (line->key == "crawl-delay") {
                bool ok = false;
                const double seconds = line->value.toDouble(&ok);
                if (!ok || !std::isfinite(seconds) || seconds < 0) {
                    // Only the first unusable value is kept, and an empty one is stored as two
                    // quote marks so that it differs from having none.
                    if (group->m_ignoredDelay.isEmpty())
                        group->m_ignoredDelay = line->value.isEmpty() ? "\"\"" : line->value;
                } else if (!group->m_crawlDelay || seconds > *group->m_crawlDelay) {
                    // With several usable values, the largest wins.
                    group->m_crawlDelay = seconds;
                }
            } else if (!line->value.isEmpty()) {
                // An empty Disallow forbids nothing; an empty Allow allows what is allowed.
                RobotsPattern rule;
                rule.allow = line->key == "allow";
                QByteArrayView pattern = line->value;
                // "Disallow: /a$" gives the anchored pattern "/a"; the "$" is removed before
                // normalising.
                rule.anchored = pattern.endsWith('$');
                if (rule.anchored)
                    pattern.chop(1);
                rule.pattern = normalisePercent(pattern);
                group->m_rules.append(rule);
            }
        }
    }
    // A group naming this crawler is chosen even when it holds no rules, which then allows
    // everything.
    RobotsRules rules = ownFound ? own : star;
    // A matcher is built even from no patterns; m_rules is then cleared, since the matcher keeps
    // the patterns that decide.
    rules.m_matcher = std::make_shared<const RobotsMatcher>(rules.m_rules);
    rules.m_rules.clear();
    rules.m_sitemaps = sitemaps;
    return rules;
}

bool RobotsRules::allows(const QUrl& url) const
{
    const QString path = url.path(QUrl::FullyEncoded);
    // The path alone is compared, before m_disallowAll, so even rules that forbid everything let
    // the robots.txt through.
    if (path == QStringLiteral("/robots.txt"))
        return true;
    if (m_disallowAll)
        return false;
    return allowsPath(matchedPath(url));
}

bool RobotsRules::allowsPath(QByteArrayView path, qint64* steps) const
{
    if (m_disallowAll)
        return false;
    const RobotsMatcher::Answer answer =
        m_matcher ? m_matcher->check(path) : RobotsMatcher::Answer{};
    if (steps)
        *steps = answer.steps;
    return answer.allowed;
}

qint64 RobotsRules::maxSteps(qsizetype pathLength) const
{
    return m_matcher ? m_matcher->maxSteps(pathLength) : 0;
}

QByteArray RobotsRules::matchedPath(const QUrl& url)
{
    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    // An empty path counts as "/", so a site address with no path matches as its root does.
    if (path.isEmpty())
        path = "/";
    // The query joins the path after "?" so that patterns can reach it.
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    return normalisePercent(path);
}

QList<RobotsPattern> RobotsRules::patterns() const
{
    return m_matcher ? m_matcher->kept() : QList<RobotsPattern>();
}

std::optional<double> RobotsRules::crawlDelay() const
{
    if (!m_crawlDelay)
        return std::nullopt;
    // A Crawl-delay of 120 gives 30 here, while askedCrawlDelay() still gives 120.
    return std::min(*m_crawlDelay, kMaxCrawlDelay);
}

} // namespace tv
