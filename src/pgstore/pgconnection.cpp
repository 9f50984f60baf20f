/*
 * Wraps a libpq connection for the store. PgResult owns one PGresult and frees it with PQclear.
 * PgConnection checks and connects to the server address in its constructor, keeps a description
 * and the address's secrets, and turns every failure into a StoreError with those secrets removed.
 * exec runs one parameterized statement, copyIn streams bytes into a COPY, and forEachRow hands
 * rows over one at a time. copyIn and forEachRow read every pending result before they return or
 * throw, so the connection can take the next command.
 */
#include "pgconnection.h"

#include "pgstore/serveraddress.h"

#include <libpq-fe.h>
#include <optional>
#include <vector>

namespace tv {

namespace {

// Sent in pieces, so that libpq's output buffer stays small whatever a page holds.
constexpr qsizetype kCopyPiece = 256 * 1024;

// CREATE TABLE IF NOT EXISTS and the like send notices; libpq would print them.
void ignoreNotice(void*, const char*) {}

// libpq's messages run over several lines with tabs; a report wants one.
QString tidy(const char* message)
{
    return QString::fromUtf8(message).simplified();
}

QString field(const PGresult* result, int code)
{
    const char* text = result ? PQresultErrorField(result, code) : nullptr;
    return text ? QString::fromUtf8(text).simplified() : QString();
}

// Defaults that the address or a PG* variable can override: a worker should neither wait
// minutes for a host that does not answer nor hang forever on a connection whose peer vanished.
struct Defaults {
    // Parallel key and value arrays in the form PQconnectdbParams takes, ended by a null pair. The
    // values point into buffers that must outlive the call.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    void add(const char* key, const char* value)
    {
        keys.push_back(key);
        values.push_back(value);
    }
};

} // namespace

PgResult::~PgResult()
{
    if (m_result)
        PQclear(m_result);
}

// Frees the held result first; the self-check stops a self-move from freeing the result it then
// keeps.
PgResult& PgResult::operator=(PgResult&& other) noexcept
{
    if (this != &other) {
        if (m_result)
            PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

int PgResult::rows() const
{
    return m_result ? PQntuples(m_result) : 0;
}

QString PgResult::text(int row, int column) const
{
    // libpq gives an empty string for NULL, so isNull is what tells NULL apart from ''.
    return QString::fromUtf8(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

qint64 PgResult::number(int row, int column) const
{
    return QByteArray(PQgetvalue(m_result, row, column)).toLongLong();
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result, row, column) != 0;
}

PgConnection::PgConnection(const ConnectionSettings& settings)
    : m_secrets(addressSecrets(settings.address))
{
    const QString shown = redactedAddress(settings.address);
    if (!isServerAddress(settings.address)) {
        throw StoreError(
            StoreProblem::BadAddress,
            QStringLiteral("\"%1\" is not a PostgreSQL server address "
                           "(postgresql://[user@]host[:port]/database, or host=... dbname=...)")
                .arg(shown));
    }
    const QByteArray address = settings.address.toUtf8();
    char* parseError = nullptr;
    // Parsed only to get libpq's own reason for a malformed address; the parsed options are freed
    // unused.
    PQconninfoOption* parsed = PQconninfoParse(address.constData(), &parseError);
    if (!parsed) {
        const QString why = parseError ? tidy(parseError) : QStringLiteral("out of memory");
        PQfreemem(parseError);
        throw StoreError(
            StoreProblem::BadAddress,
            withoutSecrets(
                QStringLiteral("The server address \"%1\" cannot be read: %2").arg(shown, why),
                m_secrets));
    }
    PQconninfoFree(parsed);

    const QByteArray application = settings.applicationName.toUtf8();
    Defaults params;
    // connect_timeout is given only when PGCONNECT_TIMEOUT is unset or empty, because an explicit
    // parameter would override that variable.
    if (qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT"))
        params.add("connect_timeout", "10");
    params.add("keepalives_idle", "60");
    params.add("keepalives_interval", "10");
    params.add("keepalives_count", "6");
    params.add("fallback_application_name", application.constData());
    params.add("dbname", address.constData()); // expanded: what the address says wins
    params.add("client_encoding", "UTF8");     // after it: words always travel as UTF-8
    params.add(nullptr, nullptr);
    // The final 1 (expand_dbname) makes libpq read the dbname value as a whole connection string,
    // whose settings replace the entries before it.
    m_conn = PQconnectdbParams(params.keys.data(), params.values.data(), 1);
    if (!m_conn)
        throw StoreError(StoreProblem::Refused, QStringLiteral("Cannot connect: out of memory"));

    // An empty or null host or port is shown as localhost and 5432. The description goes into
    // every later error message.
    const char* host = PQhost(m_conn);
    const char* port = PQport(m_conn);
    m_description = QStringLiteral("%1:%2, database %3, user %4")
                        .arg(QString::fromUtf8(host && *host ? host : "localhost"),
                             QString::fromUtf8(port && *port ? port : "5432"),
                             QString::fromUtf8(PQdb(m_conn)), QString::fromUtf8(PQuser(m_conn)));
    if (PQstatus(m_conn) == CONNECTION_OK) {
        PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
        return;
    }
    const QString why = withoutSecrets(tidy(PQerrorMessage(m_conn)), m_secrets);
    StoreProblem problem = StoreProblem::Unreachable;
    QString what = QStringLiteral("Cannot reach the database server (%1)");
    // Checked from most to least specific: a password that was needed and not given, failed
    // authentication, any other FATAL reply, and otherwise Unreachable.
    if (PQconnectionNeedsPassword(m_conn)) {
        problem = StoreProblem::Authentication;
        what = QStringLiteral("The database server (%1) asks for a password, and none was given "
                              "in the address, in PGPASSWORD or in ~/.pgpass");
    } else if (why.contains(QLatin1String("authentication failed"))) {
        problem = StoreProblem::Authentication;
        what = QStringLiteral("The database server (%1) refused the user name or password");
    } else if (why.contains(QLatin1String("FATAL"))) {
        // The server answered and said no: no such database, no entry for this client, too
        // many connections, starting up or shutting down.
        problem = StoreProblem::Refused;
        what = QStringLiteral("The database server (%1) refused the connection");
    }
    // Closed here because a constructor that throws never runs the destructor.
    PQfinish(m_conn);
    m_conn = nullptr;
    throw StoreError(problem, what.arg(m_description) + QStringLiteral(": ") + why);
}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

bool PgConnection::isBroken() const
{
    return PQstatus(m_conn) == CONNECTION_BAD;
}

QString PgConnection::serverParameter(const char* name) const
{
    const char* value = PQparameterStatus(m_conn, name);
    return value ? QString::fromUtf8(value) : QString();
}

StoreError PgConnection::failure(PGresult* result, const QString& context) const
{
    // The message is the server's primary text, or else the connection's error text, with any
    // detail added in parentheses. "duplicate key" with detail "Key (id)=(1) already exists."
    // becomes "duplicate key (Key (id)=(1) already exists.)".
    const QString sqlstate = field(result, PG_DIAG_SQLSTATE);
    QString message = field(result, PG_DIAG_MESSAGE_PRIMARY);
    if (message.isEmpty())
        message = tidy(PQerrorMessage(m_conn));
    const QString detail = field(result, PG_DIAG_MESSAGE_DETAIL);
    if (!detail.isEmpty())
        message += QStringLiteral(" (") + detail + u')';
    if (message.isEmpty())
        message = QStringLiteral("the server gave no reason");
    // The SQLSTATE and whether the connection has broken choose the StoreProblem; a null result
    // gives an empty SQLSTATE.
    const StoreProblem problem = problemOfServerError(sqlstate, isBroken());
    message = withoutSecrets(describeServerError(problem, m_description, message), m_secrets);
    return StoreError(problem,
                      context.isEmpty() ? message : context + QStringLiteral(": ") + message);
}

PgResult PgConnection::exec(const char* sql, std::initializer_list<QByteArray> parameters)
{
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const QByteArray& p : parameters)
        values.push_back(p.constData());
    // Parameters go as text with their types left to the server, and results come back as text.
    // Each pointer is into a QByteArray that the initializer list keeps alive through the call.
    PGresult* raw =
        PQexecParams(m_conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return PgResult(raw);
    StoreError error = failure(raw, QString());
    PQclear(raw);
    throw error;
}

void PgConnection::copyIn(const char* sql, const QByteArray& data)
{
    PGresult* start = PQexec(m_conn, sql);
    if (PQresultStatus(start) != PGRES_COPY_IN) {
        StoreError error = failure(start, QString());
        PQclear(start);
        // Drained before throwing so the connection accepts the next command.
        drainResults();
        throw error;
    }
    PQclear(start);
    bool sent = true;
    // The data goes in pieces of at most kCopyPiece, so 600 KiB go as 256, 256 and 88 KiB. The
    // loop stops at the first piece libpq does not take.
    for (qsizetype at = 0; sent && at < data.size(); at += kCopyPiece) {
        const qsizetype size = std::min(kCopyPiece, data.size() - at);
        sent = PQputCopyData(m_conn, data.constData() + at, int(size)) == 1;
    }
    // A non-null message makes the server abort the COPY, so a partial send is not kept.
    if (PQputCopyEnd(m_conn, sent ? nullptr : "the words could not be sent") != 1)
        sent = false;
    PGresult* end = PQgetResult(m_conn);
    const bool ok = end && PQresultStatus(end) == PGRES_COMMAND_OK;
    std::optional<StoreError> error;
    if (!ok)
        error = failure(end, QString());
    if (end)
        PQclear(end);
    drainResults();
    if (error)
        throw *error;
}

void PgConnection::forEachRow(const char* sql, std::initializer_list<QByteArray> parameters,
                              const std::function<void(const PgResult&)>& onRow)
{
    std::vector<const char*> values;
    for (const QByteArray& p : parameters)
        values.push_back(p.constData());
    if (!PQsendQueryParams(m_conn, sql, int(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0))
        throw failure(nullptr, QString());
    // Single-row mode must be set right after the send, before any result is read; each row then
    // arrives as its own PGRES_SINGLE_TUPLE result.
    PQsetSingleRowMode(m_conn);
    std::exception_ptr rowFailure;
    std::optional<StoreError> queryFailure;
    while (PGresult* raw = PQgetResult(m_conn)) {
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_SINGLE_TUPLE) {
            // Wrapped at once so the row is cleared on every path, including the continue that
            // skips rows after a callback has failed.
            PgResult row(raw);
            if (rowFailure)
                continue;
            try {
                onRow(row);
            } catch (...) {
                // The query is cancelled, and the failure thrown once its results are drained:
                // thrown from here, it would leave the connection mid-result.
                rowFailure = std::current_exception();
                PGcancel* cancel = PQgetCancel(m_conn);
                char why[256];
                if (cancel) {
                    PQcancel(cancel, why, sizeof why);
                    PQfreeCancel(cancel);
                }
            }
        } else if (status != PGRES_TUPLES_OK && !rowFailure && !queryFailure) {
            queryFailure = failure(raw, QString());
            PQclear(raw);
        } else {
            PQclear(raw);
        }
    }
    if (rowFailure)
        std::rethrow_exception(rowFailure);
    if (queryFailure)
        throw *queryFailure;
    // A connection that broke mid-result ends the results without an error result of its own.
    if (isBroken())
        throw failure(nullptr, QString());
}

void PgConnection::rollbackQuietly()
{
    // Nothing is sent on a broken connection; otherwise whatever the ROLLBACK returns, error or
    // not, is cleared without being reported.
    if (isBroken())
        return;
    PQclear(PQexec(m_conn, "ROLLBACK"));
    drainResults();
}

void PgConnection::drainResults()
{
    // Reads results until libpq returns null, because libpq will not start a new command while a
    // result is still pending.
    while (PGresult* rest = PQgetResult(m_conn))
        PQclear(rest);
}

} // namespace tv
