// Workers in processes of their own, and how a worker meets its server: killed and started
// again, two at once, the server stopped under it; the address from the command line, the PG*
// variables or the password file; refusals told apart; the password in no message and not in
// the process list.
#include "pgstore/serveraddress.h"
#include "pgtestserver.h"
#include "samplepages.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QUrl>
#include <csignal>

using namespace tv;
using tv::test::PgTestServer;

namespace {

constexpr int kPages = 80;

// Waits (60 s at most) until the process has printed `line`.
bool waitForLine(QProcess& process, const QByteArray& line)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray seen;
    while (timer.elapsed() < 60000) {
        if (process.state() == QProcess::NotRunning)
            return false;
        if (process.waitForReadyRead(1000))
            seen += process.readAllStandardOutput();
        if (seen.split('\n').contains(line))
            return true;
    }
    return false;
}

// Sets or clears environment variables, and puts them back when it goes.
class Environment {
public:
    ~Environment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key());
            else
                qputenv(it.key(), it.value());
        }
    }
    void set(const char* name, const QByteArray& value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

private:
    QHash<const char*, QByteArray> m_saved;
};

} // namespace

class TestPgWorkers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void killedWorkerStartedAgain_data();
    void killedWorkerStartedAgain();
    void twoWorkerProcessesAtOnce();
    void serverStoppedMidRun();
    void connectionFailuresAreToldApart_data();
    void connectionFailuresAreToldApart();
    void environmentAndPasswordFile_data();
    void environmentAndPasswordFile();
    void passwordNotInProcessListNorMessages();

private:
    void startWorker(QProcess& worker, const QString& address, const QStringList& extra);
    QStringList report(const QString& address, const QString& run, ReportKind kind);
    // What one uninterrupted worker stores for the sample pages.
    QStringList reference(ReportKind kind);
    QStringList secrets() const;

    std::optional<PgTestServer> m_server;
    QString m_database;
};

void TestPgWorkers::initTestCase()
{
    TV_REQUIRE_PG_SERVER(m_server);
}

void TestPgWorkers::init()
{
    m_database = m_server->createDatabase();
}

void TestPgWorkers::startWorker(QProcess& worker, const QString& address, const QStringList& extra)
{
    worker.start(QStringLiteral(TV_PGWORKER),
                 QStringList{QStringLiteral("--database"), address, QStringLiteral("--pages"),
                             QString::number(kPages)} +
                     extra);
    QVERIFY(worker.waitForStarted());
}

QStringList TestPgWorkers::report(const QString& address, const QString& run, ReportKind kind)
{
    StoreSettings settings;
    settings.address = address;
    PgWordStore store(settings);
    return test::reportLines(store, run, kind);
}

QStringList TestPgWorkers::reference(ReportKind kind)
{
    StoreSettings settings;
    settings.address = m_server->address(m_database);
    PgWordStore store(settings);
    const std::vector<PageRecord> pages = test::samplePages(kPages);
    if (!store.runSummary(QStringLiteral("reference"))) {
        store.joinRun(
            {QStringLiteral("reference"), test::sampleSites(pages), QStringLiteral("ignore case")});
        test::recordAll(store, pages);
    }
    return test::reportLines(store, QStringLiteral("reference"), kind);
}

QStringList TestPgWorkers::secrets() const
{
    return {m_server->password(),
            QString::fromLatin1(QUrl::toPercentEncoding(m_server->password()))};
}

void TestPgWorkers::killedWorkerStartedAgain_data()
{
    QTest::addColumn<bool>("inside");
    QTest::newRow("inside a page's transaction") << true;
    QTest::newRow("between pages") << false;
}

void TestPgWorkers::killedWorkerStartedAgain()
{
    QFETCH(bool, inside);
    const QString address = m_server->address(m_database);
    const QStringList run{QStringLiteral("--run"), QStringLiteral("killed")};
    QProcess first;
    startWorker(first, address,
                run + QStringList{QStringLiteral("--hang-at"), QStringLiteral("30")} +
                    (inside ? QStringList{QStringLiteral("--inside")} : QStringList{}));
    QVERIFY(waitForLine(first, "hanging"));
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished());

    QProcess again;
    startWorker(again, address, run);
    QVERIFY(again.waitForFinished(120000));
    QCOMPARE(again.readAllStandardError(), QByteArray());
    QCOMPARE(again.exitCode(), 0);
    QCOMPARE(again.readAllStandardOutput(), QByteArray("stored 51\n"));
    QCOMPARE(report(address, QStringLiteral("killed"), ReportKind::Combined),
             reference(ReportKind::Combined));
    QCOMPARE(report(address, QStringLiteral("killed"), ReportKind::PerSite),
             reference(ReportKind::PerSite));
}

void TestPgWorkers::twoWorkerProcessesAtOnce()
{
    const QString address = m_server->address(m_database);
    QProcess workers[2];
    for (int k = 0; k < 2; ++k) {
        startWorker(workers[k], address,
                    {QStringLiteral("--run"), QStringLiteral("pair"), QStringLiteral("--shard"),
                     QStringLiteral("%1/2").arg(k + 1)});
    }
    for (QProcess& worker : workers) {
        QVERIFY(worker.waitForFinished(120000));
        QCOMPARE(worker.readAllStandardError(), QByteArray());
        QCOMPARE(worker.readAllStandardOutput(), QByteArray("stored 40\n"));
    }
    QCOMPARE(report(address, QStringLiteral("pair"), ReportKind::Combined),
             reference(ReportKind::Combined));
    QCOMPARE(report(address, QStringLiteral("pair"), ReportKind::PerSite),
             reference(ReportKind::PerSite));
}

void TestPgWorkers::serverStoppedMidRun()
{
    QString reason;
    std::unique_ptr<PgTestServer> own = PgTestServer::startOwn(QStringLiteral("stopped"), reason);
    QVERIFY2(own, qPrintable(reason));
    const QString database = own->createDatabase();
    const QStringList arguments{QStringLiteral("--run"), QStringLiteral("stopped")};
    QProcess worker;
    startWorker(worker, own->address(database),
                arguments +
                    QStringList{"--pause-after", "10", "--retries", "2", "--wait-ms", "100"});
    QVERIFY(waitForLine(worker, "paused"));
    QVERIFY(own->stop());
    worker.write("\n");
    worker.closeWriteChannel();
    QVERIFY(worker.waitForFinished(60000));
    QCOMPARE(worker.exitCode(), 3);
    const QString error = QString::fromUtf8(worker.readAllStandardError());
    QVERIFY2(
        error.contains(QLatin1String("Lost the connection to the database server (127.0.0.1:")),
        qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("while storing row 11, and it did not come back after 2 "
                                          "tries: Cannot reach the database server")),
             qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("The pages stored before stay: start the worker again")),
             qPrintable(error));
    // libpq's text ends with a question; no full stop is added after it.
    QVERIFY2(!error.contains(QLatin1String("?.")), qPrintable(error));
    for (const QString& secret : secrets())
        QVERIFY(!error.contains(secret));

    // What was committed stayed; the worker started again counts the rest.
    QVERIFY2(own->restart(reason), qPrintable(reason));
    QProcess again;
    startWorker(again, own->address(database), arguments);
    QVERIFY(again.waitForFinished(120000));
    QCOMPARE(again.readAllStandardOutput(), QByteArray("stored 70\n"));
    QCOMPARE(report(own->address(database), QStringLiteral("stopped"), ReportKind::PerSite),
             reference(ReportKind::PerSite));
}

void TestPgWorkers::connectionFailuresAreToldApart_data()
{
    QTest::addColumn<QString>("address"); // PORT: the test server's port
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("secret");
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QString::number(closed.serverPort());
    closed.close();
    QTest::newRow("nothing listening")
        << "postgresql://tallyvane:s3cret-1@127.0.0.1:" + nobody + "/postgres"
        << int(StoreProblem::Unreachable) << "Cannot reach the database server (127.0.0.1:" + nobody
        << "s3cret-1";
    QTest::newRow("wrong password")
        << "postgresql://tallyvane:s3cret-2@127.0.0.1:PORT/postgres"
        << int(StoreProblem::Authentication) << "refused the user name or password"
        << "s3cret-2";
    QTest::newRow("no password") << "postgresql://tallyvane@127.0.0.1:PORT/postgres"
                                 << int(StoreProblem::Authentication)
                                 << "asks for a password, and none was given"
                                 << "";
    QTest::newRow("no such database")
        << "postgresql://tallyvane:PASSWORD@127.0.0.1:PORT/nowhere" << int(StoreProblem::Refused)
        << "database \"nowhere\" does not exist"
        << "";
    QTest::newRow("password spoils the address")
        << "postgresql://tallyvane:s3%zzcret@127.0.0.1:PORT/postgres"
        << int(StoreProblem::BadAddress) << "postgresql://tallyvane:****@127.0.0.1:"
        << "s3%zzcret";
    QTest::newRow("a file name") << "dbData.mdb" << int(StoreProblem::BadAddress)
                                 << "\"dbData.mdb\" is not a PostgreSQL server address"
                                 << "";
}

void TestPgWorkers::connectionFailuresAreToldApart()
{
    QFETCH(QString, address);
    QFETCH(int, problem);
    QFETCH(QString, expected);
    QFETCH(QString, secret);
    Environment environment;
    environment.set("PGPASSWORD", QByteArray());
    environment.set("PGPASSFILE", QFile::encodeName(test::fixtureFolder("nopass") + "/none"));
    address.replace(QLatin1String("PORT"), QString::number(m_server->port()));
    address.replace(QLatin1String("PASSWORD"),
                    QString::fromLatin1(QUrl::toPercentEncoding(m_server->password())));
    StoreSettings settings;
    settings.address = address;
    try {
        PgWordStore store(settings);
        QFAIL("connected");
    } catch (const StoreError& error) {
        QCOMPARE(int(error.problem()), problem);
        QVERIFY2(error.description().contains(expected), qPrintable(error.description()));
        for (const QString& s : secrets() + QStringList{secret})
            QVERIFY2(s.isEmpty() || !error.description().contains(s), qPrintable(s));
    }
}

void TestPgWorkers::environmentAndPasswordFile_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("PGPASSWORD") << "PGPASSWORD";
    QTest::newRow("password file") << "PGPASSFILE";
    QTest::newRow("every part from PG* variables") << "PGHOST";
}

void TestPgWorkers::environmentAndPasswordFile()
{
    QFETCH(QString, source);
    Environment environment;
    environment.set("PGPASSWORD", QByteArray());
    environment.set("PGPASSFILE", QFile::encodeName(test::fixtureFolder("nopass") + "/none"));
    QString address = m_server->address(m_database, false);
    if (source == u"PGPASSFILE") {
        QString password = m_server->password();
        password.replace(u'\\', QLatin1String("\\\\")).replace(u':', QLatin1String("\\:"));
        const QString path = test::writeFile(test::fixtureFolder("pgpass") + "/pgpass",
                                             QStringLiteral("127.0.0.1:%1:*:tallyvane:%2\n")
                                                 .arg(QString::number(m_server->port()), password)
                                                 .toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        environment.set("PGPASSFILE", QFile::encodeName(path));
    } else {
        environment.set("PGPASSWORD", m_server->password().toUtf8());
    }
    if (source == u"PGHOST") {
        environment.set("PGHOST", "127.0.0.1");
        environment.set("PGPORT", QByteArray::number(m_server->port()));
        environment.set("PGUSER", "tallyvane");
        environment.set("PGDATABASE", m_database.toUtf8());
        address = QStringLiteral("postgresql://");
    }
    StoreSettings settings;
    settings.address = address;
    PgWordStore store(settings);
    QCOMPARE(store.serverDescription(), QStringLiteral("127.0.0.1:%1, database %2, user tallyvane")
                                            .arg(QString::number(m_server->port()), m_database));
    store.joinRun({QStringLiteral("from ") + source, {QStringLiteral("a")}, QStringLiteral("x")});
    QCOMPARE(store.runs().size(), size_t(1));
}

void TestPgWorkers::passwordNotInProcessListNorMessages()
{
    const QString address = m_server->address(m_database);
    QProcess worker;
    startWorker(worker, address,
                {QStringLiteral("--run"), QStringLiteral("listed"), QStringLiteral("--hang-at"),
                 QStringLiteral("5")});
    QVERIFY(waitForLine(worker, "hanging"));
    const QByteArray listed =
        test::readFile(QStringLiteral("/proc/%1/cmdline").arg(worker.processId()));
    ::kill(pid_t(worker.processId()), SIGKILL);
    QVERIFY(worker.waitForFinished());
    QVERIFY2(listed.contains("postgresql://tallyvane:*"), listed.constData());
    QVERIFY2(listed.contains("@127.0.0.1:"), listed.constData());
    for (const QString& secret : secrets())
        QVERIFY2(!listed.contains(secret.toUtf8()), listed.constData());

    // The worker's own report of a failure does not name it either.
    StoreSettings settings;
    settings.address = address;
    PgWordStore(settings).joinRun(
        {QStringLiteral("taken"), {QStringLiteral("other")}, QStringLiteral("ignore case")});
    QProcess refused;
    startWorker(refused, address, {QStringLiteral("--run"), QStringLiteral("taken")});
    QVERIFY(refused.waitForFinished(60000));
    QCOMPARE(refused.exitCode(), 3);
    const QString error = QString::fromUtf8(refused.readAllStandardError());
    QVERIFY2(error.contains(QLatin1String("already counts another site list")), qPrintable(error));
    for (const QString& secret : secrets())
        QVERIFY(!error.contains(secret));
}

TV_TEST_MAIN(TestPgWorkers, QCoreApplication)
#include "test_pgworkers.moc"
