// robots.txt rules: for any file and any paths, the compiled patterns must answer as every
// kept pattern tried the plain way does, and the work of one answer must stay within the bound
// the rules state, however many patterns and stars the file holds.
#include "crawl/robotsrules.h"
#include "fuzztarget.h"
#include "robotsreference.h"

namespace {

// Small enough that the plain way stays quick, large enough to pass the bound on patterns.
constexpr qsizetype kMaxRobots = 6000;
constexpr int kMaxPaths = 6;
constexpr qsizetype kMaxPath = 400;

} // namespace

TV_FUZZ_TARGET(robots)
{
    // The file, then after a byte 1 the paths, one a line.
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\x01');
    const QByteArrayView text = input.first(split < 0 ? input.size() : split);
    if (text.size() > kMaxRobots)
        return 0;
    const tv::RobotsRules rules = tv::RobotsRules::parse(text, "tallyvane");
    const QList<tv::RobotsPattern> patterns = rules.patterns();
    tv::fuzz::check(rules.ignoredPatterns() == 0 ||
                        patterns.size() >= tv::RobotsMatcher::kMaxWildcardPatterns,
                    "patterns are left out only past the bound");

    QList<QByteArray> paths{"/", "/a", "/robots.txt?x"};
    if (split >= 0)
        for (const QByteArray& line : input.sliced(split + 1).toByteArray().split('\n'))
            if (paths.size() < kMaxPaths + 3)
                paths << '/' + line.left(kMaxPath);
    for (const QByteArray& path : paths) {
        qint64 steps = -1;
        const bool allowed = rules.allowsPath(path, &steps);
        tv::fuzz::check(allowed == tv::reference::robotsAllows(patterns, path),
                        "the answer of every pattern tried in turn");
        tv::fuzz::check(steps >= 0 && steps <= rules.maxSteps(path.size()),
                        "the work stays within its bound");
    }
    return 0;
}
