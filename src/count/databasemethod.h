#pragma once
// The database method, offered as "MS Access Method (faster)": every word occurrence becomes one
// row of the table tbWords, and one grouping query counts and orders them.
#include "count/countrequest.h"
#include "count/countresults.h"
#include "count/countstep.h"

#include <QString>

namespace tv {

class CountObserver;
class PageSource;
class SiteRun;

// Counts the request's sites in the database file `databasePath` (SQLite, with the table
// tbWords), one count over all of them or one per site, and hands over one row per distinct
// word, least frequent first; per site, the rows carry the site's display name (the text after
// its last backslash). The summary's total is the sum of the rows' counts. Failures are
// reported through the error report of "Sorting.SortingDB"; a database that cannot be opened,
// or is in use by another run, is reported once and the summary says the count never started;
// a table that fails to take or give words later on is named in the summary's tableFailure.
// Nothing is thrown. Waits for the count with the event loop running (a CountRun does not wait).
CountSummary countWithDatabaseMethod(const CountRequest& request, PageSource& pages,
                                     CountObserver& observer, const QString& databasePath);

// The database method's steps, as a CountRun takes them: the summary is filled as they go.
CountStep<> databaseMethodSteps(const CountRequest& request, SiteRun& run, CountObserver& observer,
                                CountSummary& summary, const QString& databasePath);

} // namespace tv
