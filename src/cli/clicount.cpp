/*
 * Tallies a command-line count as sites start and finish. Each start advances the status line.
 * Each finished site updates the asked and failed totals and passes its outcome to a text keeper
 * when one is set. Rows are collected along with the index where each new site's rows begin.
 */
#include "cli/clicount.h"

#include "cli/console.h"
#include "keep/runkeeper.h"
#include "network/addressdisplay.h"

namespace tv {

CliCount::CliCount(bool perSite, bool ignoreCase, Console& console, int sites)
    : m_ignoreCase(ignoreCase), m_console(console), m_sites(sites), m_rows(perSite)
{
}

void CliCount::restart()
{
    m_started = 0;
    m_asked = 0;
    m_failed = 0;
    if (m_keeper)
        m_keeper->beginRun(m_rule);
}

void CliCount::keepTexts(RunKeeper* keeper, const KeptRule& rule)
{
    m_keeper = keeper;
    m_rule = rule;
    if (m_keeper)
        m_keeper->beginRun(m_rule);
}

void CliCount::siteStarted(int, const QString& address)
{
    ++m_started;
    m_console.status(QStringLiteral("site %1 of %2: %3")
                         .arg(m_started)
                         .arg(m_sites)
                         .arg(displayAddress(address)));
}

void CliCount::siteFinished(const SiteOutcome& outcome)
{
    if (outcome.page.outcome != FetchedPage::Outcome::NoPage)
        ++m_asked;
    if (outcome.page.failed())
        ++m_failed;
    if (m_keeper)
        m_keeper->siteFinished(outcome, m_ignoreCase);
    m_siteDone = true;
}

void CliCount::addRow(const CountRow& row)
{
    // The first row after siteFinished marks where that site's rows start in m_rows; later rows of
    // the same site add no mark.
    if (m_siteDone)
        m_starts.push_back(m_rows.rows());
    m_siteDone = false;
    m_rows.add(row);
}

} // namespace tv
