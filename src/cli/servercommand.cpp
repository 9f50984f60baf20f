/*
 * Runs the command line's server mode against a shared word store. runServerCommand picks one
 * action from the options, in this order: list the runs, drop a run, print a report, or else count
 * this machine's share of sites into a run. Each action opens its own PgWordStore from the
 * database address in the options. StoreError thrown by any action is caught in one place, where
 * the status line is cleared, the description is shown and exitStatusOf maps the failure to an
 * exit status. Counting joins the run with its shard, fetches only the rows the store still lists,
 * and records each page as it comes.
 */
#include "cli/servercommand.h"

#include "cli/clisites.h"
#include "cli/console.h"
#include "cli/countcommand.h"
#include "cli/terminaltext.h"
#include "count/pagewords.h"
#include "count/wordclean.h"
#include "count/wordtally.h"
#include "network/address.h"
#include "network/networkpagesource.h"
#include "pgstore/pagewords.h"
#include "pgstore/serveraddress.h"
#include "pgstore/wordstore.h"
#include "platform/files.h"
#include "results/countedrows.h"
#include "results/resultformats.h"
#include "sites/sitelistmodel.h"

#include <QIODevice>

namespace tv {

namespace {

// The exit status a store failure stands for.
int exitStatusOf(StoreProblem problem)
{
    // Address, run-name and input problems are the user's to correct, so they give the usage
    // status. Not reaching the server, or being refused by it, means nothing was counted. The
    // remaining problems fall through to the some-failed status.
    switch (problem) {
    case StoreProblem::BadAddress:
    case StoreProblem::RunConflict:
    case StoreProblem::NoSuchRun:
    case StoreProblem::BadInput:
        return ExitUsage;
    case StoreProblem::Unreachable:
    case StoreProblem::Authentication:
    case StoreProblem::Refused:
        return ExitNothingCounted;
    case StoreProblem::ConnectionLost:
    case StoreProblem::DiskFull:
    case StoreProblem::OutOfResources:
    case StoreProblem::Server:
        break;
    }
    return ExitSomeFailed;
}

StoreSettings storeSettings(const CliOptions& options)
{
    StoreSettings settings;
    settings.address = options.databasePath;
    return settings;
}

// Any outcome other than Read or NoPage is recorded as Failed.
PageOutcome outcomeOf(const FetchedPage& page)
{
    switch (page.outcome) {
    case FetchedPage::Outcome::Read:
        return PageOutcome::Read;
    case FetchedPage::Outcome::NoPage:
        return PageOutcome::NoPage;
    default:
        return PageOutcome::Failed;
    }
}

int countIntoRun(const CliOptions& options, Console& console)
{
    SiteListModel sites;
    try {
        // loadSites may throw. Any exception here is reported as a usage error before the store is
        // opened.
        loadSites(options.sources, sites, console);
    } catch (...) {
        console.message(describeException(std::current_exception()));
        return ExitUsage;
    }
    QString error;
    // An empty shard option gives a default Shard. A non-empty one must already parse, since
    // parseShard's result is dereferenced here without a check.
    const Shard shard = options.shard.isEmpty() ? Shard{} : *parseShard(options.shard, error);
    const bool ignoreCase = !options.keepCase;
    PgWordStore store(storeSettings(options));
    store.joinRun({options.run, sites.rows(),
                   ignoreCase ? QStringLiteral("ignore case") : QStringLiteral("keep case")},
                  shard);
    // Rows are positions in the site list counted from 1, as the row - 1 below shows. Only rows
    // the store gives back are fetched.
    const std::vector<int> rows = store.rowsToCount();

    FetchOptions fetchOptions;
    fetchOptions.parallel = options.parallel;
    fetchOptions.styleSheets = options.styleSheets;
    NetworkPageSource network(fetchOptions);
    QStringList addresses;
    for (const int row : rows)
        addresses << sites.rows()[row - 1];
    // All the addresses are announced together before the first page is fetched.
    network.announce(addresses);

    // The figures count pages: an empty row (a list's last line end gives one) is recorded as
    // done, but it names none.
    const auto namesAPage = [&](int row) { return !completeAddress(sites.text(row)).isEmpty(); };
    // pagesInShare counts every row of this shard that names a page, while pagesToCount counts
    // only the rows still to do. With 10 and 7, the message reports 3 as already in the run.
    int pagesInShare = 0;
    for (int row = 1; row <= sites.count(); ++row)
        pagesInShare += shard.contains(row) && namesAPage(row);
    int pagesToCount = 0;
    for (const int row : rows)
        pagesToCount += namesAPage(row);
    int asked = 0;
    int failed = 0;
    int stored = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        // addresses was built in the same order as rows, so index i matches row.
        const QString& site = addresses[qsizetype(i)];
        console.status(QStringLiteral("site %1 of %2: %3")
                           .arg(qsizetype(i) + 1)
                           .arg(rows.size())
                           .arg(redactedAddress(site)));
        FetchedPage page;
        fetchUrl(network, site, &page);
        // Words are tallied only for a read page. Failed and absent pages are still recorded, with
        // no words.
        PageRecord record{row, site, outcomeOf(page), page.error, {}};
        if (record.outcome == PageOutcome::Read)
            record.words = tallyPageWords(page.text, ignoreCase);
        // With four rows, one NoPage and three failed, asked and failed are both 3 and the exit is
        // nothing counted. If one of the three had been read, the exit would be some failed.
        asked += record.outcome != PageOutcome::NoPage;
        failed += record.outcome == PageOutcome::Failed;
        const bool recorded = store.recordPage(record) == PgWordStore::Recorded::Stored;
        // Only pages the store reports as newly stored count, and NoPage rows never do.
        stored += recorded && record.outcome != PageOutcome::NoPage;
    }
    console.clearStatus();
    if (!options.quiet)
        console.plain(QStringLiteral("Stored %1 of %2 pages of this share into run \"%3\" (%4 "
                                     "were in already).")
                          .arg(stored)
                          .arg(pagesToCount)
                          .arg(options.run)
                          .arg(pagesInShare - pagesToCount));
    // When no page was asked for, because every row was NoPage or none was left, the exit is all
    // read.
    if (asked > 0 && failed == asked)
        return ExitNothingCounted;
    return failed > 0 ? ExitSomeFailed : ExitAllRead;
}

int printReport(const CliOptions& options, QIODevice& output, Console& console)
{
    PgWordStore store(storeSettings(options));
    // The rows keep a site column only when the report is per site.
    CountedRows rows(options.perSite);
    qint64 total = 0;
    store.report(options.run, options.perSite ? ReportKind::PerSite : ReportKind::Combined,
                 [&](const ReportRow& r) {
                     // As the one-machine database method shows a site.
                     rows.add({options.perSite ? textAfterLastBackslash(r.site) : QString(), r.word,
                               r.count});
                     total += r.count;
                 });
    // The caption uses the database method's wording, and it also heads the output's first column.
    const QString caption = totalCaption(CountMethod::Database, total);
    rows.setFirstCaption(caption);
    if (!options.quiet)
        console.plain(caption);
    return writeCountOutput(options, rows, output, console) ? ExitAllRead : ExitSomeFailed;
}

int listRuns(const CliOptions& options, QIODevice& output)
{
    PgWordStore store(storeSettings(options));
    // One header line is written, then one tab-separated line per run in the order store.runs()
    // gives them.
    QString text = QStringLiteral("run\tsites\trecorded\tfailed\twords\tstatus\n");
    for (const RunSummary& run : store.runs())
        text +=
            QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                .arg(tsvField(run.name))
                .arg(run.siteRows)
                .arg(run.recorded)
                .arg(run.failed)
                .arg(run.words)
                .arg(run.complete() ? QStringLiteral("complete") : QStringLiteral("in progress"));
    // The names are escaped as tsv; a terminal escapes the bidirectional controls too.
    const QByteArray bytes = (isTerminalDevice(output) ? terminalLines(text) : text).toUtf8();
    // A short write counts as a failure.
    return output.write(bytes) == bytes.size() ? ExitAllRead : ExitSomeFailed;
}

int dropRun(const CliOptions& options, Console& console)
{
    PgWordStore store(storeSettings(options));
    // False means no run has that name, which is a usage error rather than a store failure.
    if (!store.dropRun(options.dropRun)) {
        console.message(QStringLiteral("There is no run named \"%1\".").arg(options.dropRun));
        return ExitUsage;
    }
    if (!options.quiet)
        console.plain(QStringLiteral("Dropped run \"%1\".").arg(options.dropRun));
    return ExitAllRead;
}

} // namespace

int runServerCommand(const CliOptions& options, QIODevice& output, FILE* errors)
{
    // Status lines appear only when quiet is off and standard error is a terminal.
    Console console(!options.quiet && Console::isTerminal(errors), errors);
    // The database address's secrets are handed to the console before any message is written,
    // including store failure messages.
    console.hideSecrets(addressSecrets(options.databasePath));
    ConsoleReports reports(console);
    try {
        // Only the first matching action runs: listing wins over dropping, and dropping wins over
        // reporting.
        if (options.listRuns)
            return listRuns(options, output);
        if (!options.dropRun.isEmpty())
            return dropRun(options, console);
        if (options.report)
            return printReport(options, output, console);
        return countIntoRun(options, console);
    } catch (const StoreError& failure) {
        // The status line is cleared first so the failure message does not land on a half-drawn
        // progress line.
        console.clearStatus();
        console.message(failure.description());
        return exitStatusOf(failure.problem());
    }
}

} // namespace tv
