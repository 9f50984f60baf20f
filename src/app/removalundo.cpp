// The window's one-step undo of a removal or clear: what went, and how many changes each list
// had seen right after it.
#include "app/removalundo.h"

#include "sites/sitelistmodel.h"

#include <algorithm>

namespace tv {

RemovalUndo::RemovalUndo(SiteListModel& sites, ResultsModel& results, QObject* parent)
    : QObject(parent), m_sites(sites), m_results(results)
{
    // Each insert, removal, reset or column insert on a list bumps its counter, and undo compares
    // this counter against the step's value to tell whether the list changed since.
    const auto watch = [this](QAbstractItemModel* model, quint64* changes) {
        const auto changed = [changes] { ++*changes; };
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::columnsInserted, this, changed);
    };
    watch(&m_sites, &m_siteChanges);
    watch(&m_results, &m_resultChanges);
}

void RemovalUndo::keep(Step step)
{
    // Only one step is held, so a new removal replaces any earlier one.
    m_step = std::move(step);
    emit availableChanged(true);
}

void RemovalUndo::forget()
{
    m_step = Step{};
    emit availableChanged(false);
}

void RemovalUndo::changeSites(const std::function<void()>& removal)
{
    QStringList before = m_sites.rows();
    const quint64 changes = m_siteChanges;
    removal();
    // A removal that fired no watched signal keeps nothing and leaves the earlier step in place.
    if (m_siteChanges == changes)
        return;
    Step step;
    step.kind = Step::Kind::Sites;
    step.sites = std::move(before);
    step.changes = m_siteChanges;
    keep(std::move(step));
}

void RemovalUndo::removeResultRows(QList<int> rows)
{
    if (rows.isEmpty())
        return;
    // Removing from the highest row down keeps the lower row numbers valid; inserting at the front
    // keeps `removed` ascending. For rows 5 and 2: row 5 goes, then row 2, and removed is
    // [(2,…),(5,…)].
    std::sort(rows.begin(), rows.end());
    Step step;
    step.kind = Step::Kind::ResultRows;
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        step.removed.insert(step.removed.begin(), {*r, m_results.row(*r)});
        m_results.removeAt(*r);
    }
    // The counter is read after the removals, so their own signals count as the state undo
    // expects.
    step.changes = m_resultChanges;
    keep(std::move(step));
}

void RemovalUndo::clearResults()
{
    std::deque<ResultRow> taken = m_results.takeRows();
    if (taken.empty())
        return;
    Step step;
    step.kind = Step::Kind::ResultsCleared;
    step.cleared = std::move(taken);
    step.changes = m_resultChanges;
    keep(std::move(step));
}

void RemovalUndo::undo()
{
    // The step is dropped before the checks, so a stale step is forgotten too.
    Step step = std::exchange(m_step, Step{});
    emit availableChanged(false);
    switch (step.kind) {
    case Step::Kind::None:
        break;
    case Step::Kind::Sites:
        if (step.changes != m_siteChanges)
            return;
        m_sites.clear();
        m_sites.append(step.sites);
        break;
    case Step::Kind::ResultRows:
        if (step.changes != m_resultChanges)
            return;
        // Ascending order matters: once row 2 is back, row 5 is again at its old position.
        for (const auto& [row, values] : step.removed)
            m_results.insertAt(row, values);
        break;
    case Step::Kind::ResultsCleared:
        if (step.changes != m_resultChanges)
            return;
        m_results.restoreRows(std::move(step.cleared));
        break;
    }
}

} // namespace tv
