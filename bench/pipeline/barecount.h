#pragma once
// The baseline of the end-to-end figures: the same words counted the plain way, by a bare C++
// std::unordered_map<std::string, int> in a process of its own, as the program is one.
#include "childrun.h"

#include <QString>

namespace tv::bench {

// Read, split at blanks and line ends, ASCII punctuation dropped and ASCII letters lowered,
// counted, ordered least frequent first and written to standard output. The body of a
// benchmark started with --bare-count FILE; gives the exit status.
int bareCount(const char* wordsFile);

// The best of `rounds` runs of this benchmark with --bare-count `wordsFile`, its rows written
// to `outputFile`; unfinished when every run failed.
ChildRun bestBareCount(const QString& wordsFile, const QString& outputFile, int rounds);

} // namespace tv::bench
