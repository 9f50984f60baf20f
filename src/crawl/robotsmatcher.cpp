#include "crawl/robotsmatcher.h"

#include <QHash>
#include <algorithm>
#include <cstring>

namespace tv {

namespace {

// The pattern in the form it matches in: runs of "*" as one, and a final "*" dropped (a
// pattern need only match a prefix, and "*$" ends nothing). The final "$" goes with it.
struct Canonical {
    QByteArray pattern;
    bool anchored = false;
};

Canonical canonical(const RobotsPattern& p)
{
    Canonical c;
    c.pattern.reserve(p.pattern.size());
    for (const char ch : p.pattern)
        if (ch != '*' || !c.pattern.endsWith('*'))
            c.pattern += ch;
    c.anchored = p.anchored;
    if (c.pattern.endsWith('*')) {
        c.pattern.chop(1);
        c.anchored = false;
    }
    return c;
}

// For each prefix of `needle`, the longest proper prefix that is also its suffix.
std::vector<int> partialMatches(const QByteArray& needle)
{
    std::vector<int> table(size_t(needle.size()), 0);
    int k = 0;
    for (qsizetype i = 1; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = table[size_t(k - 1)];
        if (needle[i] == needle[k])
            ++k;
        table[size_t(i)] = k;
    }
    return table;
}

// Where `needle` first occurs in `hay` at or after `from`, or -1. Knuth-Morris-Pratt: each step
// moves along `hay` or falls back in `needle`, so there are at most twice as many steps as bytes.
qsizetype find(QByteArrayView hay, qsizetype from, const QByteArray& needle,
               const std::vector<int>& table, qint64& steps)
{
    qsizetype j = 0;
    qsizetype i = from;
    while (hay.size() - i >= needle.size() - j) {
        ++steps;
        if (j == 0) {
            // Straight to the next place the needle could start; the bytes passed count as
            // steps, as the loop would have taken them.
            const void* at = std::memchr(hay.data() + i, needle[0], size_t(hay.size() - i));
            if (!at)
                return -1;
            const qsizetype next = static_cast<const char*>(at) - hay.data();
            steps += next - i;
            i = next;
        }
        if (hay[i] == needle[j]) {
            ++i;
            if (++j == needle.size())
                return i - j;
        } else if (j > 0) {
            j = table[size_t(j - 1)];
        } else {
            ++i;
        }
    }
    return -1;
}

} // namespace

void RobotsMatcher::Best::merge(qsizetype otherLength, bool otherAllow)
{
    if (otherLength > length) {
        length = otherLength;
        allow = otherAllow;
    } else if (otherLength == length) {
        allow = allow || otherAllow;
    }
}

RobotsMatcher::RobotsMatcher(const QList<RobotsPattern>& patterns)
{
    m_nodes.emplace_back();
    QHash<QByteArray, int> wildcardIndex; // by canonical pattern, "\n" appended when anchored
    for (const RobotsPattern& p : patterns) {
        const qsizetype length = p.pattern.size() + (p.anchored ? 1 : 0);
        const Canonical c = canonical(p);
        const qsizetype star = c.pattern.indexOf('*');
        int node = 0;
        for (qsizetype i = 0; i < (star < 0 ? c.pattern.size() : star); ++i)
            node = addChild(node, c.pattern[i]);
        if (star < 0) {
            (c.anchored ? m_nodes[size_t(node)].anchored : m_nodes[size_t(node)].prefix)
                .merge(length, p.allow);
            m_kept.append(p);
            continue;
        }
        const QByteArray key = c.anchored ? c.pattern + '\n' : c.pattern;
        if (const auto known = wildcardIndex.constFind(key); known != wildcardIndex.constEnd()) {
            Wildcard& w = m_wildcards[size_t(*known)];
            Best best{w.length, w.allow};
            best.merge(length, p.allow);
            w.length = best.length;
            w.allow = best.allow;
            m_kept.append(p);
            continue;
        }
        if (int(m_wildcards.size()) >= kMaxWildcardPatterns) {
            ++m_ignored;
            continue;
        }
        Wildcard w;
        w.length = length;
        w.allow = p.allow;
        w.anchored = c.anchored;
        w.start = star;
        for (const QByteArray& segment : c.pattern.sliced(star + 1).split('*')) {
            w.tables.push_back(partialMatches(segment));
            w.segments.push_back(segment);
        }
        wildcardIndex.insert(key, int(m_wildcards.size()));
        m_nodes[size_t(node)].wildcards.push_back(int(m_wildcards.size()));
        m_wildcards.push_back(std::move(w));
        m_kept.append(p);
    }
}

int RobotsMatcher::child(int node, char c) const
{
    const auto it = m_edges.find((quint64(node) << 8) | static_cast<unsigned char>(c));
    return it == m_edges.end() ? -1 : it->second;
}

int RobotsMatcher::addChild(int node, char c)
{
    const quint64 key = (quint64(node) << 8) | static_cast<unsigned char>(c);
    const auto [it, added] = m_edges.try_emplace(key, int(m_nodes.size()));
    if (added)
        m_nodes.emplace_back();
    return it->second;
}

bool RobotsMatcher::matches(const Wildcard& w, QByteArrayView path, qint64& steps) const
{
    // The literal start is matched already. Each segment taken at its first place after the
    // one before leaves the most room for the rest, so the first places decide.
    qsizetype pos = w.start;
    const size_t free = w.anchored ? w.segments.size() - 1 : w.segments.size();
    for (size_t i = 0; i < free; ++i) {
        const qsizetype at = find(path, pos, w.segments[i], w.tables[i], steps);
        if (at < 0)
            return false;
        pos = at + w.segments[i].size();
    }
    if (!w.anchored)
        return true;
    const QByteArray& last = w.segments.back();
    if (path.size() - pos < last.size())
        return false;
    steps += last.size();
    return path.endsWith(last);
}

RobotsMatcher::Answer RobotsMatcher::check(QByteArrayView path) const
{
    Answer answer;
    if (m_nodes.empty())
        return answer;
    Best best;
    std::vector<int> candidates;
    int node = 0;
    for (qsizetype depth = 0;; ++depth) {
        ++answer.steps;
        const Node& n = m_nodes[size_t(node)];
        if (n.prefix.length >= 0)
            best.merge(n.prefix.length, n.prefix.allow);
        if (depth == path.size() && n.anchored.length >= 0)
            best.merge(n.anchored.length, n.anchored.allow);
        candidates.insert(candidates.end(), n.wildcards.begin(), n.wildcards.end());
        if (depth == path.size() || (node = child(node, path[depth])) < 0)
            break;
    }
    std::sort(candidates.begin(), candidates.end(), [this](int a, int b) {
        return m_wildcards[size_t(a)].length > m_wildcards[size_t(b)].length;
    });
    for (const int index : candidates) {
        const Wildcard& w = m_wildcards[size_t(index)];
        if (w.length < best.length)
            break; // no shorter pattern can decide
        if (w.length == best.length && (best.allow || !w.allow))
            continue; // it could only tie with what is decided
        if (matches(w, path, answer.steps))
            best.merge(w.length, w.allow);
    }
    answer.allowed = best.length < 0 || best.allow;
    return answer;
}

qint64 RobotsMatcher::maxSteps(qsizetype pathLength) const
{
    // The walk down the tree, then at most three steps a byte for each pattern with "*".
    return qint64(pathLength + 1) * (1 + 3 * qint64(m_wildcards.size()));
}

} // namespace tv
