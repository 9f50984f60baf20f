// Peak memory of reading one sitemap that undoes to far more than the 50 MB cap: a gzip bomb
// of a comment, of blank text and of endless entries, and a plain file cut by the download at
// the cap. Each case runs in a child of its own, so that each peak is its own. Against, in the
// same run: a child that only makes the file (the floor), and the same file read the whole-buffer
// way (undone into one buffer up to the cap, then parsed), as sitemaps were read before.
#include "crawl/sitemapcontent.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QXmlStreamReader>

#include <sys/resource.h>
#include <zlib.h>

using namespace tv::bench;

namespace {

constexpr qint64 kCap = 50 * 1024 * 1024;
constexpr qint64 kUndone = 120 * 1024 * 1024; // what a bomb undoes to

// A gzip file whose content is `head` and then `fill` repeated to kUndone bytes.
QByteArray bomb(const QByteArray& head, const QByteArray& fill)
{
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(4 * 1024 * 1024, Qt::Uninitialized);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const QByteArray chunk = fill.repeated((1024 * 1024) / fill.size());
    const auto push = [&](const QByteArray& data, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        zs.avail_in = uInt(data.size());
        deflate(&zs, flush);
    };
    push(head, Z_NO_FLUSH);
    for (qint64 n = 0; n < kUndone; n += chunk.size())
        push(chunk, Z_NO_FLUSH);
    push({}, Z_FINISH);
    out.resize(out.size() - qsizetype(zs.avail_out));
    deflateEnd(&zs);
    return out;
}

struct Case {
    const char* name;
    QByteArray (*make)();
    bool cutByDownload;
};

const Case kCases[] = {
    {"comment_bomb", [] { return bomb("<urlset><!--", "x"); }, false},
    {"blank_bomb", [] { return bomb("<urlset>", " "); }, false},
    {"entries_bomb", [] { return bomb("<urlset>", "<url><loc>http://h/p</loc></url>\n"); }, false},
    {"plain_cut_by_download",
     [] {
         QByteArray xml = "<urlset>\n";
         for (int i = 0; xml.size() < kCap; ++i)
             xml += "<url><loc>http://h/page" + QByteArray::number(i % 40000) + "</loc></url>\n";
         xml.truncate(kCap);
         return xml;
     },
     true},
};

// The way before: the whole file undone into one buffer up to the cap, then parsed at once.
void readWhole(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (bytes.startsWith("\x1f\x8b")) {
        data = QByteArray(kCap + 1, Qt::Uninitialized);
        z_stream zs{};
        inflateInit2(&zs, 15 + 32);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        zs.avail_in = uInt(bytes.size());
        zs.next_out = reinterpret_cast<Bytef*>(data.data());
        zs.avail_out = uInt(data.size());
        inflate(&zs, Z_SYNC_FLUSH);
        data.resize(data.size() - qsizetype(zs.avail_out));
        inflateEnd(&zs);
        data.truncate(kCap);
    }
    QXmlStreamReader xml(data);
    while (!xml.atEnd())
        xml.readNext();
}

int runCase(const QString& name, const QString& way)
{
    for (const Case& c : kCases) {
        if (name != QLatin1String(c.name))
            continue;
        const QByteArray bytes = c.make();
        QElapsedTimer clock;
        clock.start();
        if (way == QLatin1String("streamed")) {
            const tv::SitemapContent content =
                tv::readSitemap(bytes, QUrl("http://h/sitemap.xml"), {}, c.cutByDownload);
            if (content.problem.isEmpty())
                return 1;
        } else if (way == QLatin1String("whole")) {
            readWhole(bytes);
        }
        std::printf("%.1f %.3f\n", peakMegabytes(), double(clock.elapsed()) / 1000.0);
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--case"))
        return runCase(args[2], args[3]);
    for (const Case& c : kCases) {
        double peaks[3] = {0, 0, 0};
        double seconds = 0;
        const char* ways[] = {"floor", "whole", "streamed"};
        for (int w = 0; w < 3; ++w) {
            QProcess child;
            child.start(app.applicationFilePath(),
                        {QStringLiteral("--case"), QLatin1String(c.name), QLatin1String(ways[w])});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                out() << c.name << " " << ways[w] << ": the child failed\n";
                out().flush();
                continue;
            }
            const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
            peaks[w] = fields.value(0).toDouble();
            if (w == 2)
                seconds = fields.value(1).toDouble();
        }
        const QString prefix = QStringLiteral("sitemap_") + QLatin1String(c.name);
        figure(prefix + "_peak_floor", peaks[0], "MB", 1);
        figure(prefix + "_peak_whole_buffer", peaks[1], "MB", 1);
        figure(prefix + "_peak_streamed", peaks[2], "MB", 1);
        figure(prefix + "_streamed_over_cap", (peaks[2] - peaks[0]) / (kCap / 1048576.0), "x", 2);
        figure(prefix + "_streamed_seconds", seconds, "s", 3);
    }
    return 0;
}
