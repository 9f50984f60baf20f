#pragma once
// The Allow and Disallow patterns of robots.txt compiled for quick answers: identical patterns
// kept once, patterns without "*" in a tree walked once along the path, and each pattern with
// "*" matched in time linear in the path (no backtracking), only when its literal start fits
// and it could still beat the longest match found so far.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <unordered_map>
#include <vector>

namespace tv {

struct RobotsPattern {
    QByteArray pattern; // normalised percent-encoding, without a final "$"
    bool anchored = false;
    bool allow = false;
};

class RobotsMatcher {
public:
    // Patterns with "*" kept at most: each may cost a pass over the path, so their number bounds
    // the work per address. Those past it are ignored (ignoredPatterns() says how many).
    static constexpr int kMaxWildcardPatterns = 100;

    RobotsMatcher() = default;
    explicit RobotsMatcher(const QList<RobotsPattern>& patterns);

    struct Answer {
        bool allowed = true; // no pattern matches: allowed
        qint64 steps = 0;    // bytes compared or stepped over, for the bound below
    };
    // The longest matching pattern decides; on a tie Allow wins. `path` is normalised.
    Answer check(QByteArrayView path) const;

    // The most steps check() takes for a path of that length.
    qint64 maxSteps(qsizetype pathLength) const;
    // Patterns with "*" beyond kMaxWildcardPatterns, left out.
    int ignoredPatterns() const { return m_ignored; }
    // The patterns that decide (the first kMaxWildcardPatterns with "*" and all others).
    const QList<RobotsPattern>& kept() const { return m_kept; }

private:
    struct Best {
        qsizetype length = -1;
        bool allow = false;
        void merge(qsizetype otherLength, bool otherAllow);
    };
    struct Node {
        Best prefix;   // a pattern ending here matches every path that goes on
        Best anchored; // only a path that ends here
        std::vector<int> wildcards;
    };
    struct Wildcard {
        qsizetype length = 0; // of the pattern as written, for the longest match
        bool allow = false;
        bool anchored = false;
        qsizetype start = 0;                  // the literal start's length
        std::vector<QByteArray> segments;     // after each "*"
        std::vector<std::vector<int>> tables; // each segment's partial-match table
    };

    int child(int node, char c) const;
    int addChild(int node, char c);
    bool matches(const Wildcard& w, QByteArrayView path, qint64& steps) const;

    std::vector<Node> m_nodes;
    std::unordered_map<quint64, int> m_edges; // (node, byte) -> node
    std::vector<Wildcard> m_wildcards;
    QList<RobotsPattern> m_kept;
    int m_ignored = 0;
};

} // namespace tv
