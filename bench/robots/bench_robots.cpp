// The time to check 2,000 links of 3,000 characters against the worst robots.txt that fits in
// its size bound: patterns with stars whose parts the paths almost hold, so that each is tried
// on each link and none matches, the first ones making the search fall back at every byte.
// Beside it, in the same run: the same links against an empty robots.txt (the cost of the
// address alone), and the matcher before this one (every pattern of the file, each matched by
// backtracking to its last star), timed on a few links and given per link.
#include "crawl/robotsrules.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QList>
#include <QUrl>

using namespace tv::bench;

namespace {

constexpr int kLinks = 2000;
constexpr int kLinkLength = 3000;
constexpr int kEarlierLinks = 3; // the earlier matcher takes seconds a link

QByteArray worstRobots()
{
    QByteArray text = "User-agent: *\n";
    // "a...ab" against a run of "a": the search falls back at every byte and finds nothing.
    for (int n = 1; text.size() < tv::kMaxRobotsBytes - 100; ++n)
        text += "Disallow: /*" + QByteArray(n % 40 + 1, 'a') + "b*" + QByteArray::number(n) + "$\n";
    return text;
}

QList<QUrl> longLinks()
{
    QList<QUrl> links;
    for (int i = 0; i < kLinks; ++i) {
        QByteArray path = "/" + QByteArray::number(i) + "/";
        path += QByteArray(kLinkLength - 22 - path.size(), 'a');
        links << QUrl("http://example.com" + path);
    }
    return links;
}

// The matcher before the compiled one, as it was: "*" backtracks to the last star only.
bool earlierPatternMatches(QByteArrayView pattern, bool anchored, QByteArrayView path)
{
    qsizetype p = 0;
    qsizetype s = 0;
    qsizetype star = -1;
    qsizetype mark = 0;
    while (s < path.size()) {
        if (!anchored && p == pattern.size())
            return true;
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = s;
        } else if (p < pattern.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
        } else if (star >= 0) {
            p = star + 1;
            s = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Every pattern of the file, as the earlier rules kept them (no bound on their number).
QList<tv::RobotsPattern> allPatterns(const QByteArray& text)
{
    QList<tv::RobotsPattern> patterns;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("Disallow: "))
            continue;
        tv::RobotsPattern p;
        p.pattern = line.sliced(10);
        p.anchored = p.pattern.endsWith('$');
        if (p.anchored)
            p.pattern.chop(1);
        patterns << p;
    }
    return patterns;
}

bool earlierAllows(const QList<tv::RobotsPattern>& patterns, QByteArrayView path)
{
    qsizetype best = -1;
    bool allowed = true;
    for (const tv::RobotsPattern& rule : patterns) {
        const qsizetype length = rule.pattern.size() + (rule.anchored ? 1 : 0);
        if (length < best || (length == best && allowed))
            continue;
        if (earlierPatternMatches(rule.pattern, rule.anchored, path)) {
            best = length;
            allowed = rule.allow;
        }
    }
    return allowed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray text = worstRobots();
    const QList<QUrl> links = longLinks();

    tv::RobotsRules rules;
    const double parse = bestSeconds(3, [&] { rules = tv::RobotsRules::parse(text, "tallyvane"); });
    figure("robots_worst_file_kb", double(text.size()) / 1024.0, "KB", 0);
    figure("robots_worst_patterns", double(allPatterns(text).size()), "patterns", 0);
    figure("robots_worst_patterns_ignored", rules.ignoredPatterns(), "patterns", 0);
    figure("robots_worst_parse_ms", parse * 1000.0, "ms", 1);

    int allowed = 0;
    const double worst = bestSeconds(3, [&] {
        allowed = 0;
        for (const QUrl& url : links)
            allowed += rules.allows(url);
    });
    qint64 steps = 0;
    rules.allowsPath(tv::RobotsRules::matchedPath(links.first()), &steps);
    const tv::RobotsRules none = tv::RobotsRules::parse("", "tallyvane");
    const double empty = bestSeconds(3, [&] {
        for (const QUrl& url : links)
            allowed += none.allows(url) ? 0 : 1;
    });
    figure("robots_check_2000_links_worst_ms", worst * 1000.0, "ms", 1);
    figure("robots_check_2000_links_empty_robots_ms", empty * 1000.0, "ms", 1);
    figure("robots_check_per_link_worst_us", worst * 1e6 / kLinks, "us", 1);
    figure("robots_check_steps_per_link_worst", double(steps), "steps", 0);
    figure("robots_check_steps_bound_per_link",
           double(rules.maxSteps(tv::RobotsRules::matchedPath(links.first()).size())), "steps", 0);

    const QList<tv::RobotsPattern> patterns = allPatterns(text);
    bool earlierAllowed = true;
    const double earlier = secondsOf([&] {
        for (int i = 0; i < kEarlierLinks; ++i)
            earlierAllowed =
                earlierAllows(patterns, tv::RobotsRules::matchedPath(links[i])) && earlierAllowed;
    });
    figure("robots_check_per_link_earlier_matcher_us", earlier * 1e6 / kEarlierLinks, "us", 0);
    figure("robots_check_2000_links_earlier_matcher_s", earlier / kEarlierLinks * kLinks, "s", 1);
    if (allowed != kLinks || !earlierAllowed)
        out() << "unexpected: a link was refused\n";
    return 0;
}
