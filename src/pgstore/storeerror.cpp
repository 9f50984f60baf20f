#include "pgstore/storeerror.h"

namespace tv {

StoreProblem problemOfServerError(const QString& sqlstate, bool connectionBroken)
{
    // Class 08 is "connection exception"; 57P01-57P03 are a server shutting down, crashing or
    // not yet accepting connections.
    if (connectionBroken || sqlstate.startsWith(QLatin1String("08")) || sqlstate == u"57P01" ||
        sqlstate == u"57P02" || sqlstate == u"57P03")
        return StoreProblem::ConnectionLost;
    // Class 53 is "insufficient resources": 53100 the disk, 53200 memory, 53300 connections,
    // 53400 a configured limit.
    if (sqlstate == u"53100")
        return StoreProblem::DiskFull;
    if (sqlstate.startsWith(QLatin1String("53")))
        return StoreProblem::OutOfResources;
    if (sqlstate == u"23503")
        return StoreProblem::NoSuchRun; // a page of a run dropped meanwhile
    return StoreProblem::Server;
}

QString describeServerError(StoreProblem problem, const QString& server, const QString& serverText)
{
    switch (problem) {
    case StoreProblem::DiskFull:
        return QStringLiteral("The database server's disk is full (%1): %2")
            .arg(server, serverText);
    case StoreProblem::OutOfResources:
        return QStringLiteral("The database server ran out of resources (%1): %2")
            .arg(server, serverText);
    default:
        return serverText;
    }
}

} // namespace tv
