#pragma once
// The last removal or clear of either of the window's lists, kept for one undo. An undo puts
// back exactly what went, and only while the list is as the removal left it, so that nothing
// made since is lost.
#include "results/resultsmodel.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace tv {

class SiteListModel;

class RemovalUndo : public QObject {
    Q_OBJECT
public:
    RemovalUndo(SiteListModel& sites, ResultsModel& results, QObject* parent = nullptr);

    // Runs a removal from the site list; when it changed the list, the rows before it are kept.
    void changeSites(const std::function<void()>& removal);
    // Removes these rows of the results list (from 1, in any order), keeping them. Throws
    // Failure when a row is not in the list.
    void removeResultRows(QList<int> rows);
    // Takes every row out of the results list, keeping them; an empty list keeps nothing.
    void clearResults();

    // Puts back the last removal or clear when its list has not changed since, and forgets it
    // either way. Throws Failure when a row cannot be put back.
    void undo();
    // Forgets the last removal or clear.
    void forget();
    // Whether a removal or clear is kept (its list may have changed since).
    bool available() const { return m_step.kind != Step::Kind::None; }

Q_SIGNALS:
    void availableChanged(bool available);

private:
    struct Step {
        enum class Kind { None, Sites, ResultRows, ResultsCleared };
        Kind kind = Kind::None;
        QStringList sites;
        std::vector<std::pair<int, ResultRow>> removed; // list rows (from 1), ascending
        std::deque<ResultRow> cleared;
        quint64 changes = 0; // the list's changes right after the removal
    };
    void keep(Step step);

    SiteListModel& m_sites;
    ResultsModel& m_results;
    Step m_step;
    quint64 m_siteChanges = 0;
    quint64 m_resultChanges = 0;
};

} // namespace tv
