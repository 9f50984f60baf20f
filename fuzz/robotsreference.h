#pragma once
// robots.txt patterns decided the plain way, to hold the quick matcher to: every pattern tried
// on the whole path with a table of which pattern prefixes match which path prefixes, and the
// longest match (Allow on a tie) taken from all of them.
#include "crawl/robotsmatcher.h"

#include <QByteArrayView>
#include <QList>
#include <vector>

namespace tv::reference {

// True when `pattern` ("*" for any run of bytes) matches a prefix of `path`, or all of it
// when `anchored`.
inline bool robotsPatternMatches(QByteArrayView pattern, bool anchored, QByteArrayView path)
{
    // reach[j]: the pattern read so far matches path[0, j).
    std::vector<char> reach(size_t(path.size()) + 1, 0);
    std::vector<char> next(reach.size(), 0);
    reach[0] = 1;
    for (const char c : pattern) {
        next[0] = c == '*' && reach[0];
        for (size_t j = 1; j < reach.size(); ++j)
            next[j] = c == '*' ? (next[j - 1] || reach[j])
                               : (reach[j - 1] && path[qsizetype(j - 1)] == c);
        reach.swap(next);
    }
    if (anchored)
        return reach.back() != 0;
    for (const char r : reach)
        if (r)
            return true;
    return false;
}

inline bool robotsAllows(const QList<RobotsPattern>& patterns, QByteArrayView path)
{
    qsizetype best = -1;
    bool allowed = true;
    for (const RobotsPattern& p : patterns) {
        if (!robotsPatternMatches(p.pattern, p.anchored, path))
            continue;
        const qsizetype length = p.pattern.size() + (p.anchored ? 1 : 0);
        if (length > best) {
            best = length;
            allowed = p.allow;
        } else if (length == best) {
            allowed = allowed || p.allow;
        }
    }
    return allowed;
}

} // namespace tv::reference
