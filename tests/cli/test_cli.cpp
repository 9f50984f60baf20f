// tallyvane-count end to end: the built program against pages served from this process.
#include "cli/countcommand.h"
#include "clirunner.h"
#include "count/blankdatabase.h"
#include "platform/database.h"
#include "results/resultsmodel.h"
#include "results/savetext.h"
#include "support/httpserver.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace tv;
using namespace tv::test;

namespace {

// The fixture data folder fixed at build time by TV_CLI_DATA: pages/ holds the served HTML and
// expected/ the outputs compared against.
QString dataFolder()
{
    return QStringLiteral(TV_CLI_DATA);
}

// What an expected-output file's name says: "persite-keepcase-db.aligned.txt" is a per-site
// count that keeps letter case, by the database engine, in the aligned format. Without an
// engine, both engines must give it.
struct Expectation {
    bool perSite = false;
    bool keepCase = false;
    // Engine names as --engine takes them: "db", "text" or both.
    QStringList engines;
    // Everything after the first dot of the name, with "aligned.txt" shortened to "aligned", so it
    // can go straight into --format.
    QString format;
};

// Splits at the first dot and reads the part before it as dash-separated words, ignoring unknown
// ones. For "combined.tsv" the format is "tsv", "combined" sets nothing, and the engine list ends
// up holding both "db" and "text".
Expectation expectationFromName(const QString& fileName)
{
    Expectation e;
    const qsizetype dot = fileName.indexOf(u'.');
    const QString ext = fileName.mid(dot + 1);
    e.format = ext == u"aligned.txt" ? QStringLiteral("aligned") : ext;
    for (const QString& part : fileName.left(dot).split(u'-')) {
        if (part == u"persite")
            e.perSite = true;
        else if (part == u"keepcase")
            e.keepCase = true;
        else if (part == u"db" || part == u"text")
            e.engines << part;
    }
    if (e.engines.isEmpty())
        e.engines = {QStringLiteral("db"), QStringLiteral("text")};
    return e;
}

// Example: (true, false, "text", "tsv") gives --engine text --format=tsv --per-site; the caller
// appends the site addresses.
QStringList countArguments(bool perSite, bool keepCase, const QString& engine,
                           const QString& format)
{
    QStringList args{QStringLiteral("--engine"), engine, QStringLiteral("--format=") + format};
    if (perSite)
        args << QStringLiteral("--per-site");
    if (keepCase)
        args << QStringLiteral("--keep-case");
    return args;
}

// The caption the window shows after a run of 22 words, per engine.
QByteArray captionOf(const QString& engine)
{
    // The two engines word their totals differently, so tests looking for the total choose the
    // wording by engine. Any name other than "db" gets the text engine's wording.
    return engine == u"db" ? "Results - Word Count: 22" : "Results (Total Word Count: 22)";
}

} // namespace

// Runs the built command-line program as a child process against pages served by m_server. The
// server lives as long as the test object, so its pages and request counts are shared by every
// test row.
class TestCli : public QObject {
    Q_OBJECT

    HttpServer m_server;
    QStringList m_sites; // the fixture pages as typed site rows, in name order

    // The fixture text with the server's address in place of {HOST}. In the aligned text the
    // padding after it shrinks by as much as the address is longer, so the columns stay put.
    QByteArray expand(QByteArray text, bool aligned) const
    {
        // The server's address with an empty path is what replaces each {HOST}.
        const QByteArray host = m_server.siteAddress(QString()).toUtf8();
        if (!aligned)
            return text.replace("{HOST}", host);
        // Captures the rest of the cell after the placeholder up to whitespace, then the run of
        // spaces before the column's tab; only such padded cells are rewritten.
        static const QRegularExpression cell(QStringLiteral("\\{HOST\\}(\\S*)( *)\\t"));
        QString s = QString::fromUtf8(text);
        QString result;
        qsizetype last = 0;
        for (auto it = cell.globalMatch(s); it.hasNext();) {
            const auto m = it.next();
            // "{HOST}" is six characters, so the padding loses host.size() - 6 spaces. With a
            // 14-character host and 10 spaces of padding, 8 go and 2 remain; the padding never
            // goes below zero.
            const qsizetype pad = m.capturedLength(2) - (host.size() - 6);
            result += s.mid(last, m.capturedStart() - last) + QString::fromUtf8(host) +
                      m.captured(1) + QString(qMax<qsizetype>(pad, 0), u' ') + u'\t';
            last = m.capturedEnd();
        }
        // Text after the last match is copied unchanged.
        result += s.mid(last);
        return result.toUtf8();
    }

    // Callers pass the returned string on the command line as the list file's path.
    QString writeList(const QString& name, const QByteArray& bytes)
    {
        return writeFile(fixtureFolder(QStringLiteral("lists")) + u'/' + name, bytes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        // Checks that the program exists and can run before any row starts it; the failure message
        // names the path.
        QVERIFY2(QFileInfo(cliProgram()).isExecutable(), qPrintable(cliProgram()));
        // Each page is served at "/" plus its file's base name. QDir::Name sorts the pages by
        // name, so every run names the sites in the same order.
        const QDir pages(dataFolder() + QStringLiteral("/pages"));
        for (const QFileInfo& page :
             pages.entryInfoList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
            // A typed address without a scheme is completed with "http://"; its path stays.
            m_server.serve(u'/' + page.baseName(),
                           HttpFixture::html(readFile(page.absoluteFilePath())));
            m_sites << m_server.siteAddress(u'/' + page.baseName());
        }
        // Later tests index m_sites[0] to m_sites[2].
        QVERIFY(m_sites.size() >= 3);
    }

    // Every expected-output file: the program writes exactly that, for each engine it names.
    void formats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("engine");
        const QDir expected(dataFolder() + QStringLiteral("/expected"));
        // An empty expected folder would test nothing, so it fails the run.
        const auto files = expected.entryList(QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            // A file that names an engine gives one row. A file that names none gives a row for
            // each engine, both checked against the same bytes.
            for (const QString& engine : expectationFromName(name).engines)
                QTest::newRow(qPrintable(name + u' ' + engine))
                    << expected.filePath(name) << engine;
        }
    }
    void formats()
    {
        QFETCH(QString, file);
        QFETCH(QString, engine);
        const Expectation e = expectationFromName(QFileInfo(file).fileName());
        // The options from the file name come first, then every fixture site.
        const CliOutcome r =
            runCli(countArguments(e.perSite, e.keepCase, engine, e.format) + m_sites);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitAllRead));
        // Compared byte for byte with the fixture after {HOST} is expanded; for the aligned format
        // the padding is adjusted as well.
        QCOMPARE(r.out, expand(readFile(file), e.format == u"aligned"));
        // The total goes to standard error as the caption the window shows.
        if (!e.keepCase)
            QVERIFY2(r.err.contains(captionOf(engine) + '\n'), r.err.constData());
    }

    // The aligned text is what "Save Results As Text File" writes for the same rows.
    void alignedIsTheSavedFile_data()
    {
        QTest::addColumn<bool>("perSite");
        QTest::addColumn<QString>("engine");
        QTest::newRow("combined db") << false << QStringLiteral("db");
        QTest::newRow("combined text") << false << QStringLiteral("text");
        QTest::newRow("per site db") << true << QStringLiteral("db");
        QTest::newRow("per site text") << true << QStringLiteral("text");
    }
    // Runs the same count twice, as aligned text and as JSON, and rebuilds the results list from
    // the JSON rows. It saves that list with the program's own saver, and the saved file must
    // equal the aligned output exactly.
    void alignedIsTheSavedFile()
    {
        QFETCH(bool, perSite);
        QFETCH(QString, engine);
        const CliOutcome aligned =
            runCli(countArguments(perSite, false, engine, QStringLiteral("aligned")) + m_sites);
        const CliOutcome json =
            runCli(countArguments(perSite, false, engine, QStringLiteral("json")) + m_sites);
        QVERIFY(aligned.finished && json.finished);
        QCOMPARE(aligned.exitCode, 0);

        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(json.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        ResultsModel list;
        // The list's layout follows the per-site option so that its columns match the run's.
        list.rebuild(perSite ? ResultsLayout::PerSite : ResultsLayout::Combined);
        list.setCaption(1, QString::fromUtf8(captionOf(engine)));
        for (const QJsonValue& v : doc.array()) {
            const QJsonObject o = v.toObject();
            // The model takes text, so the JSON integer is turned back into its decimal form.
            const QString count = QString::number(o.value(QStringLiteral("count")).toInteger());
            if (perSite)
                list.append(o.value(QStringLiteral("site")).toString(),
                            o.value(QStringLiteral("word")).toString(), count);
            else
                list.append(o.value(QStringLiteral("word")).toString(), count);
        }
        // Without any row both sides could be empty and still compare equal.
        QVERIFY(list.rows() > 0);
        const QString path = fixtureFolder(QStringLiteral("saved")) + QStringLiteral("/r.txt");
        saveAlignedResults(list, path, nullptr);
        QCOMPARE(aligned.out, readFile(path));
    }

    // A page that fails is reported with the window's description; the others still count.
    void failingPageAmongGood_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("perSite");
        QTest::newRow("db combined") << QStringLiteral("db") << false;
        QTest::newRow("db per site") << QStringLiteral("db") << true;
        QTest::newRow("text combined") << QStringLiteral("text") << false;
        QTest::newRow("text per site") << QStringLiteral("text") << true;
    }
    // Puts an address the server has no page for between two good sites, then runs the two good
    // ones alone. The outputs must match, while the exit status and standard error tell the
    // failure apart.
    void failingPageAmongGood()
    {
        QFETCH(QString, engine);
        QFETCH(bool, perSite);
        const QString missing = m_server.siteAddress(QStringLiteral("/gone"));
        const QStringList args = countArguments(perSite, false, engine, QStringLiteral("tsv"));
        const CliOutcome withFailure = runCli(args + QStringList{m_sites[0], missing, m_sites[1]});
        const CliOutcome goodOnly = runCli(args + QStringList{m_sites[0], m_sites[1]});
        QVERIFY(withFailure.finished && goodOnly.finished);
        QCOMPARE(withFailure.exitCode, int(ExitSomeFailed));
        QCOMPARE(goodOnly.exitCode, int(ExitAllRead));
        // More than five lines, so the equality below compares real counts rather than two empty
        // outputs.
        QVERIFY(goodOnly.out.count('\n') > 5);
        QCOMPARE(withFailure.out, goodOnly.out);
        const QByteArray report = "tallyvane-count: Could not load http://" + missing.toUtf8() +
                                  ": the server answered 404";
        QVERIFY2(withFailure.err.contains(report), withFailure.err.constData());
        QVERIFY(withFailure.err.contains("Sorting.fetchUrl at line"));
        QVERIFY(!goodOnly.err.contains("Could not load"));
    }

    // Nothing to count, or no page that could be read: status 3.
    void nothingCounted_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QByteArray>("message");
        // Written once when the rows are made; both empty-list rows point at this file.
        const QString emptyList = writeList(QStringLiteral("empty.txt"), QByteArray());
        const QStringList allGone{m_server.siteAddress(QStringLiteral("/gone1")),
                                  m_server.siteAddress(QStringLiteral("/gone2"))};
        for (const QString& engine : {QStringLiteral("db"), QStringLiteral("text")}) {
            // With every page failing, the message checked is the report for the last one.
            QTest::newRow(qPrintable(QStringLiteral("every page fails ") + engine))
                << engine << allGone << QByteArray("/gone2: the server answered 404");
            QTest::newRow(qPrintable(QStringLiteral("empty list ") + engine))
                << engine << QStringList{QStringLiteral("--list"), emptyList}
                << QByteArray("tallyvane-count: No files added.");
        }
    }
    void nothingCounted()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, sources);
        QFETCH(QByteArray, message);
        // No format is given, so the program's default applies; only the exit status and the
        // message are checked.
        const CliOutcome r = runCli(QStringList{QStringLiteral("--engine"), engine} + sources);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitNothingCounted));
        QVERIFY2(r.err.contains(message), r.err.constData());
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        // An address for the rows that need one besides the faulty option. Every row is expected
        // to stop at the usage check, before any counting.
        const QString site = QStringLiteral("127.0.0.1:9/a");
        QTest::newRow("nothing") << QStringList{} << QByteArray("no addresses given");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--colour"), site} << QByteArray("'--colour'");
        QTest::newRow("unknown format")
            << QStringList{QStringLiteral("--format"), QStringLiteral("xml"), site}
            << QByteArray("'xml'");
        QTest::newRow("unknown engine")
            << QStringList{QStringLiteral("--engine=fast"), site} << QByteArray("'fast'");
        QTest::newRow("value missing")
            << QStringList{site, QStringLiteral("--list")} << QByteArray("--list needs a value");
        QTest::newRow("flag with value")
            << QStringList{QStringLiteral("--per-site=yes"), site} << QByteArray("takes no value");
        QTest::newRow("database with text")
            << QStringList{QStringLiteral("--engine"), QStringLiteral("text"),
                           QStringLiteral("--database"), QStringLiteral("x.db"), site}
            << QByteArray("--database goes with --engine db");
        QTest::newRow("prefetch out of range")
            << QStringList{QStringLiteral("--prefetch"), QStringLiteral("-1"), site}
            << QByteArray("--prefetch takes");
        QTest::newRow("parallel out of range")
            << QStringList{QStringLiteral("--parallel=257"), site}
            << QByteArray("--parallel takes a whole number from 0 to 256");
        QTest::newRow("standard input twice")
            << QStringList{QStringLiteral("-"), QStringLiteral("--list"), QStringLiteral("-")}
            << QByteArray("only once");
        QTest::newRow("list file missing")
            << QStringList{QStringLiteral("--list"), testHome() + QStringLiteral("/none.txt")}
            << QByteArray("File not found: ");
    }
    // Every row must end with ExitUsage and an empty standard output. The usage text must follow
    // the message except when the named list file is missing.
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        const CliOutcome r = runCli(arguments);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitUsage));
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), r.err.constData());
        if (!message.startsWith("File not found"))
            QVERIFY(r.err.contains("Usage: tallyvane-count"));
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("--help") << QStringLiteral("--help") << QByteArray("--per-site");
        QTest::newRow("-h") << QStringLiteral("-h") << QByteArray("Exit status:");
        // TV_VERSION is joined to the literal at compile time, so the version line must match
        // exactly, line end included.
        QTest::newRow("--version")
            << QStringLiteral("--version") << QByteArray("tallyvane-count " TV_VERSION "\n");
    }
    // Help and version go to standard output with status 0 and leave standard error empty.
    void helpAndVersion()
    {
        QFETCH(QString, option);
        QFETCH(QByteArray, text);
        const CliOutcome r = runCli({option});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(text), r.out.constData());
        QVERIFY(r.err.isEmpty());
    }

    // Site rows from list files and standard input, read as "Load From File" reads them, in
    // command-line order with the addresses.
    void listsAndStandardInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        // Every row names the first three sites in the same order by a different route, so all
        // rows compare against one expected file.
        const QByteArray a = m_sites[0].toUtf8();
        const QByteArray b = m_sites[1].toUtf8();
        const QByteArray c = m_sites[2].toUtf8();
        const QString crlf =
            writeList(QStringLiteral("crlf.txt"), a + "\r\n" + b + "\r\n" + c + "\r\n");
        const QString bomAndCr =
            writeList(QStringLiteral("cr.txt"), "\xEF\xBB\xBF" + a + '\r' + b + '\r' + c + '\r');
        // first.txt has no line end at all, and rest.txt has no final one.
        const QString first = writeList(QStringLiteral("first.txt"), a);
        const QString rest = writeList(QStringLiteral("rest.txt"), b + "\r\n" + c);
        const QString list = QStringLiteral("--list");
        QTest::newRow("list, CR LF") << QStringList{list, crlf} << QByteArray();
        QTest::newRow("list, CR and a byte-order mark")
            << QStringList{list, bomAndCr} << QByteArray();
        // One list is given as a separate value and one is joined with =.
        QTest::newRow("two lists")
            << QStringList{list, first, QStringLiteral("--list=") + rest} << QByteArray();
        QTest::newRow("address then list") << QStringList{m_sites[0], list, rest} << QByteArray();
        QTest::newRow("standard input, line feeds")
            << QStringList{list, QStringLiteral("-")} << QByteArray(a + '\n' + b + '\n' + c);
        // A lone "-" reads addresses from standard input without --list.
        QTest::newRow("lone dash, CR LF")
            << QStringList{QStringLiteral("-")} << QByteArray(a + "\r\n" + b + "\r\n" + c + "\r\n");
        // The first site comes from the file and the other two from standard input, in
        // command-line order.
        QTest::newRow("list then standard input")
            << QStringList{list, first, list, QStringLiteral("-")}
            << QByteArray(b + "\r\n" + c + "\r\n");
    }
    void listsAndStandardInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        // The `input` bytes are fed to the program's standard input; they are empty for rows that
        // do not read it.
        const CliOutcome r = runCli(
            QStringList{QStringLiteral("--format"), QStringLiteral("tsv")} + arguments, input);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitAllRead));
        QCOMPARE(r.out, readFile(dataFolder() + QStringLiteral("/expected/combined.tsv")));
    }

    // The database method: a private scratch file that goes away, or the one named, and the
    // text method with a warning when the database cannot be used.
    void databaseChoice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("warning");
        QTest::newRow("private") << QStringLiteral("private") << QByteArray();
        QTest::newRow("named") << QStringLiteral("named") << QByteArray();
        QTest::newRow("named, in use by a window")
            << QStringLiteral("locked") << QByteArray("is in use by another counting run");
        QTest::newRow("named, without tbWords")
            << QStringLiteral("no table") << QByteArray("has no table tbWords");
        QTest::newRow("named, missing")
            << QStringLiteral("missing") << QByteArray("does not exist");
    }
    // Sets up words.db for the row, runs a tsv count with TMPDIR and XDG_DATA_HOME pointed into
    // temporary folders, and checks that the output is the same in every case. Whenever the named
    // database cannot be used, the run must warn and fall back to the text engine.
    void databaseChoice()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, warning);
        QTemporaryDir scratch;
        QTemporaryDir home;
        QVERIFY(scratch.isValid() && home.isValid());
        const QString dbPath = home.filePath(QStringLiteral("words.db"));
        std::unique_ptr<QLockFile> lock;
        if (kind == u"named" || kind == u"locked")
            createWordDatabase(dbPath);
        // An empty file exists at the path but has no tables.
        if (kind == u"no table")
            writeFile(dbPath, QByteArray());
        if (kind == u"locked") {
            // A window counting in the same file holds its lock for the whole run.
            lock = std::make_unique<QLockFile>(dbPath + QStringLiteral(".lock"));
            // tryLock(0) does not wait, so the row fails if the lock cannot be taken at once. The
            // lock is held until `lock` is destroyed when the test ends.
            QVERIFY(lock->tryLock(0));
        }

        CliRun run;
        run.arguments = QStringList{QStringLiteral("--format=tsv")};
        // Only the private row leaves out --database. The missing row names a path that is never
        // created.
        if (kind != u"private")
            run.arguments << QStringLiteral("--database") << dbPath;
        run.arguments += m_sites;
        // TMPDIR sends the private scratch database into `scratch`, so its removal can be checked
        // below; XDG_DATA_HOME points at a folder that must never appear.
        run.environment.insert(QStringLiteral("TMPDIR"), scratch.path());
        run.environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath("data"));
        const CliOutcome r = runCli(run);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitAllRead));
        QCOMPARE(r.out, readFile(dataFolder() + QStringLiteral("/expected/combined.tsv")));
        if (warning.isEmpty()) {
            QVERIFY2(!r.err.contains("warning"), r.err.constData());
            // No --engine is given, yet the caption is the database engine's, which shows that the
            // database method ran.
            QVERIFY(r.err.contains(captionOf(QStringLiteral("db"))));
        } else {
            QVERIFY2(r.err.contains(warning), r.err.constData());
            QVERIFY(r.err.contains("warning: the database method cannot run"));
            // The fallback shows in the caption's wording.
            QVERIFY(r.err.contains(captionOf(QStringLiteral("text"))));
        }
        // Nothing is left in the temporary folder, and the window's data folder is untouched.
        QCOMPARE(
            QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
        QVERIFY(!QFileInfo::exists(home.filePath("data")));
        if (kind == u"named") {
            // The count was made in the named file: its table holds the run's 22 words.
            Database db;
            db.open(dbPath);
            Statement s = db.query(QStringLiteral("SELECT COUNT(*) FROM tbWords"));
            QVERIFY(s.next());
            QCOMPARE(s.value(0).toInt(), 22);
        }
    }

    // Stopped in the middle of a count, the program still takes its scratch database along.
    void interruptedRunLeavesNoScratch_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    // Starts the program directly, waits until the count is plainly under way, and sends the
    // signal. It then checks that the program was ended by that signal and that its scratch folder
    // is gone from TMPDIR.
    void interruptedRunLeavesNoScratch()
    {
        QFETCH(int, signal);
        HttpFixture stalled = HttpFixture::html("<p>never finished</p>");
        stalled.stallAfter = 4;
        m_server.serve(QStringLiteral("/stalled"), stalled);
        // The server is shared by the rows: only this row's requests count.
        const int askedBefore = m_server.requestCount(QStringLiteral("/stalled"));
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // TMPDIR points the scratch database into the folder checked below.
        env.insert(QStringLiteral("TMPDIR"), scratch.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(cliProgram(), {m_sites[0], m_server.siteAddress(QStringLiteral("/stalled"))});
        QVERIFY(process.waitForStarted(30000));
        const QDir folder(scratch.path());
        // Re-reads the folder on each call, so the waits below see it change.
        const auto entries = [&] {
            return folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        // The count is under way: its database exists and the stalled page has been asked for
        // (downloads start as the run begins, maybe before the database file is written).
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server.requestCount(QStringLiteral("/stalled")) > askedBefore &&
                entries().size() == 1 &&
                QFileInfo::exists(folder.filePath(entries().first() + "/words.sqlite")),
            60000);
        // The signal goes straight to the child's pid, and kill returns 0 once it is delivered.
        QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 60000);
        // CrashExit means the process was ended by the signal, not by exit(); even so, the scratch
        // entry must be gone.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(entries(), QStringList());
    }

    // With --partial-on-interrupt, Ctrl-C stops the count at the page it waits for: what was
    // counted before is written, the caption says how far it got, the exit status is 130 and
    // the scratch database goes as usual.
    void interruptPrintsWhatWasCounted_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("db") << QStringLiteral("db");
        QTest::newRow("text") << QStringLiteral("text");
    }
    // The first page gives alpha 1 and beta 2. The third address repeats that page but comes after
    // the stall, so once the count is stopped it must add nothing.
    void interruptPrintsWhatWasCounted()
    {
        QFETCH(QString, engine);
        HttpFixture stalled = HttpFixture::html("<p>never finished</p>");
        stalled.stallAfter = 4;
        m_server.serve(QStringLiteral("/stalled-partial"), stalled);
        m_server.serve(QStringLiteral("/before-stall"),
                       HttpFixture::html("<p>alpha beta beta</p>"));
        const int askedBefore = m_server.requestCount(QStringLiteral("/stalled-partial"));
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("TMPDIR"), scratch.path());
        QProcess process;
        process.setProcessEnvironment(env);
        // One page at a time: the stalled page is asked for only once the first is counted, so
        // the interrupt cannot come while the first is still on its way.
        process.start(cliProgram(),
                      {QStringLiteral("--partial-on-interrupt"), QStringLiteral("--engine"), engine,
                       QStringLiteral("--parallel"), QStringLiteral("0"),
                       QStringLiteral("--format=tsv"),
                       m_server.siteAddress(QStringLiteral("/before-stall")),
                       m_server.siteAddress(QStringLiteral("/stalled-partial")),
                       m_server.siteAddress(QStringLiteral("/before-stall"))});
        QVERIFY(process.waitForStarted(30000));
        // Only the stalled page's request is waited for: with --parallel 0, the first page has
        // been counted by then.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server.requestCount(QStringLiteral("/stalled-partial")) > askedBefore, 60000);
        QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 60000);
        // Unlike the signalled run above, this run ends normally with status 130.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("word\tcount\nalpha\t1\nbeta\t2\n"));
        const QByteArray err = process.readAllStandardError();
        // The caption counts the three words of the first page and says one of the three sites was
        // read.
        QVERIFY2(err.contains("Word Count: 3") && err.contains("(stopped after 1 of 3 sites)"),
                 err.constData());
        // Nothing of the stalled page's text shows up.
        QVERIFY2(!err.contains("never"), err.constData());
        QCOMPARE(
            QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }

    // Progress only on a terminal, and --quiet silences progress and total.
    // Pages are read with the style sheets they link unless --no-style-sheets says otherwise;
    // a sheet that cannot be had is reported, and the page still counts.
    void styleSheets_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("hiddenCounted");
        QTest::addColumn<int>("sheetRequests");
        QTest::addColumn<QByteArray>("report");
        QTest::newRow("sheets read")
            << QStringLiteral("/styled") << QStringList{} << false << 1 << QByteArray();
        QTest::newRow("--no-style-sheets")
            << QStringLiteral("/styled") << QStringList{QStringLiteral("--no-style-sheets")} << true
            << 0 << QByteArray();
        QTest::newRow("a sheet that fails")
            << QStringLiteral("/unstyled") << QStringList{} << true << 1
            << QByteArray("was counted without its style sheet");
    }
    // A server of its own, so the request counts start at zero for each row. /gone.css is not
    // served, which makes the second page's sheet fail; the served sheet hides the paragraph of
    // class x.
    void styleSheets()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, options);
        QFETCH(bool, hiddenCounted);
        QFETCH(int, sheetRequests);
        QFETCH(QByteArray, report);
        HttpServer server;
        server.serve(QStringLiteral("/styled"),
                     HttpFixture::html("<link rel=stylesheet href=/s.css><p class=x>hidden</p>"
                                       "<p>shown</p>"));
        server.serve(QStringLiteral("/unstyled"),
                     HttpFixture::html("<link rel=stylesheet href=/gone.css><p class=x>hidden</p>"
                                       "<p>shown</p>"));
        server.serve(QStringLiteral("/s.css"), HttpFixture::page(".x{display:none}", "text/css"));
        const CliOutcome r = runCli(QStringList{QStringLiteral("--format=tsv")} + options +
                                    QStringList{server.siteAddress(page)});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitAllRead));
        QVERIFY(r.out.contains("shown\t1"));
        // The hidden word is counted only when the sheet was not applied, whether left out by the
        // option or failed.
        QCOMPARE(r.out.contains("hidden\t1"), hiddenCounted);
        const QString sheet =
            page == u"/styled" ? QStringLiteral("/s.css") : QStringLiteral("/gone.css");
        // With --no-style-sheets the sheet is never asked for; otherwise it is asked for exactly
        // once.
        QCOMPARE(server.requestCount(sheet), sheetRequests);
        if (report.isEmpty())
            QVERIFY2(!r.err.contains("style sheet"), r.err.constData());
        else
            QVERIFY2(r.err.contains(report), r.err.constData());
    }

    void progressAndQuiet_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("terminal") << true << false;
        QTest::newRow("terminal, quiet") << true << true;
        QTest::newRow("pipe") << false << false;
        QTest::newRow("pipe, quiet") << false << true;
    }
    // Adds a late, wordless page as the last site and runs the text engine with standard error on
    // a pipe or on a pseudo-terminal. Progress lines must appear only on a terminal without
    // --quiet, and the total whenever --quiet is absent.
    void progressAndQuiet()
    {
        QFETCH(bool, terminal);
        QFETCH(bool, quiet);
        // A last page without words that comes late: its wait shows on the status line.
        HttpFixture late = HttpFixture::html("<p></p>");
        late.delay = std::chrono::milliseconds(400);
        m_server.serve(QStringLiteral("/late"), late);
        const QString lateSite = m_server.siteAddress(QStringLiteral("/late"));
        const QStringList sites = m_sites + QStringList{lateSite};
        CliRun run;
        run.arguments = QStringList{QStringLiteral("--engine=text")} + sites;
        if (quiet)
            run.arguments.prepend(QStringLiteral("--quiet"));
        int master = -1;
        if (terminal) {
            // posix_openpt, grantpt and unlockpt make a pseudo-terminal, and the child's standard
            // error is opened on its slave side at the path ptsname gives.
            master = posix_openpt(O_RDWR | O_NOCTTY);
            QVERIFY(master >= 0);
            QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
            run.errorFile = QString::fromLocal8Bit(ptsname(master));
            // Non-blocking, so the read loop after the run stops once nothing more is buffered
            // instead of waiting forever.
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        }
        CliOutcome r = runCli(run);
        if (terminal) {
            char buffer[4096];
            // Everything the child wrote to the terminal is gathered into r.err, so the checks
            // below treat both cases alike.
            for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
                r.err.append(buffer, got);
            close(master);
        }
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        // With three fixture sites plus the late one this is "site 4 of 4: " followed by the late
        // address, the status line of the last site.
        const QByteArray last =
            QStringLiteral("site %1 of %1: %2").arg(sites.size()).arg(lateSite).toUtf8();
        QCOMPARE(r.err.contains(last), terminal && !quiet);
        QCOMPARE(r.err.contains(last + " (downloading)"), terminal && !quiet);
        QCOMPARE(r.err.contains("site 1 of "), terminal && !quiet);
        // The total is printed on a pipe too; only --quiet removes it.
        QCOMPARE(r.err.contains(captionOf(QStringLiteral("text"))), !quiet);
    }
};

TV_TEST_MAIN(TestCli, QCoreApplication)
#include "test_cli.moc"
