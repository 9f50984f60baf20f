// Peak resident memory of tallyvane-count (a child process, measured alone) against the bounds
// it states, on loopback servers:
// - a crawl of a site of 8 MB pages, stopped by its page-bytes limit (256 MB), against that
//   limit and against the program's floor (the same program counting one small page);
// - a count of real pages (the corpus, renamed and repeated, so its three pages of over 1.5 MB
//   come again and again, and every tenth page a manual page of 3.3 MB) with the default
//   settings, over 100 and over 400 pages: the bound is 400 MB, and the peak should not grow
//   with the list.
#include "childrun.h"
#include "serverfarm.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <random>

using namespace tv::bench;
using tv::test::HttpFixture;

namespace {

constexpr int kHosts = 8;
constexpr int kBigPages = 48;               // 384 MB: more than the crawl may keep
constexpr qint64 kBigPageBytes = 8'000'000; // each
constexpr double kCrawlLimitMegabytes = 256.0 * 1024 * 1024 / 1e6;

// Prose of a natural spread of words in paragraphs and list items, with a few inline elements,
// and a link to every page of the site at its end (the same bytes serve every page).
QByteArray bigPage(const QString& base)
{
    std::mt19937 random(5);
    std::geometric_distribution<int> rank(0.001);
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=utf-8><title>Big</title></head>"
                      "<body><main>";
    html.reserve(kBigPageBytes + 4096);
    int paragraph = 0;
    while (html.size() < kBigPageBytes - 100 * kBigPages) {
        html += ++paragraph % 5 == 0 ? "<ul><li>" : "<p>";
        for (int w = 0; w < 60; ++w) {
            if (w == 20)
                html += "<em>";
            html += "word" + QByteArray::number(rank(random)) + ' ';
            if (w == 24)
                html += "</em> ";
        }
        html += paragraph % 5 == 0 ? "</ul>\n" : "</p>\n";
    }
    html += "</main><nav>";
    for (int n = 0; n < kBigPages; ++n)
        html += "<a href=\"" + base.toLatin1() + "/big/" + QByteArray::number(n) + ".html\">" +
                QByteArray::number(n) + "</a> ";
    return html + "</nav></body></html>";
}

QString writeList(const QTemporaryDir& dir, const QString& name, const QStringList& urls)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write((urls.join(u'\n') + u'\n').toUtf8());
    return path;
}

ChildRun runCli(const QStringList& arguments, int expectedExit)
{
    const ChildRun run = runMeasured(cliProgram(), arguments, QString());
    if (!run.finished || run.exitCode != expectedExit) {
        out() << "run failed: exit " << run.exitCode << " " << arguments.join(u' ') << Qt::endl;
        return {};
    }
    return run;
}

const QStringList kCount{QStringLiteral("--engine"), QStringLiteral("text"),
                         QStringLiteral("--quiet"), QStringLiteral("--format"),
                         QStringLiteral("tsv")};

void crawl(ServerFarm& farm)
{
    const QString base = farm.url(0, QString());
    const QByteArray body = bigPage(base);
    for (int n = 0; n < kBigPages; ++n)
        farm.serve(0, QStringLiteral("/big/%1.html").arg(n), HttpFixture::html(body));
    farm.serve(0, QStringLiteral("/small.html"),
               HttpFixture::html("<p>one small page of a few words</p>"));
    const ChildRun floor =
        runCli(kCount + QStringList{farm.url(0, QStringLiteral("/small.html"))}, 0);
    // The limit ends the crawl: the pages read are counted, and the status says it stopped.
    const ChildRun run = runCli(
        kCount + QStringList{QStringLiteral("--crawl"), base + QStringLiteral("/big/0.html")}, 0);
    if (!floor.finished || !run.finished)
        return;
    figure(QStringLiteral("memory_floor_one_page_peak"), floor.peakMegabytes, "MB");
    figure(QStringLiteral("memory_crawl_page_bytes_limit"), kCrawlLimitMegabytes, "MB");
    figure(QStringLiteral("memory_crawl_8mb_pages_peak"), run.peakMegabytes, "MB");
    figure(QStringLiteral("memory_crawl_8mb_pages_peak_vs_limit"),
           run.peakMegabytes / kCrawlLimitMegabytes, "x");
    figure(QStringLiteral("memory_crawl_8mb_pages_wall"), run.seconds, "s");
    figure(QStringLiteral("memory_crawl_8mb_pages_cpu"), run.cpuSeconds, "s");
}

void count(ServerFarm& farm, const QTemporaryDir& dir)
{
    const QList<QByteArray> bodies = corpusPageBodies();
    if (bodies.isEmpty()) {
        out() << "count skipped (no corpus)" << Qt::endl;
        return;
    }
    // Every tenth page is a large manual page: the two largest of the corpus in one.
    QList<QByteArray> bySize = bodies;
    std::sort(bySize.begin(), bySize.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    const QByteArray large = bySize.at(0) + bySize.at(1);
    QStringList urls;
    for (int i = 0; i < 400; ++i) {
        const QString path = QStringLiteral("/doc/%1.html").arg(i);
        const int host = i % farm.hosts();
        const QByteArray& body = i % 10 == 9 ? large : bodies.at(i % bodies.size());
        farm.serve(host, path, HttpFixture::page(body, "text/html"));
        urls << farm.url(host, path);
    }
    ChildRun runs[2];
    const int lengths[2] = {100, 400};
    for (int i = 0; i < 2; ++i) {
        const QString list =
            writeList(dir, QStringLiteral("doc%1.txt").arg(lengths[i]), urls.mid(0, lengths[i]));
        runs[i] = runCli(kCount + QStringList{QStringLiteral("--list"), list}, 0);
        if (!runs[i].finished)
            return;
        figure(QStringLiteral("memory_count_corpus_%1_pages_peak").arg(lengths[i]),
               runs[i].peakMegabytes, "MB");
        figure(QStringLiteral("memory_count_corpus_%1_pages_wall").arg(lengths[i]), runs[i].seconds,
               "s");
        figure(QStringLiteral("memory_count_corpus_%1_pages_cpu").arg(lengths[i]),
               runs[i].cpuSeconds, "s");
    }
    figure(QStringLiteral("memory_count_corpus_peak_400_vs_100"),
           runs[1].peakMegabytes / runs[0].peakMegabytes, "x");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--measure")
        return measureChild(argc - 2, argv + 2);
    QCoreApplication app(argc, argv);
    ServerFarm farm(kHosts);
    if (!farm.isListening()) {
        out() << "memory skipped (the loopback servers could not listen)" << Qt::endl;
        return 1;
    }
    QTemporaryDir dir;
    // One part alone when named: crawl or count.
    const QString part = app.arguments().value(1);
    if (part.isEmpty() || part == u"crawl")
        crawl(farm);
    if (part.isEmpty() || part == u"count")
        count(farm, dir);
    return 0;
}
