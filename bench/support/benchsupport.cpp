/*
 * Shared benchmark helpers: figure lines written through one stdout stream, process memory read
 * from getrusage and glibc's mallinfo2, best-of-rounds timing, a median, and the location of the
 * page corpus.
 */
#include "benchsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <malloc.h>
#include <sys/resource.h>

namespace tv::bench {

QTextStream& out()
{
    // One stream serves the whole process, so figure lines and other output keep their order.
    static QTextStream stream(stdout);
    return stream;
}

void figure(const QString& name, double value, const char* unit, int decimals)
{
    // Flushed line by line, so that a benchmark that stops half-way still shows what it had.
    out() << name << ' ' << QString::number(value, 'f', decimals) << ' ' << unit << Qt::endl;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, hence the division by 1024.
    return double(usage.ru_maxrss) / 1024.0;
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Bytes in use in the main arena plus bytes held in mmapped blocks.
    return qint64(info.uordblks + info.hblkhd);
}

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double bestSeconds(int rounds, const std::function<void()>& work,
                   const std::function<void()>& prepare, qint64 budgetMs)
{
    double best = 1e300;
    QElapsedTimer total;
    total.start();
    for (int round = 0; round < rounds; ++round) {
        if (prepare)
            prepare();
        best = std::min(best, secondsOf(work));
        // round >= 2 keeps at least three rounds; a negative budget never stops early.
        if (budgetMs >= 0 && round >= 2 && total.elapsed() > budgetMs)
            break;
    }
    return best;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // {5, 1, 3, 2} sorts to 1 2 3 5 and middle is 2, so the result is (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString corpusFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("TV_CORPUS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral(TV_SOURCE_DIR "/../shared/corpus");
}

QList<QByteArray> corpusPageBodies()
{
    QList<QByteArray> bodies;
    const QDir pages(corpusFolder() + QStringLiteral("/pages"));
    for (const QString& name :
         pages.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile file(pages.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            bodies << file.readAll();
    }
    return bodies;
}

} // namespace tv::bench
