/*
 * Shares downloaded style sheets across the page loads of a run. Each load is a Job under a
 * ticket, and each sheet address is a cache Entry under its sheetKey. request adds a sheet to a
 * job once, and either starts a fetch for an unknown key or puts the job in a pending Entry's
 * waiting list. settle hands a finished Entry to a job, checks the page's byte budget and requests
 * the sheet's applying imports one level deeper. onDownloaded settles every waiting job, and
 * finishIfDone then queues the job's callback; expire and cancel end jobs early, and
 * keepWithinMemory drops the least recently used ready sheets after each download.
 */
#include "style/sheetloader.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>

namespace tv::css {

// One entry per sheet key, shared by every job that asks for it. It stays Pending until
// onDownloaded or expire makes it Ready (with `sheet` set) or Failed (with `error` set). Only
// Ready entries add to m_keptBytes and can be evicted.
struct SheetLoader::Entry {
    enum class State { Pending, Ready, Failed };
    State state = State::Pending;
    QUrl url; // asked for, then where it came from in the end
    SheetPointer sheet;
    QString error;
    qint64 bytes = 0;  // as downloaded
    qint64 memory = 0; // as kept
    // The value of m_useClock at the entry's last settle; keepWithinMemory evicts the entry with
    // the smallest one first.
    quint64 lastUse = 0;
    std::vector<std::pair<Ticket, int>> waiting; // pages waiting for it, with its import depth
};

// One load: the keys it asked for, how many it still waits for, and the result its Done receives.
struct SheetLoader::Job {
    Ticket ticket = 0;
    Done done;
    QSet<QString> asked;
    QStringList order; // `asked` in the order asked
    // The number of Pending entries whose waiting lists hold this job; finishIfDone acts only at
    // zero.
    int pending = 0;
    // finishIfDone does nothing while this is set; load clears it after its last link was
    // requested.
    bool issuing = true;
    // Set once the callback is queued, so a second finishIfDone or a later expire leaves the job
    // alone.
    bool finishing = false;
    // Makes the too-many-sheets note appear once per page, however many more sheets are asked for.
    bool tooMany = false;
    // The downloaded bytes of the sheets given to this page, checked against maxPageBytes.
    qint64 bytes = 0;
    std::shared_ptr<LinkedSheets> sheets = std::make_shared<LinkedSheets>();
    LoadedSheets result;
};

namespace {

// Three significant digits, so 8 * 1024 * 1024 gives "8 MiB" and 1.5 MiB gives "1.5 MiB".
QString mebibytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 3) + QStringLiteral(" MiB");
}

// The sheet's text in UTF-8: a byte-order mark decides, else it is read as UTF-8 (the names a
// selector can match are ASCII on nearly every page).
QByteArray sheetText(const QByteArray& body)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return body.mid(3);
    // UTF-16 with a byte-order mark of either order: each pair of bytes after the mark becomes one
    // code unit, and an odd last byte is dropped. For example, FF FE 41 00 is little-endian, so lo
    // is 0x41 and hi is 0, which gives "A".
    const bool little = body.startsWith("\xFF\xFE");
    if (little || body.startsWith("\xFE\xFF")) {
        QString text;
        text.resize((body.size() - 2) / 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto lo = uchar(body[2 + 2 * i + (little ? 0 : 1)]);
            const auto hi = uchar(body[2 + 2 * i + (little ? 1 : 0)]);
            text[i] = QChar(char16_t(hi << 8 | lo));
        }
        return text.toUtf8();
    }
    return body;
}

// Only the type before any parameters counts, trimmed and lowercased, so "Text/CSS; charset=utf-8"
// passes. A missing type also passes, and any other type makes the sheet fail.
bool isStyleSheetType(const QByteArray& contentType)
{
    QByteArray essence = contentType;
    if (const qsizetype semicolon = essence.indexOf(';'); semicolon >= 0)
        essence.truncate(semicolon);
    essence = essence.trimmed().toLower();
    return essence.isEmpty() || essence == "text/css";
}

} // namespace

QString skippedSheetsNote(const QString& page, const std::vector<SkippedSheet>& skipped)
{
    if (skipped.empty())
        return QString();
    QStringList sheets;
    for (const SkippedSheet& s : skipped)
        sheets << QStringLiteral("%1 (%2)").arg(s.url, s.reason);
    if (skipped.size() == 1)
        return QStringLiteral("%1 was counted without its style sheet %2").arg(page, sheets[0]);
    return QStringLiteral("%1 was counted without %2 of its style sheets: %3")
        .arg(page)
        .arg(skipped.size())
        .arg(sheets.join(QStringLiteral(", ")));
}

// The fetcher is held by reference, so it must outlive the loader.
SheetLoader::SheetLoader(SheetFetcher& fetcher, SheetLimits limits, QObject* parent)
    : QObject(parent), m_fetcher(fetcher), m_limits(limits)
{
}

SheetLoader::~SheetLoader() = default;

// Tickets start at 1 and rise with each load. If every link was settled from the cache or left
// out, finishIfDone finishes the job right after issuing and no timer starts. The wait is capped
// at INT_MAX milliseconds; a deadline already past gives 0.
SheetLoader::Ticket SheetLoader::load(const QList<QUrl>& links, Done done, QDeadlineTimer deadline)
{
    const Ticket ticket = ++m_nextTicket;
    auto job = std::make_shared<Job>();
    job->ticket = ticket;
    job->done = std::move(done);
    // The job is registered before any request, because finishIfDone and expire find jobs only
    // through m_jobs.
    m_jobs.insert(ticket, job);
    for (const QUrl& url : links)
        request(*job, url, 0);
    job->issuing = false;
    finishIfDone(ticket);
    if (!deadline.isForever() && !job->finishing) {
        const qint64 ms = std::min<qint64>(deadline.remainingTime(), INT_MAX);
        // The timer keeps only the ticket, so expire does nothing once the job is finished or
        // cancelled.
        QTimer::singleShot(std::chrono::milliseconds(ms), this, [this, ticket] { expire(ticket); });
    }
    return ticket;
}

void SheetLoader::expire(Ticket ticket)
{
    const std::shared_ptr<Job> job = m_jobs.value(ticket);
    if (!job || job->finishing)
        return;
    const QString late = QStringLiteral("it did not come within the page's time limit");
    // Going by `order` makes the skipped notes follow the order the sheets were asked for.
    for (const QString& key : std::as_const(job->order)) {
        const std::shared_ptr<Entry> entry = m_cache.value(key);
        // Sheets already settled, or entries removed by cancelAll, are no longer waited for.
        if (!entry || entry->state != Entry::State::Pending)
            continue;
        auto& waiting = entry->waiting;
        const auto mine = std::find_if(waiting.begin(), waiting.end(),
                                       [ticket](const auto& w) { return w.first == ticket; });
        if (mine == waiting.end())
            continue;
        waiting.erase(mine);
        // Pages cancelled since do not count as waiting.
        std::erase_if(waiting, [this](const auto& w) { return !m_jobs.contains(w.first); });
        --job->pending;
        job->result.skipped.push_back({key, late});
        // While another page still waits, the download goes on and the entry stays Pending. Only
        // the last waiter to time out marks it Failed, and every later request then settles at
        // once with this reason.
        if (waiting.empty()) {
            // Nobody waits for it now; a site that names the same dead sheet on every page
            // costs one wait, not one per page.
            entry->state = Entry::State::Failed;
            entry->error = late;
            m_fetcher.cancelSheet(entry->url);
        }
    }
    finishIfDone(ticket);
}

// Removing the job is enough: onDownloaded, finishIfDone and the queued callback all look the
// ticket up and skip it when it is gone. Its places in waiting lists stay until the entries settle
// or expire prunes them.
void SheetLoader::cancel(Ticket ticket)
{
    m_jobs.remove(ticket);
}

void SheetLoader::forgetSheets()
{
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // Pending entries stay, because their answers still go to the jobs waiting in them. Ready
        // and Failed entries go, and their memory leaves the total (it is 0 for failed ones).
        if ((*it)->state == Entry::State::Pending) {
            ++it;
            continue;
        }
        m_keptBytes -= (*it)->memory;
        it = m_cache.erase(it);
    }
}

void SheetLoader::cancelAll()
{
    // Pending entries are removed along with the jobs, so a late answer finds no entry and is
    // ignored. m_keptBytes is untouched, since only Ready entries count in it.
    m_jobs.clear();
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = (*it)->state == Entry::State::Pending ? m_cache.erase(it) : std::next(it);
}

// Counts against the page even a sheet that will come from the cache: `requested` rises for every
// new key, and `downloaded` rises only when this call starts the fetch.
void SheetLoader::request(Job& job, const QUrl& url, int depth)
{
    const QString key = sheetKey(url);
    if (job.asked.contains(key))
        return; // once per page: also ends import cycles
    // With a limit of 32, the 33rd distinct key adds the single note and is dropped, and every
    // later key is dropped silently. Keys already asked return earlier and never count twice.
    if (job.result.requested >= m_limits.maxSheetsPerPage) {
        if (!job.tooMany)
            job.result.skipped.push_back(
                {key, QStringLiteral("the page asks for more than %1 style sheets; those after "
                                     "the first %1 were left out")
                          .arg(m_limits.maxSheetsPerPage)});
        job.tooMany = true;
        return;
    }
    job.asked.insert(key);
    job.order << key;
    ++job.result.requested;
    // operator[] inserts a null pointer for a new key, which means no page has asked for this
    // sheet yet.
    std::shared_ptr<Entry>& slot = m_cache[key];
    if (!slot) {
        slot = std::make_shared<Entry>();
        slot->url = url;
        ++job.result.downloaded;
        ++m_downloads;
        ++job.pending;
        slot->waiting.emplace_back(job.ticket, depth);
        // The callback keeps only a guarded pointer and the key. A loader destroyed before the
        // answer skips it, and onDownloaded looks the entry up again because it may have been
        // forgotten since.
        QPointer<SheetLoader> self(this);
        m_fetcher.fetchSheet(url, m_limits.maxSheetBytes, [self, key](const SheetDownload& d) {
            if (self)
                self->onDownloaded(key, d);
        });
        return;
    }
    // This also counts when the entry is still Pending: the page shares a download that another
    // page started.
    ++m_cacheHits;
    if (slot->state == Entry::State::Pending) {
        ++job.pending;
        slot->waiting.emplace_back(job.ticket, depth);
        return;
    }
    // settle works through a copy of the shared pointer and not through `slot`, a reference into
    // m_cache that the import requests in settle can invalidate by inserting.
    const std::shared_ptr<Entry> entry = slot;
    settle(job, key, *entry, depth);
}

void SheetLoader::settle(Job& job, const QString& key, Entry& entry, int depth)
{
    // Failed sheets are stamped too, but only Ready ones are candidates for eviction.
    entry.lastUse = ++m_useClock;
    if (entry.state == Entry::State::Failed) {
        job.result.skipped.push_back({key, entry.error});
        return;
    }
    // A sheet that would pass the budget is left out, but smaller ones can still fit later. With 8
    // MiB allowed and 7 MiB used, a 2 MiB sheet is skipped and a later 0.5 MiB sheet is taken.
    if (job.bytes + entry.bytes > m_limits.maxPageBytes) {
        job.result.skipped.push_back(
            {key, QStringLiteral("the page's style sheets would come to more than %1")
                      .arg(mebibytes(m_limits.maxPageBytes))});
        return;
    }
    job.bytes += entry.bytes;
    job.sheets->insert(key, LinkedSheet{entry.sheet, entry.url});
    // Links are depth 0, so the imports of a sheet at kMaxImportDepth are not followed.
    if (depth >= kMaxImportDepth)
        return;
    for (const ImportRule& import : entry.sheet->imports()) {
        if (!import.applies)
            continue;
        // Imports resolve against the sheet's final address after redirects, and invalid results
        // are dropped. Each one goes through request, so the once-per-page rule and the per-page
        // limits apply to it.
        const QUrl url = resolveHref(entry.url, import.url);
        if (url.isValid())
            request(job, url, depth + 1);
    }
}

void SheetLoader::onDownloaded(const QString& key, const SheetDownload& download)
{
    const std::shared_ptr<Entry> entry = m_cache.value(key);
    // A stale answer: the entry was forgotten or cancelled, or expire already marked it Failed.
    if (!entry || entry->state != Entry::State::Pending)
        return;
    if (!download.error.isEmpty()) {
        entry->state = Entry::State::Failed;
        entry->error = download.error;
    } else if (!isStyleSheetType(download.contentType)) {
        entry->state = Entry::State::Failed;
        entry->error = QStringLiteral("it is of type \"%1\", not a style sheet")
                           .arg(QString::fromLatin1(download.contentType.trimmed()));
    } else {
        entry->state = Entry::State::Ready;
        entry->sheet = std::make_shared<const StyleSheet>(sheetText(download.body));
        entry->bytes = download.body.size();
        // The kept-memory estimate is the parsed sheet's own measure plus an eighth of the body's
        // size.
        entry->memory = entry->sheet->memoryUse() + download.body.size() / 8;
        if (download.finalUrl.isValid())
            entry->url = download.finalUrl;
        m_keptBytes += entry->memory;
    }
    // The list is moved out so the loop runs over a fixed copy. clear() follows because a
    // moved-from vector is only valid, not guaranteed empty.
    const auto waiting = std::move(entry->waiting);
    entry->waiting.clear();
    for (const auto& [ticket, depth] : waiting) {
        const std::shared_ptr<Job> job = m_jobs.value(ticket);
        if (!job)
            continue;
        --job->pending;
        settle(*job, key, *entry, depth);
        finishIfDone(ticket);
    }
    // This runs after the waiting pages got their sheet. If none waited, the sheet keeps lastUse 0
    // and is the first to be evicted.
    keepWithinMemory();
}

void SheetLoader::finishIfDone(Ticket ticket)
{
    const std::shared_ptr<Job> job = m_jobs.value(ticket);
    if (!job || job->issuing || job->pending > 0 || job->finishing)
        return;
    job->finishing = true;
    job->result.sheets = job->sheets;
    // The callback is queued, never called inline, so `done` runs from the event loop after load
    // has returned its ticket. A cancel before then still stops it, because the job is taken from
    // m_jobs only when the call runs.
    QMetaObject::invokeMethod(
        this,
        [this, ticket] {
            const std::shared_ptr<Job> done = m_jobs.take(ticket);
            if (done)
                done->done(done->result);
        },
        Qt::QueuedConnection);
}

// Sheets no page waits for go, least recently used first, while the kept ones take too much.
void SheetLoader::keepWithinMemory()
{
    // Each round scans the whole cache and evicts the Ready entry with the smallest lastUse,
    // repeating while the total is over the limit. When no Ready entry is left, it stops even
    // though the total is still over.
    while (m_keptBytes > m_limits.maxKeptBytes) {
        QString oldest;
        quint64 oldestUse = ~quint64(0);
        for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
            const Entry& e = **it;
            if (e.state == Entry::State::Ready && e.lastUse < oldestUse) {
                oldest = it.key();
                oldestUse = e.lastUse;
            }
        }
        if (oldest.isEmpty())
            return;
        m_keptBytes -= m_cache.value(oldest)->memory;
        m_cache.remove(oldest);
    }
}

} // namespace tv::css
