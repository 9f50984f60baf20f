#include "crawl/crawler.h"

#include "crawl/crawlpagereader.h"
#include "crawl/pagelinks.h"
#include "crawl/siteaddress.h"
#include "pagetext/pagetext.h"
#include "platform/guard.h"
#include "platform/heap.h"

#include <algorithm>
#include <utility>

namespace tv {

// One page asked for, from its request to its turn to be taken, in an explicit state.
struct Crawler::Slot {
    enum class State : quint8 {
        Asking,    // its request, or a redirect's next hop, is on its way or waits its turn
        Reading,   // answered (`answer`): its links, and its text when kept, are being read
        Ready,     // answered and read (`answer`): waits for its turn
        Borrowing, // a redirect led to the page a later slot (`source`) is reading: that
                   // answer is this one's, so that the page keeps the earlier place
        Skipped,   // left out on purpose, for `skipReason`
        Failed,    // its redirects could not be followed to a page, for `skipReason`
        Duplicate, // a redirect led to a page read or being read: nothing to give
        Lent,      // its answer went to an earlier, borrowing slot: nothing to give
    };
    struct Answer {
        FetchedResource resource;
        PageLinks links;
        QString parseError;
        QString text;
        QString textError;
        quint64 reading = 0; // the reader's ticket, while the reader holds the page
        qint64 readingBytes = 0;
    };

    // Its own answer is still to come.
    bool waiting() const { return state == State::Asking || state == State::Reading; }

    Entry entry;
    bool isStart = false; // its redirects are followed at once, and the site moves with it
    QString current;      // the address asked for last: the entry's, or where its redirects led
    int hops = 0;
    quint64 ticket = 0;
    qint64 heldBytes = 0; // of the page answered, until it is kept or let go
    State state = State::Asking;
    Answer answer;                // Reading, Ready
    std::shared_ptr<Slot> source; // Borrowing
    QString skipReason;           // Skipped, Failed
};

namespace {

constexpr int kMaxRedirects = 20;
// Pages answered and waiting for their parse or for an earlier page, beyond those being
// requested: enough that a slow parse or a slow page does not hold the connections idle.
constexpr int kMaxWaiting = 16;
// A page's links are followed this many at a time at most, or for this long, before the event
// loop gets a turn (a stop, the time limit, a repaint).
constexpr int kLinksPerTurn = 256;
constexpr qint64 kFollowSliceMs = 50;

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 0);
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 0);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString duration(std::chrono::milliseconds ms)
{
    const qint64 seconds = ms.count() / 1000;
    if (seconds >= 60 && seconds % 60 == 0)
        return seconds == 60 ? QStringLiteral("1 minute")
                             : QStringLiteral("%1 minutes").arg(seconds / 60);
    return QStringLiteral("%1 seconds").arg(double(ms.count()) / 1000.0);
}

} // namespace

Crawler::Crawler(ResourceFetcher& fetcher, CrawlOptions options, QObject* parent)
    : QObject(parent), m_fetcher(fetcher), m_options(std::move(options)),
      m_scope(
          {m_options.under, m_options.maxDepth, m_options.maxPages, m_options.maxKnownAddresses})
{
    m_options.connectionsPerHost = std::max(1, m_options.connectionsPerHost);
    // Finding links takes a full parse; two parsers keep both cores busy while pages arrive.
    m_parsers.setMaxThreadCount(2);
    m_pauseTimer.setSingleShot(true);
    connect(&m_pauseTimer, &QTimer::timeout, this, &Crawler::pump);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &Crawler::timeUp);
    m_followTimer.setSingleShot(true);
    connect(&m_followTimer, &QTimer::timeout, this, [this] {
        // The pages that waited for these links go on.
        if (followSome())
            processReady();
    });
}

Crawler::~Crawler()
{
    m_running = false;
    for (const auto& slot : m_inFlight) {
        m_fetcher.cancel(slot->ticket);
        letGo(*slot);
    }
    if (m_robotsTicket)
        m_fetcher.cancel(m_robotsTicket);
    // Parses still running post their answers to this object: wait for them to end.
    m_parsers.clear();
    m_parsers.waitForDone();
}

void Crawler::start(const QString& address)
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    const QUrl url = crawlStartUrl(address);
    const QString normal = normalisedAddress(url);
    if (normal.isEmpty()) {
        notice(Notice::Start,
               QStringLiteral("%1 is not the address of a web page: nothing was crawled.")
                   .arg(address.trimmed()));
        // Finished through the event loop, so that whoever started it hears of the end.
        QTimer::singleShot(0, this, &Crawler::finish);
        return;
    }
    // Pages of a few MB come and go: freed, they must not stay in the heaps of the threads that
    // read them, or the crawl's memory would be far past its byte limit.
    returnLargeBlocksToTheSystem();
    m_deadline.start(m_options.maxTime);
    m_clock.start();
    m_scope.setSite(siteOf(url));
    m_known.insert(normal, Known::Queued);
    m_queue.push_back({normal, 0});
    pump();
}

void Crawler::stop()
{
    if (!m_running)
        return;
    notice(Notice::Stopped, QStringLiteral("The crawl was stopped before its end."));
    finish();
}

CrawlProgress Crawler::progressNow() const
{
    CrawlProgress p;
    p.pagesFound = int(m_pages.size());
    p.queued = int(m_queue.size());
    p.inFlight = int(m_inFlight.size()) + (m_robotsTicket ? 1 : 0);
    p.bytes = m_bytes;
    return p;
}

CrawlTally Crawler::tally() const
{
    return {int(m_known.size()), int(m_pages.size() + m_inFlight.size())};
}

bool Crawler::pastByteLimit() const
{
    // Pages answered and waiting for their turn are as good as kept: more would only be held
    // until the limit ends the crawl. The pages in hand decide it, so it ends where it would.
    return m_bytes + m_waitingBytes > m_options.maxBytes;
}

std::chrono::milliseconds Crawler::pause() const
{
    std::chrono::milliseconds wait = m_options.delay;
    if (const std::optional<double> delay = m_scope.robots().crawlDelay())
        wait = std::max(wait, std::chrono::milliseconds(qint64(*delay * 1000.0)));
    return wait;
}

void Crawler::pump()
{
    if (!m_running)
        return;
    if (!m_scope.hasRobots(m_scope.site())) {
        if (m_robotsPending.isEmpty())
            fetchRobots(QUrl(m_scope.site()));
        return;
    }
    // A slot connected to progress() may stop the crawl while this loop starts requests.
    while (m_running) {
        // A redirect's next hop holds its place already; new pages wait for a free one.
        const bool hop = !m_hops.empty();
        if (m_requesting >= m_options.connectionsPerHost)
            break;
        ScopeVerdict verdict = ScopeVerdict::Allowed;
        if (!hop) {
            if (int(m_inFlight.size()) >= m_options.connectionsPerHost + kMaxWaiting ||
                m_queue.empty() || pastByteLimit())
                break;
            const Entry& next = m_queue.front();
            verdict = m_scope.judge(QUrl(next.address), next.depth, CrawlStep::Ask, tally());
            if (verdict == ScopeVerdict::OverPageBudget)
                break;
        }
        if (m_sinceRequest.isValid()) {
            const qint64 wait = pause().count() - m_sinceRequest.elapsed();
            if (wait > 0) {
                if (!m_pauseTimer.isActive())
                    m_pauseTimer.start(int(std::min<qint64>(wait, INT_MAX)));
                return;
            }
        }
        if (hop) {
            const std::shared_ptr<Slot> slot = m_hops.front().lock();
            m_hops.pop_front();
            if (slot)
                request(slot);
            continue;
        }
        Entry entry = std::move(m_queue.front());
        m_queue.pop_front();
        if (verdict != ScopeVerdict::Allowed) {
            m_known[entry.address] = Known::Done;
            skip(entry.address, m_scope.reason(verdict));
            if (entry.depth == 0)
                notice(Notice::Robots,
                       QStringLiteral("The robots.txt of %1 asks crawlers not to read the start "
                                      "page %2.")
                           .arg(m_scope.site(), entry.address));
            continue;
        }
        startSlot(std::move(entry));
    }
    if (m_running && m_inFlight.empty() && m_robotsPending.isEmpty() && !m_following)
        finish();
}

void Crawler::fetchRobots(const QUrl& forUrl)
{
    const QString site = siteOf(forUrl);
    m_robotsPending = site;
    m_sinceRequest.start();
    ResourceRequest request;
    request.url = robotsAddress(forUrl).toString(QUrl::FullyEncoded);
    request.anyType = true;
    request.maxBytes = kMaxRobotsBytes;
    m_robotsTicket = m_fetcher.fetch(
        request, [this, site](const FetchedResource& resource) { onRobots(resource, site); });
}

void Crawler::onRobots(const FetchedResource& resource, const QString& site)
{
    m_robotsTicket = 0;
    m_robotsPending.clear();
    RobotsRules rules;
    if (resource.ok()) {
        rules = RobotsRules::parse(resource.body, m_options.productToken);
    } else if (resource.status >= 400 && resource.status < 500) {
        rules = RobotsRules::allowEverything(); // no robots.txt: no rules
    } else {
        // The standard's safe side: a site whose robots.txt fails to load is not crawled.
        rules = RobotsRules::disallowEverything();
        notice(Notice::Robots,
               QStringLiteral("The robots.txt of %1 could not be read, so the site was not "
                              "crawled (%2).")
                   .arg(site, resource.trouble.report()));
    }
    if (const std::optional<double> asked = rules.askedCrawlDelay(); asked && *asked > 0) {
        if (*asked > kMaxCrawlDelay)
            notice(Notice::Delay,
                   QStringLiteral("The robots.txt of %1 asks for %2 seconds between requests; "
                                  "the crawl waits %3 seconds, its longest pause.")
                       .arg(site)
                       .arg(*asked)
                       .arg(kMaxCrawlDelay),
                   true);
        else
            notice(Notice::Delay, QStringLiteral("The robots.txt of %1 asks for %2 seconds "
                                                 "between requests; the crawl keeps to it.")
                                      .arg(site)
                                      .arg(*asked));
    } else if (!rules.ignoredCrawlDelay().isEmpty()) {
        notice(Notice::Delay,
               QStringLiteral("The robots.txt of %1 gives a Crawl-delay that is no number of "
                              "seconds (%2); it was ignored.")
                   .arg(site, QString::fromUtf8(rules.ignoredCrawlDelay().left(40))),
               true);
    }
    if (rules.ignoredPatterns() > 0)
        notice(Notice::RobotsCut,
               QStringLiteral("The robots.txt of %1 has more than %2 patterns with \"*\"; the "
                              "%3 after them were ignored, so the crawl may read pages they ask "
                              "crawlers not to read.")
                   .arg(site)
                   .arg(RobotsMatcher::kMaxWildcardPatterns)
                   .arg(rules.ignoredPatterns()),
               true);
    m_scope.setRobots(site, rules);
    processReady();
}

void Crawler::startSlot(Entry entry)
{
    auto slot = std::make_shared<Slot>();
    slot->isStart = entry.depth == 0;
    slot->current = entry.address;
    slot->entry = std::move(entry);
    m_known[slot->entry.address] = Known::Started;
    m_inFlight.push_back(slot);
    request(slot);
    emit progress(progressNow());
}

void Crawler::request(const std::shared_ptr<Slot>& slot)
{
    m_sinceRequest.start();
    ++m_requesting;
    ResourceRequest request;
    request.url = slot->current;
    // The start page may move anywhere (the site is where it lands); any other page's redirects
    // are taken one hop at a time, so that a page already read is not asked for again.
    request.followRedirects = slot->isStart;
    // A page larger than the room left ends the crawl whatever its size: its first bytes past
    // the room are enough to tell.
    request.maxBytes = std::max<qint64>(0, m_options.maxBytes - m_bytes) + 1;
    std::weak_ptr<Slot> weak(slot);
    slot->ticket = m_fetcher.fetch(request, [this, weak](const FetchedResource& resource) {
        --m_requesting;
        if (auto s = weak.lock())
            onFetched(s, resource);
    });
}

void Crawler::onRedirect(const std::shared_ptr<Slot>& slot, const QString& target)
{
    const QUrl url(target);
    const QString address = normalisedAddress(url);
    const auto settle = [&](const QString& reason, Slot::State state = Slot::State::Skipped) {
        slot->state = state;
        slot->skipReason = reason;
        processReady();
    };
    // A page that redirects without end could not be downloaded, as a listed page could not.
    if (++slot->hops > kMaxRedirects)
        return settle(QStringLiteral("it redirects more than %1 times").arg(kMaxRedirects),
                      Slot::State::Failed);
    const ScopeVerdict verdict = m_scope.judge(url, slot->entry.depth, CrawlStep::Hop, tally());
    const QString leadsTo = address.isEmpty() ? target : address;
    if (verdict == ScopeVerdict::NotAWebAddress || verdict == ScopeVerdict::OtherSite)
        return settle(m_scope.reason(verdict, leadsTo));
    // A page of the site read or being read is not asked for again, whatever else holds for it.
    const auto known = m_known.constFind(address);
    if (known != m_known.constEnd() && *known == Known::Started) {
        const auto self = std::find(m_inFlight.begin(), m_inFlight.end(), slot);
        for (auto it = self == m_inFlight.end() ? self : self + 1; it != m_inFlight.end(); ++it) {
            if ((*it)->current == address && canLend(*it)) {
                slot->state = Slot::State::Borrowing;
                slot->source = *it;
                processReady();
                return;
            }
        }
    }
    if (known != m_known.constEnd() && *known != Known::Queued) {
        slot->state = Slot::State::Duplicate;
        processReady();
        return;
    }
    if (known != m_known.constEnd())
        std::erase_if(m_queue, [&](const Entry& e) { return e.address == address; });
    m_known[address] = Known::Done;
    if (verdict != ScopeVerdict::Allowed)
        return settle(m_scope.reason(verdict, leadsTo));
    m_known[address] = Known::Started;
    slot->current = address;
    m_hops.push_back(slot);
    pump();
}

bool Crawler::canLend(const std::shared_ptr<Slot>& slot) const
{
    // A slot lends its answer once, and not while it borrows one itself.
    return slot->state != Slot::State::Borrowing && slot->state != Slot::State::Lent &&
           std::none_of(m_inFlight.begin(), m_inFlight.end(),
                        [&](const std::shared_ptr<Slot>& s) { return s->source == slot; });
}

void Crawler::onFetched(const std::shared_ptr<Slot>& slot, const FetchedResource& resource)
{
    if (!resource.redirectTarget.isEmpty()) {
        onRedirect(slot, resource.redirectTarget);
        return;
    }
    slot->state = Slot::State::Reading;
    slot->answer.resource = resource;
    slot->heldBytes = resource.body.size();
    m_waitingBytes += slot->heldBytes;
    if (resource.ok() && m_reader && !m_options.keepText && sureToKeep(*slot))
        read(slot);
    else if (resource.ok() &&
             (m_options.keepText || pageKind(resource.contentType) == PageKind::Html))
        parse(slot);
    else
        slot->state = Slot::State::Ready;
    processReady();
}

bool Crawler::sureToKeep(const Slot& slot) const
{
    // Pages the crawl may yet drop are read here: the reader's pages count as read for the
    // count, and their style sheets are asked for.
    if (m_bytes + m_readingBytes + slot.answer.resource.body.size() > m_options.maxBytes)
        return false;
    if (!slot.isStart)
        return true; // followed only within the site, the prefix and robots.txt
    // The start page is sure to be kept when it landed where any page's redirect may lead: on
    // the site it started on, under the prefix, allowed by robots.txt.
    return m_scope.judge(QUrl(slot.answer.resource.finalUrl), 0, CrawlStep::Hop, tally()) ==
           ScopeVerdict::Allowed;
}

void Crawler::read(const std::shared_ptr<Slot>& slot)
{
    Slot::Answer& answer = slot->answer;
    const FetchedResource& r = answer.resource;
    // The address process() keeps the page under.
    const QString address = slot->isStart ? normalisedAddress(QUrl(r.finalUrl)) : slot->current;
    answer.readingBytes = r.body.size();
    m_readingBytes += answer.readingBytes;
    std::weak_ptr<Slot> weak(slot);
    answer.reading = m_reader->read(address, r, [this, weak](const CrawlPageReader::Read& read) {
        auto s = weak.lock();
        if (!s || s->state != Slot::State::Reading)
            return;
        s->answer.links = read.links;
        s->answer.parseError = read.error;
        s->state = Slot::State::Ready;
        processReady();
    });
}

void Crawler::letGo(Slot& slot)
{
    m_waitingBytes -= std::exchange(slot.heldBytes, 0);
    m_readingBytes -= std::exchange(slot.answer.readingBytes, 0);
    if (slot.answer.reading)
        m_reader->drop(std::exchange(slot.answer.reading, 0));
}

void Crawler::parse(const std::shared_ptr<Slot>& slot)
{
    QPointer<Crawler> self(this);
    std::weak_ptr<Slot> weak(slot);
    const FetchedResource& r = slot->answer.resource;
    m_parsers.start([self, weak, body = r.body, type = r.contentType, url = QUrl(r.finalUrl),
                     token = m_options.productToken, keepText = m_options.keepText] {
        PageLinks links;
        QString parseError;
        QString text;
        QString textError;
        if (pageKind(type) == PageKind::Html) {
            try {
                links = pageLinks(body, type, url, token);
            } catch (...) {
                parseError = describeException(std::current_exception());
            }
        }
        if (keepText) {
            try {
                text = pageText(body, type);
            } catch (...) {
                textError = QStringLiteral("Could not read %1: %2")
                                .arg(url.toString(), describeException(std::current_exception()));
            }
        }
        // The destructor waits for this task, so `self` is still alive here; the call is
        // dropped if the crawler goes before it is delivered.
        QMetaObject::invokeMethod(
            self,
            [self, weak, links = std::move(links), parseError = std::move(parseError),
             text = std::move(text), textError = std::move(textError)] {
                auto s = weak.lock();
                if (!s || !self || s->state != Slot::State::Reading)
                    return;
                s->answer.links = links;
                s->answer.parseError = parseError;
                s->answer.text = text;
                s->answer.textError = textError;
                s->state = Slot::State::Ready;
                self->processReady();
            },
            Qt::QueuedConnection);
    });
}

void Crawler::processReady()
{
    // Pages are taken in the order they were asked for, so that the order they are found in
    // does not depend on which answer came first.
    // While a page's links are being followed, the pages after it wait.
    while (m_running && !m_following && !m_inFlight.empty()) {
        const std::shared_ptr<Slot> slot = m_inFlight.front();
        // The slot whose answer this one takes may itself take a later one's.
        Slot* answer = slot.get();
        while (answer->state == Slot::State::Borrowing)
            answer = answer->source.get();
        if (answer->waiting())
            break;
        if (slot->state == Slot::State::Borrowing)
            takeAnswer(*slot, *answer);
        if (slot->isStart && slot->state == Slot::State::Ready && slot->answer.resource.ok()) {
            // A start page that moved to another site is judged by that site's robots.txt.
            const QUrl finalUrl(slot->answer.resource.finalUrl);
            const QString site = siteOf(finalUrl);
            if (!site.isEmpty() && !m_scope.hasRobots(site)) {
                if (m_robotsPending.isEmpty())
                    fetchRobots(finalUrl);
                return;
            }
        }
        m_inFlight.pop_front();
        process(*slot);
        letGo(*slot);
    }
    emit progress(progressNow());
    pump();
}

void Crawler::takeAnswer(Slot& slot, Slot& answer)
{
    // The page read for the later slot is this one's now, and the slots it went through have
    // nothing left to give.
    slot.current = answer.current;
    slot.state = answer.state;
    slot.answer = std::exchange(answer.answer, {});
    slot.skipReason = answer.skipReason;
    for (Slot* lent = slot.source.get(); lent; lent = lent->source.get())
        lent->state = Slot::State::Lent;
    slot.source.reset();
}

void Crawler::process(Slot& slot)
{
    const Entry& entry = slot.entry;
    const FetchedResource& r = slot.answer.resource;
    m_known[entry.address] = Known::Done;
    if (slot.state == Slot::State::Duplicate || slot.state == Slot::State::Lent)
        return;
    if (slot.state == Slot::State::Skipped || slot.state == Slot::State::Failed) {
        skip(entry.address, slot.skipReason, slot.state == Slot::State::Failed);
        return;
    }
    if (!r.ok()) {
        skip(entry.address, r.trouble);
        if (slot.isStart)
            notice(Notice::Start,
                   QStringLiteral("The start page could not be read: %1").arg(r.trouble.report()));
        return;
    }
    QUrl finalUrl(r.finalUrl);
    QString address = normalisedAddress(finalUrl);
    if (!slot.isStart) {
        // Redirects were taken hop by hop, each hop checked on the way.
        finalUrl = QUrl(slot.current);
        address = slot.current;
    } else {
        const ScopeVerdict verdict = m_scope.judge(finalUrl, 0, CrawlStep::Land, tally());
        if (verdict == ScopeVerdict::NotAWebAddress) {
            // Kept, it would be a page without an address.
            const QString reason = m_scope.reason(verdict, r.finalUrl);
            skip(entry.address, reason, true);
            notice(Notice::Start,
                   QStringLiteral("The start page could not be read: %1").arg(reason));
            return;
        }
        m_scope.setSite(siteOf(finalUrl));
        m_known[address] = Known::Done;
        if (verdict != ScopeVerdict::Allowed) {
            skip(entry.address, m_scope.reason(verdict, address));
            notice(Notice::Robots,
                   QStringLiteral("The start page leads to %1, which the robots.txt of %2 asks "
                                  "crawlers not to read.")
                       .arg(address, m_scope.site()));
            return;
        }
    }
    // Only the start page can lie outside the prefix: it is read for its links.
    const bool under = m_scope.keeps(finalUrl);
    if (m_bytes + r.body.size() > m_options.maxBytes) {
        notice(Notice::Bytes, QStringLiteral("The crawl stopped at its limit of %1 of pages.")
                                  .arg(sizeText(m_options.maxBytes)));
        finish();
        return;
    }
    if (under) {
        m_bytes += r.body.size();
        CrawledPage page{address, entry.depth, r.contentType, r.truncated, {}, {}, {}};
        if (m_options.keepText) {
            page.text = std::move(slot.answer.text);
            page.textError = std::move(slot.answer.textError);
        } else {
            page.body = r.body;
        }
        if (m_reader && !m_options.keepText) {
            // A page the reader holds is kept where it is; one parsed here goes to it now.
            if (slot.answer.reading) {
                m_readingBytes -= std::exchange(slot.answer.readingBytes, 0);
                m_reader->keep(std::exchange(slot.answer.reading, 0));
            } else {
                m_reader->keepUnread(page);
            }
            page.body.clear(); // the reader holds the page: one copy is enough
        }
        m_pages.push_back(std::move(page));
    }
    if (!slot.answer.parseError.isEmpty())
        notice(Notice::LinksUnread, QStringLiteral("The links of %1 could not be read: %2")
                                        .arg(address, slot.answer.parseError));
    follow(slot);
}

void Crawler::follow(const Slot& slot)
{
    const PageLinks& links = slot.answer.links;
    if (links.cut)
        notice(Notice::LinksCut, QStringLiteral("Some pages hold more links than a crawl follows "
                                                "from one page; only their first links were "
                                                "followed."));
    if (links.addresses.isEmpty())
        return;
    m_links = links.addresses;
    m_nextLink = 0;
    m_linkDepth = slot.entry.depth + 1;
    m_following = true;
    followSome();
}

bool Crawler::followSome()
{
    if (!m_running || !m_following)
        return false;
    const int depth = m_linkDepth;
    QElapsedTimer slice;
    slice.start();
    for (int taken = 0; m_nextLink < m_links.size(); ++taken) {
        // The time limit's timer fires only between turns of the event loop.
        if (m_clock.hasExpired(m_options.maxTime.count())) {
            timeUp();
            return false;
        }
        if (taken == kLinksPerTurn || slice.hasExpired(kFollowSliceMs)) {
            m_followTimer.start(0);
            emit progress(progressNow());
            return false;
        }
        const QString& link = m_links.at(m_nextLink++);
        if (m_known.contains(link))
            continue;
        switch (m_scope.judge(QUrl(link), depth, CrawlStep::Follow, tally())) {
        case ScopeVerdict::Allowed:
            m_known.insert(link, Known::Queued);
            m_queue.push_back({link, depth});
            break;
        case ScopeVerdict::DisallowedByRobots:
            m_known.insert(link, Known::Done);
            skip(link, m_scope.reason(ScopeVerdict::DisallowedByRobots));
            break;
        case ScopeVerdict::TooDeep:
            m_known.insert(link, Known::Done);
            ++m_beyondDepth;
            break;
        case ScopeVerdict::OverAddressBudget:
            notice(Notice::Addresses,
                   QStringLiteral("The site has more than %1 addresses; the rest were not "
                                  "followed.")
                       .arg(m_options.maxKnownAddresses));
            m_nextLink = m_links.size();
            break;
        default: // elsewhere: neither followed nor remembered
            break;
        }
    }
    m_links.clear();
    m_following = false;
    return true;
}

void Crawler::skip(const QString& address, const QString& reason, bool failed)
{
    m_skipped.append({address, reason, failed, {}});
}

void Crawler::skip(const QString& address, const PageTrouble& trouble)
{
    // A file of another type is left out as a crawler leaves it out; any other page that could
    // not be read failed.
    const bool failed = trouble.kind != PageTrouble::Kind::NotAWebPage;
    m_skipped.append({address, trouble.report(), failed, trouble});
}

void Crawler::notice(Notice kind, const QString& text, bool early)
{
    if (m_noticed.contains(kind))
        return;
    m_noticed.append(kind);
    m_notices.append(text);
    if (early)
        emit earlyNotice(text);
}

void Crawler::timeUp()
{
    notice(Notice::Time, QStringLiteral("The crawl stopped at its time limit of %1.")
                             .arg(duration(m_options.maxTime)));
    finish();
}

void Crawler::finish()
{
    if (!m_running)
        return;
    m_running = false;
    m_deadline.stop();
    m_pauseTimer.stop();
    m_followTimer.stop();
    m_following = false;
    m_links.clear();
    for (const auto& slot : m_inFlight) {
        m_fetcher.cancel(slot->ticket);
        letGo(*slot);
    }
    m_inFlight.clear();
    m_hops.clear();
    m_requesting = 0;
    if (m_robotsTicket)
        m_fetcher.cancel(m_robotsTicket);
    m_robotsTicket = 0;
    m_robotsPending.clear();
    if (int(m_pages.size()) >= m_options.maxPages && !m_queue.empty())
        notice(Notice::Pages, QStringLiteral("The crawl stopped at its limit of %1 pages; %2 more "
                                             "pages it had found were not read.")
                                  .arg(m_options.maxPages)
                                  .arg(m_queue.size()));
    if (m_beyondDepth > 0)
        notice(Notice::Depth,
               QStringLiteral("Links more than %1 from the start page were not followed (%2).")
                   .arg(depthSteps(m_options.maxDepth),
                        m_beyondDepth == 1 ? QStringLiteral("1 page")
                                           : QStringLiteral("%1 pages").arg(m_beyondDepth)));
    emit progress(progressNow());
    emit finished();
}

} // namespace tv
