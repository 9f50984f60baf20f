// A count on both cores, on 127.0.0.1 with no latency:
// - tallyvane-count --engine text over ten plain-text pages of a million words each, against a
//   bare std::unordered_map count of the same words read from one file (both as processes);
// - the corpus's HTML pages counted by the text engine in this process with its two text
//   workers, against the same count with one worker, and against gumbo's bare parse of the same
//   pages spread over two threads (the parser is the limit).
// Each part prints the machine's load average beside its figures: the machine may be shared.
#include "barecount.h"
#include "childrun.h"
#include "count/pagewords.h"
#include "count/textmethod.h"
#include "countbench.h"
#include "network/networkpagesource.h"
#include "serverfarm.h"
#include "support/benchdoubles.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gumbo.h>
#include <thread>
#include <vector>

using namespace tv::bench;

namespace {

constexpr qint64 kPageWords = 1'000'000;

// The system's load average over the last minute, as `uptime` shows it.
void load(const QString& prefix)
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (file.open(QIODevice::ReadOnly))
        figure(prefix + QStringLiteral("_load_average_1min"),
               file.readAll().split(' ').value(0).toDouble(), "load", 2);
}

// The bench text cut into pages of kPageWords words each, at the blank after a page's last word.
QList<QByteArray> millionWordPages()
{
    qint64 words = 0;
    const QString text = benchText("cores_text_pages", &words);
    QList<QByteArray> pages;
    qint64 counted = 0;
    qsizetype begin = 0;
    tv::forEachPiece(text, [&](QStringView piece, qsizetype, qsizetype) {
        if (piece.isEmpty() || ++counted % kPageWords != 0)
            return;
        const qsizetype end = piece.data() - text.data() + piece.size();
        pages << QStringView(text).mid(begin, end - begin).toUtf8();
        begin = end;
    });
    return pages;
}

qint64 lines(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
}

void textPages(ServerFarm& farm, const QTemporaryDir& dir)
{
    const QList<QByteArray> pages = millionWordPages();
    figure(QStringLiteral("cores_text_pages"), double(pages.size()), "pages", 0);
    const QString wordsFile = dir.filePath(QStringLiteral("words.txt"));
    {
        QFile words(wordsFile);
        if (!words.open(QIODevice::WriteOnly))
            return;
        for (const QByteArray& page : pages)
            words.write(page + '\n');
    }
    const QStringList urls =
        serveAtOnce(farm, QStringLiteral("million"), pages, "text/plain; charset=utf-8");
    const QString list = writeList(dir.path(), QStringLiteral("million.txt"), urls);
    load(QStringLiteral("cores_text_pages"));
    const QString bareOutput = dir.filePath(QStringLiteral("bare.tsv"));
    const ChildRun bare = bestBareCount(wordsFile, bareOutput, 3);
    const QString output = dir.filePath(QStringLiteral("million.tsv"));
    const ChildRun run = bestCliRun({QStringLiteral("--engine"), QStringLiteral("text"),
                                     QStringLiteral("--quiet"), QStringLiteral("--format"),
                                     QStringLiteral("tsv"), QStringLiteral("--list"), list},
                                    3, 0, output);
    if (!bare.finished || !run.finished)
        return;
    figure(QStringLiteral("cores_text_pages_unordered_map_wall"), bare.seconds, "s");
    figure(QStringLiteral("cores_text_pages_unordered_map_words"), double(lines(bareOutput)),
           "words", 0);
    figure(QStringLiteral("cores_text_pages_cli_text_wall"), run.seconds, "s");
    figure(QStringLiteral("cores_text_pages_cli_text_cpu"), run.cpuSeconds, "s");
    // The program's output has a heading line.
    figure(QStringLiteral("cores_text_pages_cli_text_words"), double(lines(output) - 1), "words",
           0);
    figure(QStringLiteral("cores_text_pages_cli_text_vs_unordered_map"), run.seconds / bare.seconds,
           "x");
    load(QStringLiteral("cores_text_pages"));
}

struct Counted {
    qint64 rows = 0;
    qint64 words = 0;
    int reports = 0; // pages that failed, and any other report
};

// The window's share of the run, its rows counted as they come (the model shows them later).
class RowCount : public BenchCount {
public:
    using BenchCount::BenchCount;
    void addRow(const tv::CountRow& row) override
    {
        ++rows;
        BenchCount::addRow(row);
    }
    qint64 rows = 0;
};

// The text engine over the pages with `workers` text workers.
Counted countPages(const QStringList& urls, int workers)
{
    tv::FetchOptions options;
    options.styleSheets = false;
    tv::NetworkPageSource pages(options);
    pages.setTextWorkers(workers);
    tv::ResultsModel results;
    addResultColumns(results);
    RowCount view(results);
    tv::CountRequest request;
    request.sites = urls;
    CountingSink sink;
    const tv::CountSummary summary = tv::countWithTextMethod(request, pages, view);
    return {view.rows, summary.total.value_or(-1), sink.reports};
}

// Every page parsed by gumbo and let go, `threads` pages at a time.
void gumboParse(const QList<QByteArray>& bodies, int threads)
{
    std::atomic<qsizetype> next = 0;
    std::vector<std::thread> parsers;
    for (int t = 0; t < threads; ++t)
        parsers.emplace_back([&] {
            for (qsizetype i = next++; i < bodies.size(); i = next++) {
                GumboOutput* output = gumbo_parse_with_options(
                    &kGumboDefaultOptions, bodies[i].constData(), size_t(bodies[i].size()));
                gumbo_destroy_output(&kGumboDefaultOptions, output);
            }
        });
    for (std::thread& parser : parsers)
        parser.join();
}

void htmlPages(ServerFarm& farm)
{
    const QList<QByteArray> bodies = corpusPageBodies();
    if (bodies.isEmpty()) {
        out() << "cores_html skipped (no corpus)" << Qt::endl;
        return;
    }
    qint64 bytes = 0;
    for (const QByteArray& body : bodies)
        bytes += body.size();
    const QStringList urls = serveAtOnce(farm, QStringLiteral("html"), bodies, "text/html");
    figure(QStringLiteral("cores_html_pages"), double(bodies.size()), "pages", 0);
    figure(QStringLiteral("cores_html_megabytes"), double(bytes) / 1e6, "MB");
    load(QStringLiteral("cores_html"));
    Counted oneWorker;
    Counted twoWorkers;
    const double one = bestSeconds(3, [&] { oneWorker = countPages(urls, 1); });
    const double two = bestSeconds(3, [&] { twoWorkers = countPages(urls, 2); });
    const double gumbo = bestSeconds(3, [&] { gumboParse(bodies, 2); });
    figure(QStringLiteral("cores_html_count_one_worker_wall"), one, "s");
    figure(QStringLiteral("cores_html_count_two_workers_wall"), two, "s");
    figure(QStringLiteral("cores_html_count_one_worker_rows"), double(oneWorker.rows), "rows", 0);
    figure(QStringLiteral("cores_html_count_two_workers_rows"), double(twoWorkers.rows), "rows", 0);
    figure(QStringLiteral("cores_html_count_two_workers_words"), double(twoWorkers.words), "words",
           0);
    // Both counts are the same count: a difference is a fault.
    figure(QStringLiteral("cores_html_count_rows_or_words_differ"),
           oneWorker.rows != twoWorkers.rows || oneWorker.words != twoWorkers.words ? 1 : 0, "bool",
           0);
    figure(QStringLiteral("cores_html_count_reports"), oneWorker.reports + twoWorkers.reports,
           "reports", 0);
    figure(QStringLiteral("cores_html_count_two_workers_throughput"), double(bytes) / 1e6 / two,
           "MB/s");
    figure(QStringLiteral("cores_html_gumbo_two_threads_wall"), gumbo, "s");
    figure(QStringLiteral("cores_html_two_workers_vs_one"), one / two, "x");
    figure(QStringLiteral("cores_html_count_vs_gumbo_two_threads"), two / gumbo, "x");
    load(QStringLiteral("cores_html"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--measure")
        return measureChild(argc - 2, argv + 2);
    if (argc > 2 && QByteArray(argv[1]) == "--bare-count")
        return bareCount(argv[2]);
    QCoreApplication app(argc, argv);
    ServerFarm farm(1);
    if (!farm.isListening()) {
        out() << "cores skipped (the loopback server could not listen)" << Qt::endl;
        return 1;
    }
    QTemporaryDir dir;
    // One part alone when named: text or html.
    const QString part = app.arguments().value(1);
    if (part.isEmpty() || part == u"text")
        textPages(farm, dir);
    if (part.isEmpty() || part == u"html")
        htmlPages(farm);
    return 0;
}
