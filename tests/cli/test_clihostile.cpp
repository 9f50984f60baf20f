// tallyvane-count against hostile servers, pages and lists: control characters, passwords in
// addresses, endless lines, a full disk, empty rows and runs killed outright. Every page comes
// from a server in this process on 127.0.0.1, and every run is bounded in time.
#include "cli/countcommand.h"
#include "clirunner.h"
#include "count/blankdatabase.h"
#include "support/httpserver.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace tv;
using namespace tv::test;

namespace {

// Resident memory of a process in KiB, from /proc; -1 once it is gone.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The terminal bytes with the status line's own sequences taken out: what is left must hold
// no control character but line feeds.
QByteArray withoutStatusSequences(QByteArray bytes)
{
    // A status line is "\r", its text and "\x1b[K"; clearing it is "\r\x1b[K".
    return bytes.replace("\r\x1b[K", "\n").replace("\x1b[K", "\n").replace("\rsite ", "\nsite ");
}

bool hasRawControls(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F)
            return true;
    }
    return false;
}

} // namespace

class TestCliHostile : public QObject {
    Q_OBJECT

    HttpServer m_server;

    QString site(const char* path) const { return m_server.siteAddress(QString::fromLatin1(path)); }

    // {OK}, {OK2} and {BAD} in a list become the addresses of a good, another good and a
    // failing page.
    QByteArray expandList(QByteArray list) const
    {
        return list.replace("{OK}", site("/ok").toUtf8())
            .replace("{OK2}", site("/ok2").toUtf8())
            .replace("{BAD}", site("/bad").toUtf8());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        QVERIFY2(QFileInfo(cliProgram()).isExecutable(), qPrintable(cliProgram()));
        m_server.serve(QStringLiteral("/ok"), HttpFixture::html("<p>fine words</p>"));
        m_server.serve(QStringLiteral("/ok2"), HttpFixture::html("<p>more words</p>"));
        m_server.serve(QStringLiteral("/bad"), HttpFixture::error(404));
        HttpFixture status = HttpFixture::error(404);
        status.reason = "Not \x1b[31mFound\x07";
        m_server.serve(QStringLiteral("/status"), status);
        m_server.serve(QStringLiteral("/type"),
                       HttpFixture::page("x", "image/\x1b]0;pwned\x07png"));
        m_server.serve(QStringLiteral("/words"), HttpFixture::html("<p>plain evil\x1b[2Jword</p>"));
    }

    // Empty rows name no page: the status follows the named pages alone, whatever line ends
    // the list has.
    void exitStatusFollowsPages_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("status");
        QTest::newRow("failing page, final line feed") << QByteArray("{BAD}\n") << 3;
        QTest::newRow("failing page, no final line feed") << QByteArray("{BAD}") << 3;
        QTest::newRow("failing page among empty rows") << QByteArray("\n{BAD}\r\n\n") << 3;
        QTest::newRow("only empty lines") << QByteArray("\n\n\n") << 3;
        QTest::newRow("only blanks") << QByteArray("   \r\n") << 3;
        QTest::newRow("good page, final line feed") << QByteArray("{OK}\n") << 0;
        QTest::newRow("good page among empty rows") << QByteArray("\n{OK}\n\n") << 0;
        QTest::newRow("good and failing, final line feed") << QByteArray("{OK}\n{BAD}\n") << 1;
        QTest::newRow("good and failing, no final line feed") << QByteArray("{OK}\n{BAD}") << 1;
    }
    void exitStatusFollowsPages()
    {
        QFETCH(QByteArray, list);
        QFETCH(int, status);
        const CliOutcome r =
            runCli({QStringLiteral("--list"), QStringLiteral("-")}, expandList(list));
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == status, r.err.constData());
        QVERIFY2(!r.err.contains("warning"), r.err.constData());
        QCOMPARE(r.err.contains("No page named"), !list.contains('{'));
    }

    // A line longer than any address is skipped and told of once; the other rows count.
    void longLineInList_data()
    {
        QTest::addColumn<bool>("standardInput");
        QTest::newRow("standard input") << true;
        QTest::newRow("list file") << false;
    }
    void longLineInList()
    {
        QFETCH(bool, standardInput);
        const QByteArray list = expandList("{OK}\n" + QByteArray(4 * 1024 * 1024, 'x') +
                                           "\n{OK2}\n" + QByteArray(10000, 'y') + "\n");
        const QString path = writeFile(fixtureFolder(QStringLiteral("lists")) + "/long.txt", list);
        const CliOutcome r =
            standardInput
                ? runCli({QStringLiteral("--format=tsv"), QStringLiteral("-")}, list)
                : runCli({QStringLiteral("--format=tsv"), QStringLiteral("--list"), path});
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == int(ExitAllRead), r.err.constData());
        QCOMPARE(r.out, QByteArray("word\tcount\nfine\t1\nmore\t1\nwords\t2\n"));
        const QByteArray name = standardInput ? "standard input" : path.toUtf8();
        QCOMPARE(r.err.count("is too long"), 1);
        QVERIFY2(r.err.contains("\"" + name + "\": line 2 is too long (more than 8192 bytes)"),
                 r.err.constData());
    }

    // Control characters from a server's status text and content type, a page's words and a
    // list line: escaped wherever they would reach a terminal, escaped as tsv and json escape,
    // and kept as they are in aligned text (the window's saved file) and csv written to a file.
    void controlCharacters_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QByteArray>("word"); // as standard output shows it
        const QByteArray raw = "evil\x1b"
                               "2jword";
        QTest::newRow("aligned on a terminal")
            << "aligned" << true << QByteArray("evil\\x1b2jword");
        QTest::newRow("aligned into a file") << "aligned" << false << raw;
        QTest::newRow("csv on a terminal") << "csv" << true << QByteArray("evil\\x1b2jword");
        QTest::newRow("csv into a file") << "csv" << false << raw;
        QTest::newRow("tsv into a file") << "tsv" << false << QByteArray("evil\\x1b2jword");
        QTest::newRow("json into a file") << "json" << false << QByteArray("evil\\u001b2jword");
    }
    void controlCharacters()
    {
        QFETCH(QString, format);
        QFETCH(bool, terminal);
        QFETCH(QByteArray, word);
        PseudoTerminal errors;
        PseudoTerminal output;
        QVERIFY(errors.isOpen() && output.isOpen());
        CliRun run;
        run.arguments = QStringList{QStringLiteral("--per-site"),
                                    QStringLiteral("--format"),
                                    format,
                                    site("/status"),
                                    site("/type"),
                                    site("/words"),
                                    QStringLiteral("-")};
        run.input = "\x1b[2Jlisted\x07";
        run.errorFile = errors.path();
        if (terminal)
            run.outputFile = output.path();
        CliOutcome r = runCli(run);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitSomeFailed));
        if (terminal)
            r.out = output.written();
        const QByteArray err = errors.written();

        QVERIFY2(r.out.contains(word), r.out.constData());
        QCOMPARE(hasRawControls(QByteArray(r.out).replace("\r\n", "\n")), !word.contains('\\'));
        // Standard error is a terminal: the status line's own sequences, and nothing else.
        const QByteArray shown = withoutStatusSequences(err);
        QVERIFY2(!hasRawControls(shown), err.toPercentEncoding(" :/\"\\").constData());
        QVERIFY2(shown.contains("the server answered 404 Not \\x1b[31mFound\\x07"),
                 shown.constData());
        QVERIFY2(shown.contains("it is of type \"image/\\x1b]0;pwned\\x07png\""),
                 shown.constData());
        QVERIFY2(
            shown.contains("Could not load http://\\x1b[2Jlisted\\x07/: it is not a web address"),
            shown.constData());
        QVERIFY2(shown.contains("site 4 of 4: \\x1b[2Jlisted\\x07"), shown.constData());
    }

    // Bidirectional controls in a page's words, every one of them: escaped on a terminal in
    // each output (the results, a concordance, the status line), as they are in a file.
    void bidiControls_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("escapeForm"); // %1 is the character's escape, or raw text
        QTest::newRow("aligned on a terminal") << QStringList{"--format=aligned"} << true << "%1z";
        QTest::newRow("tsv on a terminal") << QStringList{"--format=tsv"} << true << "%1z\t";
        QTest::newRow("json on a terminal") << QStringList{"--format=json"} << true << "%1z\"";
        QTest::newRow("csv on a terminal") << QStringList{"--format=csv"} << true << "%1z,";
        QTest::newRow("concordance on a terminal")
            << QStringList{"--concordance", "anchor", "--width", "300"} << true << "%1z";
        QTest::newRow("aligned into a file") << QStringList{"--format=aligned"} << false << "%1z";
        QTest::newRow("tsv into a file") << QStringList{"--format=tsv"} << false << "%1z\t";
        QTest::newRow("concordance into a file")
            << QStringList{"--concordance", "anchor", "--width", "300"} << false << "%1z";
    }
    void bidiControls()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, terminal);
        QFETCH(QString, escapeForm);
        const QList<char16_t> controls{0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C,
                                       0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069};
        QString words = QStringLiteral("anchor");
        for (const char16_t c : controls)
            words += QStringLiteral(" w%1").arg(int(c), 0, 16) + QChar(c) + u'z';
        m_server.serve(QStringLiteral("/bidi"), HttpFixture::html("<p>" + words.toUtf8() + "</p>"));
        PseudoTerminal errors;
        PseudoTerminal output;
        QVERIFY(errors.isOpen() && output.isOpen());
        CliRun run;
        run.arguments = arguments + QStringList{site("/bidi"), QStringLiteral("-")};
        run.input = QStringLiteral(u"listed\u202Eevil\n").toUtf8();
        run.errorFile = errors.path();
        if (terminal)
            run.outputFile = output.path();
        CliOutcome r = runCli(run);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitSomeFailed));
        const QString out = QString::fromUtf8(terminal ? output.written() : r.out);
        for (const char16_t c : controls) {
            const QString word = QStringLiteral("w%1").arg(int(c), 0, 16);
            const QString shown =
                terminal ? QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')) : QChar(c);
            QVERIFY2(out.contains(word + escapeForm.arg(shown)), qPrintable(out));
            QCOMPARE(out.contains(QChar(c)), !terminal);
        }
        // Standard error shows the listed row escaped, on a terminal and off.
        const QByteArray err = errors.written();
        QVERIFY2(err.contains("listed\\u202eevil"), err.constData());
        QVERIFY(!err.contains(QStringLiteral(u"\u202E").toUtf8()));
    }

    // A password typed into an address goes to the server, but standard error shows ***; the
    // results keep the row as typed.
    void passwordNotShown()
    {
        PseudoTerminal errors;
        QVERIFY(errors.isOpen());
        const QString good = QStringLiteral("user:secret@") + site("/ok");
        const QString bad = QStringLiteral("user:secret@") + site("/bad");
        CliRun run;
        run.arguments =
            QStringList{QStringLiteral("--per-site"), QStringLiteral("--format=tsv"), good, bad};
        run.errorFile = errors.path();
        const CliOutcome r = runCli(run);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitSomeFailed));
        const QByteArray err = errors.written();
        QVERIFY2(!err.contains("secret"), err.constData());
        QVERIFY2(err.contains("site 1 of 2: user:***@" + site("/ok").toUtf8()), err.constData());
        QVERIFY2(err.contains("Could not load http://user:***@" + site("/bad").toUtf8() +
                              ": the server answered 404"),
                 err.constData());
        QVERIFY2(r.out.contains(good.toUtf8() + "\tfine\t1\n"), r.out.constData());
    }

    // A password in --database, in any form psql takes (or in a file name), reaches no
    // message; a keyword connection string goes to the server, not into a file of that name.
    void databasePasswordNotShown_data()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString port = QString::number(closed.serverPort());
        closed.close();
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown"); // a piece of the message
        const QString server =
            QStringLiteral("Cannot reach the database server (127.0.0.1:%1, database words, "
                           "user tv)")
                .arg(port);
        QTest::newRow("keyword form")
            << "host=127.0.0.1 port=" + port + " user=tv password=s3cretPW dbname=words"
            << int(ExitNothingCounted) << server;
        QTest::newRow("keyword form, quoted")
            << "host=127.0.0.1 port=" + port + " user=tv password='s3cretPW x' dbname=words"
            << int(ExitNothingCounted) << server;
        QTest::newRow("URI") << "postgresql://tv:s3cretPW@127.0.0.1:" + port + "/words"
                             << int(ExitNothingCounted) << server;
        QTest::newRow("keyword form libpq refuses")
            << "host=127.0.0.1 password=my s3cretPW dbname=words" << int(ExitUsage)
            << QStringLiteral("host=127.0.0.1 password=****\" cannot be read");
        QTest::newRow("file name holding an address")
            << "/nonexistent/postgresql://tv:s3cretPW@h/words" << int(ExitAllRead)
            << QStringLiteral("\"/nonexistent/postgresql://tv:****@h/words\" does not exist");
    }
    void databasePasswordNotShown()
    {
        QFETCH(QString, database);
        QFETCH(int, status);
        QFETCH(QString, shown);
        CliRun run;
        run.arguments = QStringList{QStringLiteral("--database"), database, site("/ok")};
        if (status != int(ExitAllRead))
            run.arguments << QStringLiteral("--run") << QStringLiteral("r");
        run.environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
        const CliOutcome r = runCli(run);
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == status, r.err.constData());
        QVERIFY2(!r.err.contains("s3cretPW"), r.err.constData());
        QVERIFY2(r.err.contains(shown.toUtf8()), r.err.constData());
    }

    // Standard output hits a limit part-way through a write: the system's reason is told, not
    // "Unknown error".
    void shortWriteTellsTheReason_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("aligned") << "aligned";
        QTest::newRow("tsv") << "tsv";
    }
    void shortWriteTellsTheReason()
    {
        QFETCH(QString, format);
        QByteArray page = "<p>";
        for (int i = 0; i < 20000; ++i)
            page += "word" + QByteArray::number(i) + ' ';
        m_server.serve(QStringLiteral("/many"), HttpFixture::html(page + "</p>"));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        CliRun run;
        run.arguments = QStringList{QStringLiteral("--engine=text"), QStringLiteral("--format"),
                                    format, site("/many")};
        run.outputFile = folder.filePath(QStringLiteral("out.txt"));
        // Not a multiple of the program's write size, so that one write is cut short.
        run.inChild = [] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100000, 100000};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        const CliOutcome r = runCli(run);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitSomeFailed));
        QCOMPARE(QFileInfo(run.outputFile).size(), 100000);
        QVERIFY2(r.err.contains("Cannot write the results: File too large"), r.err.constData());
        QVERIFY(!r.err.contains("Unknown error"));
    }

    // A run killed outright leaves its scratch folder behind; the next run removes it, but
    // never the folder of a run that is still counting.
    void leftoverScratchRemoved()
    {
        HttpFixture stalled = HttpFixture::html("<p>never finished</p>");
        stalled.stallAfter = 4;
        m_server.serve(QStringLiteral("/stalled"), stalled);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("TMPDIR"), scratch.path());
        const auto folders = [&] {
            return QDir(scratch.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        };
        const auto counting = [&](QProcess& process) {
            process.setProcessEnvironment(env);
            process.start(cliProgram(), {site("/stalled")});
            return process.waitForStarted(30000);
        };

        QProcess killed;
        QVERIFY(counting(killed));
        QTRY_VERIFY_WITH_TIMEOUT(folders().size() == 1 && m_server.requestCount("/stalled") > 0,
                                 60000);
        const QString left = folders().first();
        QCOMPARE(::kill(pid_t(killed.processId()), SIGKILL), 0);
        QVERIFY(killed.waitForFinished(30000));
        QCOMPARE(folders(), QStringList{left});

        QProcess running;
        QVERIFY(counting(running));
        QTRY_VERIFY_WITH_TIMEOUT(folders().size() == 1 && folders().first() != left, 60000);
        const QString alive = folders().first();

        CliRun next;
        next.arguments = QStringList{site("/ok")};
        next.environment.insert(QStringLiteral("TMPDIR"), scratch.path());
        const CliOutcome r = runCli(next);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, int(ExitAllRead));
        QCOMPARE(folders(), QStringList{alive});

        running.terminate();
        QVERIFY(running.waitForFinished(30000));
        QCOMPARE(folders(), QStringList());
    }

    // A list from a device is refused before anything is read or counted, whether named or
    // given as standard input.
    void listFromDeviceRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("input"); // a file for standard input, or ""
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("--list /dev/zero") << QStringList{"--list", "/dev/zero"} << ""
                                          << QByteArray("\"/dev/zero\": it is a device");
        QTest::newRow("--list /dev/urandom") << QStringList{"--list", "/dev/urandom"} << ""
                                             << QByteArray("\"/dev/urandom\": it is a device");
        QTest::newRow("standard input from /dev/zero")
            << QStringList{"--list", "-"} << "/dev/zero"
            << QByteArray("\"standard input\": it is a device");
    }
    void listFromDeviceRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, input);
        QFETCH(QByteArray, message);
        const int before = m_server.requestCount(QStringLiteral("/ok"));
        PipedRun run = runPiped({}, arguments + QStringList{site("/ok")}, input);
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, int(ExitUsage));
        QVERIFY2(run.err.contains(message), run.err.constData());
        QVERIFY(run.out.isEmpty());
        QCOMPARE(m_server.requestCount(QStringLiteral("/ok")), before);
    }

    // An endless list from a pipe stops at the most rows a list may give, with a message, in the
    // memory of those rows; nothing is counted.
    void endlessListStops()
    {
        const int before = m_server.requestCount(QStringLiteral("/ok"));
        PipedRun run = runPiped({QStringLiteral("yes"), site("/ok")}, {"--list", "-"});
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, int(ExitUsage));
        QVERIFY2(run.err.contains("\"standard input\" holds more than 1,000,000 rows"),
                 run.err.constData());
        QVERIFY(run.out.isEmpty());
        QCOMPARE(m_server.requestCount(QStringLiteral("/ok")), before);
        // A million rows of about 30 characters, not the gigabytes of an endless read.
        QVERIFY2(run.peakKiB < 1024 * 1024, qPrintable(QString::number(run.peakKiB)));
    }

    // The word database cannot grow (a full temporary folder, here a file size limit) part-way
    // through the count: no rows that would pass for a whole count, and the message names the
    // folder and what to do.
    void databaseWriteFailureFailsTheCount_data()
    {
        QTest::addColumn<bool>("limited");
        QTest::addColumn<bool>("perSite");
        QTest::addColumn<bool>("namedFile");
        QTest::newRow("scratch database, room enough") << false << false << false;
        QTest::newRow("scratch database, full") << true << false << false;
        QTest::newRow("scratch database, per site, full") << true << true << false;
        QTest::newRow("named database, full") << true << false << true;
    }
    void databaseWriteFailureFailsTheCount()
    {
        QFETCH(bool, limited);
        QFETCH(bool, perSite);
        QFETCH(bool, namedFile);
        constexpr int kWords = 50000;
        QByteArray page = "<p>";
        for (int i = 0; i < kWords; ++i)
            page += "distinct" + QByteArray::number(i) + ' ';
        m_server.serve(QStringLiteral("/distinct"), HttpFixture::html(page + "</p>"));
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        CliRun run;
        run.arguments = QStringList{QStringLiteral("--format=tsv"), site("/ok"), site("/distinct")};
        if (perSite)
            run.arguments.prepend(QStringLiteral("--per-site"));
        const QString named = temp.filePath(QStringLiteral("words.db"));
        if (namedFile) {
            createWordDatabase(named);
            run.arguments << QStringLiteral("--database") << named;
        }
        run.environment.insert(QStringLiteral("TMPDIR"), temp.path());
        // Far below what the page's rows take, far above the empty database.
        if (limited) {
            run.inChild = [] {
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{200 * 1024, 200 * 1024};
                setrlimit(RLIMIT_FSIZE, &limit);
            };
        }
        const CliOutcome r = runCli(run);
        QVERIFY(r.finished);
        if (!limited) {
            QVERIFY2(r.exitCode == int(ExitAllRead), r.err.constData());
            QCOMPARE(r.out.count('\n'), 1 + 2 + kWords);
            return;
        }
        QVERIFY2(r.exitCode == int(ExitNothingCounted), r.err.constData());
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(!r.err.contains("Word Count"), r.err.constData());
        const QByteArray where = namedFile ? "\"" + named.toUtf8() + "\" failed part-way"
                                           : "temporary folder \"" + temp.path().toUtf8() + '"';
        QVERIFY2(r.err.contains(where), r.err.constData());
        QVERIFY2(r.err.contains("the count is incomplete, so no results are written"),
                 r.err.constData());
        QVERIFY2(r.err.contains(namedFile ? "--database" : "TMPDIR"), r.err.constData());
    }

    // One endless line from a pipe: read in the memory of one line, told of at once, and
    // stopped at the most bytes a list may give.
    void endlessLineKeepsMemory()
    {
        // The program at rest, waiting for a list that does not come.
        const PipedRun waiting =
            runPiped({QStringLiteral("sleep"), QStringLiteral("1")}, {"--list", "-"});
        QVERIFY(waiting.finished);
        PipedRun run =
            runPiped({QStringLiteral("cat"), QStringLiteral("/dev/zero")}, {"--list", "-"});
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, int(ExitUsage));
        QVERIFY2(run.err.contains("\"standard input\": line 1 is too long"), run.err.constData());
        QVERIFY2(run.err.contains("\"standard input\" is larger than 128 MiB"),
                 run.err.constData());
        QVERIFY2(run.peakKiB - waiting.peakKiB < 16 * 1024,
                 qPrintable(QStringLiteral("%1 KiB at rest, %2 KiB reading")
                                .arg(waiting.peakKiB)
                                .arg(run.peakKiB)));
    }

private:
    struct PipedRun {
        bool finished = false;
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        qint64 peakKiB = 0; // resident memory
    };

    // tallyvane-count with its standard input from `source` (a command writing to a pipe), from
    // the file `input`, or closed, its memory watched; killed after a minute.
    PipedRun runPiped(const QStringList& source, const QStringList& arguments,
                      const QString& input = {})
    {
        QProcess writer;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        if (!source.isEmpty()) {
            writer.setStandardOutputProcess(&program);
            writer.start(source.first(), source.mid(1));
        } else if (!input.isEmpty()) {
            program.setStandardInputFile(input);
        }
        program.start(cliProgram(), arguments);
        PipedRun run;
        if (!program.waitForStarted(30000))
            return run;
        if (source.isEmpty() && input.isEmpty())
            program.closeWriteChannel();
        const qint64 pid = program.processId();
        QElapsedTimer clock;
        clock.start();
        while (program.state() == QProcess::Running && clock.elapsed() < 60000) {
            program.waitForFinished(20);
            run.err += program.readAllStandardError();
            run.out += program.readAllStandardOutput();
            run.peakKiB = std::max(run.peakKiB, residentKiB(pid));
        }
        run.finished = program.state() == QProcess::NotRunning;
        if (!run.finished) {
            program.kill();
            program.waitForFinished(10000);
        }
        writer.kill();
        writer.waitForFinished(10000);
        run.exitCode = program.exitCode();
        run.err += program.readAllStandardError();
        run.out += program.readAllStandardOutput();
        return run;
    }
};

TV_TEST_MAIN(TestCliHostile, QCoreApplication)
#include "test_clihostile.moc"
