// Linked style sheets against the browser. Over corpus-css (real pages with the sheets they link,
// read from its folder through the sheet loader as if fetched): how far each page's words are
// from Chromium's, with and without the sheets; how many sheets a page asks for and how many the
// run's cache answers. Speed: pages to text with their sheets (already loaded), without them, and
// gumbo's bare parse, in the same run, over corpus-css and over the page corpus with one site's
// sheets linked from every page. Options: --dump FOLDER writes each corpus-css page's text there.
#include "pagetext/renderedtext.h"
#include "style/pagestyle.h"
#include "style/sheetlinks.h"
#include "style/sheetloader.h"
#include "support/benchsupport.h"
#include "support/plainwords.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <gumbo.h>

using namespace tv::bench;

namespace {

// Each page's timing is the least of up to ten calls. bestSeconds ends a page's measure early once
// three calls are done and 300 ms have gone by, so a slow page does not take ten full calls.
constexpr int kRounds = 10;
constexpr qint64 kBudgetMs = 300;
// Every page and sheet address sits under this host. FolderFetcher ignores the host and maps only
// the path onto the site folder.
const QString kHost = QStringLiteral("http://corpus.test");

// Sheets served from a folder, as a server of that folder would.
class FolderFetcher : public tv::css::SheetFetcher {
public:
    explicit FolderFetcher(QString root) : m_root(std::move(root)) {}
    void fetchSheet(const QUrl& url, qint64 maxBytes,
                    std::function<void(const tv::css::SheetDownload&)> done) override
    {
        // The download always reports its own URL as final and text/css as its type, whatever the
        // file holds; only the error and the body vary.
        tv::css::SheetDownload d;
        d.finalUrl = url;
        d.contentType = "text/css";
        QFile file(m_root + url.path());
        // One byte past the cap is read so that an oversize file can be told from one exactly at
        // the cap. With a cap of 100, a 100-byte file passes, while a 101-byte read sets the error
        // and the body keeps those 101 bytes.
        if (!file.open(QIODevice::ReadOnly))
            d.error = QStringLiteral("the server answered 404 Not Found");
        else if ((d.body = file.read(maxBytes + 1)).size() > maxBytes)
            d.error = QStringLiteral("it is larger than the cap");
        // The answer comes through a zero-delay timer, so done runs from the event loop after
        // fetchSheet has returned, as a network answer would. d is captured by copy because the
        // local ends at return.
        QTimer::singleShot(0, [d, done = std::move(done)] { done(d); });
    }

private:
    QString m_root;
};

// A missing or unreadable file reads as empty bytes. A missing manifest therefore gives no pages,
// and a missing reference gives no counts.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each line is a word, a tab and a count. Splitting at the last tab lets the word itself contain
// tabs. Lines with no tab, or starting with one, are skipped. A word listed twice has its counts
// added: lines for "the" with counts 3 and 4 give 7.
QHash<QString, qint64> referenceCounts(const QString& path)
{
    QHash<QString, qint64> counts;
    for (const QByteArray& line : readFile(path).split('\n')) {
        const qsizetype tab = line.lastIndexOf('\t');
        if (tab > 0)
            counts[QString::fromUtf8(line.left(tab))] += line.mid(tab + 1).toLongLong();
    }
    return counts;
}

// Blocks on a local event loop until the loader answers. The callback captures result and loop by
// reference, which holds because exec() returns only after quit(). One loader serves every page,
// so its download and cache-hit counts cover the whole run.
tv::css::LoadedSheets loadSheets(tv::css::SheetLoader& loader, const QList<QUrl>& links)
{
    tv::css::LoadedSheets result;
    QEventLoop loop;
    loader.load(links, [&](const tv::css::LoadedSheets& s) {
        result = s;
        loop.quit();
    });
    loop.exec();
    return result;
}

struct Page {
    QString name; // reference name: path with '/' as '_'
    QUrl url;
    QByteArray html;
    // The loaded sheets: the pointer handed to renderPage, the count of sheets the page asked for,
    // and the ones skipped.
    tv::css::LoadedSheets sheets;
};

// Seconds per run of renderPage over all pages, and of gumbo's parse, each the least of a few.
struct Speeds {
    double withSheets = 0;
    double without = 0;
    double parse = 0;
    // Sum of the HTML sizes of all measured pages, the numerator of each speed.
    qint64 bytes = 0;
};

// Each page adds its own best time to each total, so a speed is all bytes over the sum of per-page
// bests. The three ways are timed page by page, with the sheets already loaded.
Speeds measure(const std::vector<Page>& pages)
{
    Speeds s;
    for (const Page& p : pages) {
        s.bytes += p.html.size();
        s.withSheets += bestSeconds(
            kRounds, [&] { tv::renderPage(p.html, p.url, p.sheets.sheets.get()); }, {}, kBudgetMs);
        s.without += bestSeconds(
            kRounds, [&] { tv::renderPage(p.html, p.url); }, {}, kBudgetMs);
        s.parse += bestSeconds(
            kRounds,
            [&] {
                // Both the parse and the free are on the clock.
                GumboOutput* out = gumbo_parse_with_options(
                    &kGumboDefaultOptions, p.html.constData(), std::size_t(p.html.size()));
                gumbo_destroy_output(&kGumboDefaultOptions, out);
            },
            {}, kBudgetMs);
    }
    return s;
}

void report(const QString& prefix, const Speeds& s)
{
    // Bytes become megabytes by dividing by 1e6: 2,500,000 bytes rendered in 0.05 s in all gives
    // 2.5 / 0.05 = 50 MB/s.
    const double mb = double(s.bytes) / 1e6;
    figure(prefix + QStringLiteral("_text_speed_with_sheets"), mb / s.withSheets, "MB/s");
    figure(prefix + QStringLiteral("_text_speed_without_sheets"), mb / s.without, "MB/s");
    figure(prefix + QStringLiteral("_gumbo_parse_speed"), mb / s.parse, "MB/s");
}

// The page with link elements put at the start of its head (so that its doctype stays first).
QByteArray withLinks(QByteArray html, const QByteArray& links)
{
    // The search runs on a lowercased copy whose byte positions match the original, so <HEAD and
    // <head are both found. The links go right after the '>' that closes the tag. With no such
    // tag, or no '>' after it, the links go before everything.
    const qsizetype head = html.toLower().indexOf("<head");
    const qsizetype end = head < 0 ? -1 : html.indexOf('>', head);
    return end < 0 ? links + html : html.insert(end + 1, links);
}

// The most matching work a page took, against the fixed budget.
std::int64_t styleWork(const Page& p)
{
    GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, p.html.constData(),
                                                std::size_t(p.html.size()));
    const tv::css::PageStyle style(*out, p.url, p.sheets.sheets.get());
    gumbo_destroy_output(&kGumboDefaultOptions, out);
    return style.work();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Index 0 is the program, so only a later --dump counts, and only when a folder follows it;
    // otherwise no text is written.
    const qsizetype dumpAt = args.indexOf(QStringLiteral("--dump"));
    const QString dumpFolder =
        dumpAt > 0 && dumpAt + 1 < args.size() ? args[dumpAt + 1] : QString();
    // TV_CORPUS_CSS takes precedence; otherwise corpus-css sits beside the page corpus folder.
    QString cssCorpus = qEnvironmentVariable("TV_CORPUS_CSS");
    if (cssCorpus.isEmpty())
        cssCorpus = corpusFolder() + QStringLiteral("/../corpus-css");
    const QString site = cssCorpus + QStringLiteral("/site");
    // Without the corpus the bench says so and exits with success, so a run on a machine that
    // lacks it does not fail.
    if (!QDir(site).exists()) {
        out() << "style skipped (no " << site << ")" << Qt::endl;
        return 0;
    }

    FolderFetcher fetcher(site);
    tv::css::SheetLoader loader(fetcher);
    std::vector<Page> pages;
    // Row 0 is skipped as the header. Each later row's first tab-separated field is a page path
    // under the site folder, and blank rows are passed over.
    const QList<QByteArray> manifest =
        readFile(cssCorpus + QStringLiteral("/manifest.tsv")).split('\n');
    for (qsizetype i = 1; i < manifest.size(); ++i) {
        const QByteArray path = manifest[i].split('\t').value(0);
        if (path.isEmpty())
            continue;
        Page p;
        // blog/post.html becomes blog_post.html, which names both its reference counts file and
        // its dump file.
        p.name = QString::fromUtf8(path).replace(u'/', u'_');
        // The URL mirrors the path under kHost, so relative sheet links resolve to paths that
        // FolderFetcher finds in the same folder.
        p.url = QUrl(kHost + u'/' + QString::fromUtf8(path));
        p.html = readFile(site + u'/' + QString::fromUtf8(path));
        // Sheets are found and loaded here, once and before any timing, so later renders that use
        // them never wait on the loader.
        p.sheets = loadSheets(loader, tv::css::findSheetLinks(p.html, p.url));
        pages.push_back(std::move(p));
    }

    std::vector<double> diffs, without, perPage;
    std::int64_t mostWork = 0;
    int over = 0;
    for (const Page& p : pages) {
        const auto reference = referenceCounts(cssCorpus + QStringLiteral("/reference/") + p.name +
                                               QStringLiteral(".counts.tsv"));
        const tv::RenderedPage rendered = tv::renderPage(p.html, p.url, p.sheets.sheets.get());
        // Compares the rendered words with the counts from Chromium's text, scaled by 100 to a
        // percentage. bare does the same for the text read without sheets, to show what the sheets
        // change.
        const double d =
            100 * wordDifference(plainWordCounts<QHash<QString, qint64>>(rendered.text), reference);
        const double bare =
            100 * wordDifference(plainWordCounts<QHash<QString, qint64>>(tv::renderedText(p.html)),
                                 reference);
        figure(QStringLiteral("style_word_diff_") + p.name, d, "%");
        diffs.push_back(d);
        without.push_back(bare);
        // A page counts as over when its difference with sheets is above 1%.
        over += d > 1.0 ? 1 : 0;
        perPage.push_back(p.sheets.requested);
        // styleWork parses the page again; only the largest count over all pages is kept, to be
        // set beside the budget.
        mostWork = std::max(mostWork, styleWork(p));
        const QString skipped = tv::css::skippedSheetsNote(p.url.toString(), p.sheets.skipped);
        for (const QString& note : rendered.notes + QStringList{skipped})
            if (!note.isEmpty())
                out() << "style_note " << note << Qt::endl;
        if (!dumpFolder.isEmpty()) {
            // The folder is made when first needed. A file that cannot be opened is passed over
            // with no message.
            QDir().mkpath(dumpFolder);
            QFile dump(dumpFolder + u'/' + p.name + QStringLiteral(".txt"));
            if (dump.open(QIODevice::WriteOnly))
                dump.write(rendered.text.toUtf8());
        }
    }
    figure(QStringLiteral("style_pages"), double(pages.size()), "pages");
    figure(QStringLiteral("style_word_diff_median"), median(diffs), "%");
    figure(QStringLiteral("style_word_diff_max"), *std::max_element(diffs.begin(), diffs.end()),
           "%");
    figure(QStringLiteral("style_pages_over_1pct"), over, "pages");
    figure(QStringLiteral("style_word_diff_without_sheets_median"), median(without), "%");
    figure(QStringLiteral("style_word_diff_without_sheets_max"),
           *std::max_element(without.begin(), without.end()), "%");
    figure(QStringLiteral("style_sheets_per_page"), median(perPage), "sheets");
    // These count over every load in the run, since one loader is shared.
    figure(QStringLiteral("style_sheet_downloads"), loader.downloads(), "sheets");
    figure(QStringLiteral("style_sheet_cache_hits"), loader.cacheHits(), "requests");
    figure(QStringLiteral("style_most_matching_work"), double(mostWork), "steps");
    figure(QStringLiteral("style_matching_budget"), double(tv::css::PageStyle::kWorkBudget),
           "steps");

    // Speed is measured after the accuracy pass, when all sheets are already in memory.
    report(QStringLiteral("style_corpus_css"), measure(pages));

    // The page corpus, each page linking the sheets of the first corpus-css page.
    const QDir corpusPages(corpusFolder() + QStringLiteral("/pages"));
    if (corpusPages.exists() && !pages.empty()) {
        QByteArray links;
        // The first page's sheet addresses, as absolute encoded URLs, become link elements added
        // to every corpus page.
        for (const QUrl& url : tv::css::findSheetLinks(pages.front().html, pages.front().url))
            links += "<link rel=stylesheet href=\"" + url.toEncoded() + "\">";
        std::vector<Page> corpus;
        for (const QString& name : corpusPages.entryList({QStringLiteral("*.html")}, QDir::Files)) {
            Page p;
            p.name = name;
            p.url = QUrl(kHost + QStringLiteral("/corpus/") + name);
            p.html = withLinks(readFile(corpusPages.filePath(name)), links);
            // The first page's loaded sheets are reused rather than loaded again, so the links
            // added above name sheets already at hand.
            p.sheets = pages.front().sheets;
            corpus.push_back(std::move(p));
        }
        std::int64_t corpusWork = 0;
        // The largest matching work over the page corpus, reported apart from that of corpus-css.
        for (const Page& p : corpus)
            corpusWork = std::max(corpusWork, styleWork(p));
        figure(QStringLiteral("style_corpus_most_matching_work"), double(corpusWork), "steps");
        report(QStringLiteral("style_corpus"), measure(corpus));
    }
    return 0;
}
