// tallyvane-count counting into a PostgreSQL server, end to end against the throwaway server of
// ./scripts/test and pages from a loopback HTTP server: two workers with their shards, and a
// worker killed and started again, give the one-machine count; names survive; a server that is
// not there gives its exit status; the password never shows.
#include "cli/countcommand.h"
#include "clirunner.h"
#include "pgstore/pgtestserver.h"
#include "results/resultformats.h"
#include "support/httpserver.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace tv;
using namespace tv::test;

class TestCliServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void shardsGiveTheOneMachineCount_data();
    void shardsGiveTheOneMachineCount();
    void killedWorkerStartedAgain();
    void runsAreNamedListedAndDropped();
    void runNamesOnATerminal();
    void unreachableServer();
    void keywordFormCountsIntoTheServer();
    void serverShortOfRoom_data();
    void serverShortOfRoom();
    void serverOptionsNeedAServer_data();
    void serverOptionsNeedAServer();

private:
    // The list file of the served pages (an empty row among them).
    QString listFile();
    QStringList server(const QStringList& more) const;
    QProcess* startWorker(const QStringList& arguments);
    // What one machine prints for the whole list.
    QByteArray oneMachine(bool perSite);
    QByteArray report(bool perSite);
    void checkNoPassword(const CliOutcome& r) const;

    std::optional<PgTestServer> m_pg;
    QString m_database;
    HttpServer m_http;
    QTemporaryDir m_dir;
    QStringList m_sites;
};

void TestCliServer::initTestCase()
{
    TV_REQUIRE_PG_SERVER(m_pg);
    QVERIFY(m_dir.isValid());
    const QList<QByteArray> bodies{
        "<p>The cat and the hat.</p><p>The END, the end!</p>",
        "<p>hat cat dog dog Hat</p><table><tr><td>Apple</td><td>5</td></tr></table>",
        "<p>caf\xc3\xa9 cafe don't e-mail --- \"quoted\"</p>",
        "<p>one two three two one</p>",
        "<p>alpha Zeta alpha \xef\xbc\xa1</p>",
        "<p>last page, last words</p>",
    };
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        const QString path = QStringLiteral("/p%1").arg(i + 1);
        m_http.serve(path, HttpFixture::html(bodies[i]));
        m_sites << m_http.siteAddress(path);
    }
    // An empty row names no page, and a page that fails is in the run as failed.
    m_sites.insert(3, QString());
    m_http.serve(QStringLiteral("/gone"), HttpFixture::error(404));
    m_sites << m_http.siteAddress(QStringLiteral("/gone"));
}

void TestCliServer::init()
{
    m_database = m_pg->createDatabase();
}

QString TestCliServer::listFile()
{
    const QString path = m_dir.filePath(QStringLiteral("sites.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write((m_sites.join(u'\n') + u'\n').toUtf8());
    return path;
}

QStringList TestCliServer::server(const QStringList& more) const
{
    return QStringList{QStringLiteral("--database"), m_pg->address(m_database)} + more;
}

QProcess* TestCliServer::startWorker(const QStringList& arguments)
{
    auto* process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process->setProcessEnvironment(env);
    process->start(cliProgram(), arguments);
    return process;
}

QByteArray TestCliServer::oneMachine(bool perSite)
{
    QStringList args{QStringLiteral("--format=tsv"), QStringLiteral("--list"), listFile()};
    if (perSite)
        args << QStringLiteral("--per-site");
    const CliOutcome r = runCli(args);
    return r.finished ? r.out : QByteArray("(did not finish)");
}

QByteArray TestCliServer::report(bool perSite)
{
    QStringList args = server({QStringLiteral("--run"), QStringLiteral("corpus"),
                               QStringLiteral("--report"), QStringLiteral("--format=tsv")});
    if (perSite)
        args << QStringLiteral("--per-site");
    const CliOutcome r = runCli(args);
    checkNoPassword(r);
    if (!r.finished || r.exitCode != ExitAllRead)
        return "(report failed: " + r.err + ")";
    return r.out;
}

void TestCliServer::checkNoPassword(const CliOutcome& r) const
{
    const QByteArray password = m_pg->password().toUtf8();
    QVERIFY(!r.out.contains(password));
    QVERIFY2(!r.err.contains(password), r.err.constData());
}

void TestCliServer::shardsGiveTheOneMachineCount_data()
{
    QTest::addColumn<bool>("perSite");
    QTest::newRow("one count") << false;
    QTest::newRow("per site") << true;
}

void TestCliServer::shardsGiveTheOneMachineCount()
{
    QFETCH(bool, perSite);
    const QString list = listFile();
    QProcess* first = startWorker(
        server({QStringLiteral("--run"), QStringLiteral("corpus"), QStringLiteral("--shard"),
                QStringLiteral("1/2"), QStringLiteral("--list"), list}));
    QProcess* second =
        startWorker(server({QStringLiteral("--run"), QStringLiteral("corpus"),
                            QStringLiteral("--shard=2/2"), QStringLiteral("--list"), list}));
    QTRY_VERIFY_WITH_TIMEOUT(
        first->state() == QProcess::NotRunning && second->state() == QProcess::NotRunning, 120000);
    // The 404 page is one shard's: that worker says some pages failed.
    QCOMPARE(first->exitCode() + second->exitCode(), int(ExitSomeFailed));
    for (QProcess* p : {first, second}) {
        const QByteArray err = p->readAllStandardError();
        QVERIFY2(!err.contains(m_pg->password().toUtf8()), err.constData());
    }
    const QByteArray expected = oneMachine(perSite);
    QVERIFY(expected.contains("\tcat\t") || expected.contains("cat\t"));
    QCOMPARE(report(perSite), expected);
}

void TestCliServer::killedWorkerStartedAgain()
{
    // The fourth page stalls: the worker is killed while it waits for it, with some pages
    // stored and some not; started again it counts the rest, none twice.
    HttpFixture stalled = HttpFixture::html("<p>one two three two one</p>");
    stalled.stallAfter = 5;
    m_http.serve(QStringLiteral("/p4"), stalled);
    const QString list = listFile();
    const QStringList args =
        server({QStringLiteral("--run"), QStringLiteral("corpus"), QStringLiteral("--list"), list});
    const int askedBefore = m_http.requestCount(QStringLiteral("/p4"));
    QProcess* worker = startWorker(args);
    QTRY_VERIFY_WITH_TIMEOUT(m_http.requestCount(QStringLiteral("/p4")) > askedBefore, 60000);
    QCOMPARE(::kill(pid_t(worker->processId()), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(worker->state(), QProcess::NotRunning, 60000);

    m_http.serve(QStringLiteral("/p4"), HttpFixture::html("<p>one two three two one</p>"));
    const CliOutcome again = runCli(args);
    QVERIFY(again.finished);
    QCOMPARE(again.exitCode, int(ExitSomeFailed));
    checkNoPassword(again);
    QCOMPARE(report(false), oneMachine(false));
    // Once all is in, a third start finds nothing left to count.
    const CliOutcome third = runCli(args);
    QVERIFY2(third.err.contains("Stored 0 of 0 pages"), third.err.constData());
}

void TestCliServer::runsAreNamedListedAndDropped()
{
    const QString name = QStringLiteral("it's \"q\" \\ \t x");
    const QString list = listFile();
    const CliOutcome counted =
        runCli(server({QStringLiteral("--run"), name, QStringLiteral("--list"), list}));
    QVERIFY(counted.finished);
    QCOMPARE(counted.exitCode, int(ExitSomeFailed));
    checkNoPassword(counted);
    // Pages are counted, not rows: neither the empty row nor the list's last line end is one.
    const qsizetype pages = m_sites.size() - m_sites.count(QString());
    const QByteArray stored = QStringLiteral("Stored %1 of %1 pages of this share into run \"%2\" "
                                             "(0 were in already).")
                                  .arg(pages)
                                  .arg(name)
                                  .toUtf8();
    QVERIFY2(counted.err.contains(stored), counted.err.constData());

    const CliOutcome listed = runCli(server({QStringLiteral("--runs")}));
    QCOMPARE(listed.exitCode, int(ExitAllRead));
    checkNoPassword(listed);
    // The list file's final line feed ends one more, empty, row.
    const QByteArray line =
        (tsvField(name) + QStringLiteral("\t%1\t%1\t1\t").arg(m_sites.size() + 1)).toUtf8();
    QVERIFY2(listed.out.contains(line), listed.out.constData());
    QVERIFY(listed.out.contains("\tcomplete\n"));

    // The same name for another list is refused, and nothing of it is stored.
    const CliOutcome other =
        runCli(server({QStringLiteral("--run"), name, m_http.siteAddress(QStringLiteral("/p1"))}));
    QCOMPARE(other.exitCode, int(ExitUsage));
    QVERIFY2(other.err.contains("tallyvane-count: "), other.err.constData());

    const CliOutcome dropped = runCli(server({QStringLiteral("--drop-run"), name}));
    QCOMPARE(dropped.exitCode, int(ExitAllRead));
    const CliOutcome again = runCli(server({QStringLiteral("--drop-run"), name}));
    QCOMPARE(again.exitCode, int(ExitUsage));
    QVERIFY(!runCli(server({QStringLiteral("--runs")})).out.contains(tsvField(name).toUtf8()));
}

// A run's name with a right-to-left override: as it is into a pipe, escaped on a terminal.
void TestCliServer::runNamesOnATerminal()
{
    const QString name = QStringLiteral(u"evil\u202Eeman");
    const CliOutcome counted =
        runCli(server({QStringLiteral("--run"), name, m_http.siteAddress(QStringLiteral("/p1"))}));
    QCOMPARE(counted.exitCode, int(ExitAllRead));

    const CliOutcome piped = runCli(server({QStringLiteral("--runs")}));
    QVERIFY2(piped.out.contains(name.toUtf8() + '\t'), piped.out.constData());
    PseudoTerminal terminal;
    QVERIFY(terminal.isOpen());
    CliRun run;
    run.arguments = server({QStringLiteral("--runs")});
    run.outputFile = terminal.path();
    const CliOutcome shown = runCli(run);
    QCOMPARE(shown.exitCode, int(ExitAllRead));
    const QByteArray written = terminal.written();
    QVERIFY2(written.contains("evil\\u202eeman\t"), written.constData());
    QVERIFY(!written.contains(QStringLiteral(u"\u202E").toUtf8()));
}

void TestCliServer::unreachableServer()
{
    // Nothing listens on port 1.
    const CliOutcome r = runCli({QStringLiteral("--database"),
                                 QStringLiteral("postgresql://tallyvane:s3cr3tpw@127.0.0.1:1/db"),
                                 QStringLiteral("--run"), QStringLiteral("x"),
                                 m_http.siteAddress(QStringLiteral("/p1"))});
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, int(ExitNothingCounted));
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.startsWith("tallyvane-count: "), r.err.constData());
    QVERIFY2(!r.err.contains("s3cr3tpw"), r.err.constData());
}

// libpq's keyword form, as psql takes it, with the password quoted: the words reach the server
// and the report is the one-machine count; the password never shows.
void TestCliServer::keywordFormCountsIntoTheServer()
{
    QString password = m_pg->password();
    password.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    const QString keywords =
        QStringLiteral("host=127.0.0.1 port=%1 user=tallyvane dbname=%2 password='%3'")
            .arg(QString::number(m_pg->port()), m_database, password);
    const CliOutcome r = runCli({QStringLiteral("--database"), keywords, QStringLiteral("--run"),
                                 QStringLiteral("corpus"), QStringLiteral("--list"), listFile()});
    QVERIFY(r.finished);
    checkNoPassword(r);
    QVERIFY2(r.exitCode == int(ExitSomeFailed), r.err.constData()); // the 404 page
    QVERIFY2(r.err.contains("pages of this share into run \"corpus\""), r.err.constData());
    QCOMPARE(report(false), oneMachine(false));
}

// The server has no room for a page's words: the worker stops with exit status 1, saying so,
// naming the server and what to do; the pages stored before stay.
void TestCliServer::serverShortOfRoom_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("shown");
    QTest::newRow("disk full") << "disk_full"
                               << "The database server's disk is full (127.0.0.1:%1, database %2, "
                                  "user tallyvane): could not extend file: No space left on device";
    QTest::newRow("out of memory")
        << "out_of_memory"
        << "The database server ran out of resources (127.0.0.1:%1, database %2, user tallyvane)";
}

void TestCliServer::serverShortOfRoom()
{
    QFETCH(QString, condition);
    QFETCH(QString, shown);
    // The tables, then the server's own failure for the words of the third page.
    QCOMPARE(runCli(server({QStringLiteral("--runs")})).exitCode, int(ExitAllRead));
    m_pg->exec(m_database,
               QStringLiteral("CREATE FUNCTION fill() RETURNS trigger LANGUAGE plpgsql AS $$ "
                              "BEGIN IF NEW.word = 'caf\u00e9' THEN RAISE EXCEPTION 'could not "
                              "extend file: No space left on device' USING ERRCODE = '%1'; "
                              "END IF; RETURN NEW; END $$")
                   .arg(condition));
    m_pg->exec(m_database, QStringLiteral("CREATE TRIGGER fill BEFORE INSERT ON tallyvane_words "
                                          "FOR EACH ROW EXECUTE FUNCTION fill()"));
    const CliOutcome r =
        runCli(server({QStringLiteral("--run"), QStringLiteral("full"),
                       QStringLiteral("--parallel=0"), QStringLiteral("--list"), listFile()}));
    QVERIFY(r.finished);
    checkNoPassword(r);
    QVERIFY2(r.exitCode == int(ExitSomeFailed), r.err.constData());
    QVERIFY2(r.err.contains(shown.arg(m_pg->port()).arg(m_database).toUtf8()), r.err.constData());
    QVERIFY2(r.err.contains("The pages stored before stay: start the worker again to count the "
                            "rest\n"),
             r.err.constData());
    QCOMPARE(m_pg->value(m_database, QStringLiteral("SELECT count(*) FROM tallyvane_pages")),
             QStringLiteral("2"));
}

void TestCliServer::serverOptionsNeedAServer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("--run with a file") << QStringList{"--run", "x", "example.com"}
                                       << QByteArray("--run goes with --database postgresql://");
    QTest::newRow("--report with addresses")
        << QStringList{"--database", "postgresql://h/d", "--run", "x", "--report", "example.com"}
        << QByteArray("take no addresses");
    QTest::newRow("count without --run")
        << QStringList{"--database", "postgres://h/d", "a.test"} << QByteArray("need --run NAME");
    QTest::newRow("bad shard") << QStringList{"--database", "postgresql://h/d", "--run",
                                              "x",          "--shard",          "3/2",
                                              "a.test"}
                               << QByteArray("--shard: ");
}

void TestCliServer::serverOptionsNeedAServer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const CliOutcome r = runCli(arguments);
    QCOMPARE(r.exitCode, int(ExitUsage));
    QVERIFY2(r.err.contains(message), r.err.constData());
}

QTEST_GUILESS_MAIN(TestCliServer)
#include "test_cliserver.moc"
