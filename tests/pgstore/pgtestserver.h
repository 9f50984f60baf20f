#pragma once
// The throwaway PostgreSQL servers of the tests: the one ./scripts/test starts for all of them
// (found through the TV_PGTEST_* variables it sets), fresh databases on it, and servers a test
// starts and stops itself. Role "tallyvane", with a password that needs escaping in a URI.
#include <QString>
#include <memory>
#include <optional>

namespace tv::test {

class PgTestServer {
public:
    // The server ./scripts/test started; nothing, with `reason` set, when there is none.
    static std::optional<PgTestServer> shared(QString& reason);
    // A server of the caller's own, next to the shared one; nothing (and `reason`) on failure.
    // Stopped when the object goes, and in any case by ./scripts/test when it ends.
    static std::unique_ptr<PgTestServer> startOwn(const QString& name, QString& reason);

    PgTestServer(PgTestServer&& other) noexcept;
    PgTestServer& operator=(PgTestServer&& other) noexcept;
    ~PgTestServer();

    int port() const { return m_port; }
    QString password() const { return m_password; }
    // postgresql://tallyvane:PASSWORD@127.0.0.1:PORT/DATABASE (the password percent-encoded),
    // or without the password.
    QString address(const QString& database, bool withPassword = true) const;
    // A new, empty UTF-8 database; gives its name. Throws StoreError.
    QString createDatabase(const QString& extra = {});
    // Runs one statement as the server's superuser in `database`. Throws StoreError.
    void exec(const QString& database, const QString& sql) const;
    // The first value of a query's first row ("" without rows). Throws StoreError.
    QString value(const QString& database, const QString& sql) const;

    // A server of the test's own: stop it (keeping its data), and start it again.
    bool stop();
    bool restart(QString& reason);

private:
    PgTestServer(int port, QString password, QString ownName);

    int m_port = 0;
    QString m_password;
    QString m_ownName; // "" for the shared server
};

// For initTestCase(): the shared server, or a skip (a failure when ./scripts/test runs the test,
// which always starts one).
#define TV_REQUIRE_PG_SERVER(member)                                                               \
    do {                                                                                           \
        QString why;                                                                               \
        member = tv::test::PgTestServer::shared(why);                                              \
        if (!member && qEnvironmentVariableIsSet("TV_PGTEST_REQUIRED"))                            \
            QFAIL(qPrintable(why));                                                                \
        if (!member)                                                                               \
            QSKIP(qPrintable(why));                                                                \
    } while (false)

} // namespace tv::test
