/*
 * Counts a file's words with a bare std::unordered_map and writes them out ordered, as the
 * baseline for the end-to-end figures. bestBareCount starts this same executable again with
 * --bare-count, so bareCount runs in a child process of its own, and keeps the fastest finished
 * run.
 */
#include "barecount.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace tv::bench {

int bareCount(const char* wordsFile)
{
    std::ifstream in(wordsFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unordered_map<std::string, int> counts;
    std::string word;
    auto finish = [&] {
        if (!word.empty())
            ++counts[word];
        word.clear();
    };
    // A byte with its high bit set is negative as a char, so the c > 0 test keeps UTF-8 bytes
    // inside words instead of passing them to ispunct.
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            finish();
        else if (c >= 'A' && c <= 'Z')
            word += char(c - 'A' + 'a');
        else if (!(c > 0 && std::ispunct(static_cast<unsigned char>(c))))
            word += c;
    }
    // The text's last word may have no blank after it.
    finish();
    std::vector<std::pair<std::string, int>> rows(counts.begin(), counts.end());
    // Ties in count fall back to byte order of the word, so the output order is fully determined.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    std::string output;
    for (const auto& row : rows)
        output += row.first + '\t' + std::to_string(row.second) + '\n';
    std::fwrite(output.data(), 1, output.size(), stdout);
    return 0;
}

ChildRun bestBareCount(const QString& wordsFile, const QString& outputFile, int rounds)
{
    ChildRun best;
    for (int i = 0; i < rounds; ++i) {
        const ChildRun run = runMeasured(QCoreApplication::applicationFilePath(),
                                         {QStringLiteral("--bare-count"), wordsFile}, outputFile);
        // A failed run never replaces a finished one; until a run finishes, best stays unfinished.
        if (run.finished && (!best.finished || run.seconds < best.seconds))
            best = run;
    }
    return best;
}

} // namespace tv::bench
