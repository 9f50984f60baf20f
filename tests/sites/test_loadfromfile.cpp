// Loading site-list files: line ends, decoding, binary files, read failures, long lines, the
// limits and the kinds of source a list may come from.
#include "platform/failure.h"
#include "platform/yield.h"
#include "sites/loadfromfile.h"
#include "sites/sitelinesplitter.h"
#include "sites/sitelistmodel.h"
#include "sites/sitetext.h"
#include "support/recorders.h"
#include "support/sitelistcases.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace tv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The rows as sequential line input reads them, written as plainly as possible: lines end at
// CR or CR LF, a last line is read only when something follows the last line end, and every
// line is cut once more at each line feed.
QStringList referenceRows(QByteArray bytes)
{
    // Only a byte-order mark at the very start is dropped; one found later stays in its row.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> lines;
    QByteArray line;
    // A CR ends a line, and an LF right after it is swallowed as part of CR LF; a bare LF stays in
    // the line until the split below.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            lines << line;
            line.clear();
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += bytes[i];
        }
    }
    // The text after the last CR is a line only when something follows that CR: "a.com\r\nb.com"
    // gives b.com, "\r\n" gives just one empty row, and empty input gives none.
    const bool endsWithLineEnd = bytes.isEmpty() || bytes.endsWith('\r') || bytes.endsWith("\r\n");
    if (!endsWithLineEnd)
        lines << line;
    QStringList rows;
    // Each line is split at every LF: the unterminated "a.com\nb.com\n" yields a.com, b.com and an
    // empty row, and "\n" alone yields two empty rows.
    for (const QByteArray& l : lines)
        for (const QByteArray& piece : l.split('\n'))
            rows << decodeSiteLine(piece);
    return rows;
}

// Gives its bytes, then fails as a disk would.
class FailingDevice : public QIODevice {
public:
    // Opens itself at construction, so it can be read at once.
    explicit FailingDevice(QByteArray data) : m_data(std::move(data)) { open(ReadOnly); }
    // The device is sequential, so a reader cannot seek back or rely on a size.
    bool isSequential() const override { return true; }

protected:
    // Hands out the bytes in chunks of at most max; once they are gone it sets the error string
    // and returns -1, and that error string is what Failure's description names.
    qint64 readData(char* out, qint64 max) override
    {
        if (m_data.isEmpty()) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = qMin<qint64>(max, m_data.size());
        memcpy(out, m_data.constData(), size_t(n));
        m_data.remove(0, n);
        return n;
    }
    // Writing always fails; the device is only read.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
};

} // namespace

class TestLoadFromFile : public QObject {
    Q_OBJECT

private:
    // Writes the bytes to a file of that name in the "load" fixture folder and returns its path; a
    // name reused by every row of a test is overwritten each time.
    QString fixture(const QString& name, const QByteArray& bytes)
    {
        return test::writeFile(test::fixtureFolder(QStringLiteral("load")) + u'/' + name, bytes);
    }

private Q_SLOTS:
    void initTestCase();
    void lineEnds_data();
    void lineEnds();
    void decoding_data();
    void decoding();
    void binaryFile_data();
    void binaryFile();
    void readFailureKeepsRows_data();
    void readFailureKeepsRows();
    void longLines_data();
    void longLines();
    void listLimits_data();
    void listLimits();
    void listSources_data();
    void listSources();
    void rowsArriveWhileLoading();
    void missingFileAddsNothing();
};

void TestLoadFromFile::initTestCase()
{
    // Every yield handles events, so timers set by a test fire in the middle of a load.
    setYieldInterval(std::chrono::milliseconds(0));
}

// Each row is first checked against referenceRows, so the table and the reference must agree.
void TestLoadFromFile::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("three lines, the second empty")
        << QByteArray("a.com\r\n\r\nb.com\r\n") << QStringList{"a.com", "", "b.com"};
    QTest::newRow("CR LF, no line end at the end")
        << QByteArray("a.com\r\nb.com") << QStringList{"a.com", "b.com"};
    // The final LF sits in an unterminated line, and splitting that line leaves an empty row after
    // b.com.
    QTest::newRow("LF with a final LF gives one more empty row")
        << QByteArray("a.com\nb.com\n") << QStringList{"a.com", "b.com", ""};
    QTest::newRow("LF, no line end at the end")
        << QByteArray("a.com\nb.com") << QStringList{"a.com", "b.com"};
    // A final CR ends the last line, so no further row follows.
    QTest::newRow("CR alone with a final CR")
        << QByteArray("a.com\rb.com\r") << QStringList{"a.com", "b.com"};
    QTest::newRow("mixed line ends")
        << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
    // The CR ends "a\n", which splits into "a" and an empty row; "b" follows.
    QTest::newRow("LF then CR") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    // The first CR ends "a", and the next CR LF ends an empty line.
    QTest::newRow("CR then CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    // "a" ends at CR LF, and the last "\n", unterminated, splits into two empty rows.
    QTest::newRow("CR LF then a last LF") << QByteArray("a\r\n\n") << QStringList{"a", "", ""};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("only CR LF") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("only LF") << QByteArray("\n") << QStringList{"", ""};
    QTest::newRow("empty lines") << QByteArray("\r\n\r\n\r\n") << QStringList{"", "", ""};
    QTest::newRow("blanks around addresses stay")
        << QByteArray("  a.com  \r\n\tb.com\t\r\n") << QStringList{"  a.com  ", "\tb.com\t"};
    QTest::newRow("duplicates stay")
        << QByteArray("a.com\r\na.com\r\na.com") << QStringList{"a.com", "a.com", "a.com"};
    // The length is given because the literal holds a NUL; the NUL is kept as a character in its
    // row.
    QTest::newRow("NUL byte stays in its row")
        << QByteArray("a\0b\r\nc", 6) << QStringList{QString::fromLatin1("a\0b", 3), "c"};
    QTest::newRow("UTF-8 byte-order mark dropped") << QByteArray("\xEF\xBB\xBF"
                                                                 "a.com\r\nb.com")
                                                   << QStringList{"a.com", "b.com"};
    // After the mark is dropped nothing is left, so there are no rows.
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << QStringList{};
    // These are two bytes, fewer than the three of the mark, and they must still come through as a
    // row.
    QTest::newRow("two bytes that are not a byte-order mark")
        << QByteArray("ab") << QStringList{"ab"};
}

void TestLoadFromFile::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QCOMPARE(referenceRows(bytes), rows);

    SiteListModel list;
    const QString path = fixture(QStringLiteral("lineends.txt"), bytes);
    // appendSitesFromFile answers true when the file was read.
    QVERIFY(appendSitesFromFile(list, path));
    QCOMPARE(list.rows(), rows);

    // Any cut between two reads gives the same rows, CR LF and the byte-order mark included.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        // The splitter is fed two pieces and then finished, and finish gives the last unterminated
        // line. A cut of 0 makes the first feed empty, and a cut at the end makes the second
        // empty.
        SiteLineSplitter splitter;
        QStringList got;
        splitter.feed(QByteArrayView(bytes).first(cut), got);
        splitter.feed(QByteArrayView(bytes).sliced(cut), got);
        splitter.finish(got);
        QVERIFY2(got == rows, qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
}

// Each row is decoded on its own: valid UTF-8 as UTF-8, anything else by the 8-bit code page, so
// one file may mix both.
void TestLoadFromFile::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9.example\r\n\xE2\x82\xAC.example")
                           << QStringList{u"café.example"_s, u"€.example"_s};
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF\xC3\xBC"
                                                              "ber.de")
                                                << QStringList{u"über.de"_s};
    QTest::newRow("8-bit code page") << QByteArray("caf\xE9.example\r\n\x93q\x94")
                                     << QStringList{u"café.example"_s, u"\u201Cq\u201D"_s};
    QTest::newRow("byte the code page leaves unassigned")
        << QByteArray("a\x81z") << QStringList{u"a\u0081z"_s};
    // The lone lead byte makes the line invalid UTF-8, so the whole line is read by the code page.
    QTest::newRow("UTF-8 sequence cut off by the line end")
        << QByteArray("caf\xC3\r\nok") << QStringList{u"caf\u00C3"_s, u"ok"_s};
    QTest::newRow("UTF-8 line and 8-bit line in one file")
        << QByteArray("caf\xC3\xA9\r\ncaf\xE9") << QStringList{u"café"_s, u"café"_s};
    // The mark is dropped only at the start of the file; after the first line it becomes the
    // character U+FEFF.
    QTest::newRow("byte-order mark after the first line stays")
        << QByteArray("a\r\n\xEF\xBB\xBF"
                      "b")
        << QStringList{u"a"_s, u"\uFEFFb"_s};
}

void TestLoadFromFile::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    SiteListModel list;

    QVERIFY(appendSitesFromFile(list, fixture(QStringLiteral("decoding.txt"), bytes)));

    QCOMPARE(list.rows(), rows);
}

void TestLoadFromFile::binaryFile_data()
{
    // The seed makes the random bytes the same on every run.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("size");

    QTest::newRow("small") << 1u << 4096;
    // 300 KiB is more than one read takes.
    QTest::newRow("larger than one read") << 2u << 300 * 1024;
    QTest::newRow("many NULs and line ends") << 3u << 100 * 1024;
}

void TestLoadFromFile::binaryFile()
{
    QFETCH(quint32, seed);
    QFETCH(int, size);
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) {
        // The third row draws only from NUL, CR, LF and one letter.
        const quint32 r = random.bounded(256u);
        // For seed 3, r % 4 picks one of four characters; other seeds use the raw byte.
        c = seed == 3 ? "\0\r\na"[r % 4] : char(r);
    }
    SiteListModel list;

    QVERIFY(appendSitesFromFile(list, fixture(QStringLiteral("binary.bin"), bytes)));

    // The loader must give the reference rows, and every NUL byte must survive as a NUL character
    // in some row.
    const QStringList expected = referenceRows(bytes);
    QCOMPARE(list.count(), expected.size());
    QCOMPARE(list.rows(), expected);
    const qsizetype nulBytes = bytes.count('\0');
    qsizetype nulChars = 0;
    for (const QString& row : list.rows())
        nulChars += row.count(QChar(0));
    QCOMPARE(nulChars, nulBytes);
}

// Rows read before the failure stay in the list.
void TestLoadFromFile::readFailureKeepsRows_data()
{
    QTest::addColumn<QByteArray>("readable");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("fails at once") << QByteArray() << QStringList{};
    QTest::newRow("fails after two lines")
        << QByteArray("a.com\r\nb.com\r\n") << QStringList{"a.com", "b.com"};
    // Reading fails inside the unterminated "b.c", which is dropped; only the whole line a.com is
    // kept.
    QTest::newRow("fails inside a line") << QByteArray("a.com\nb.c") << QStringList{"a.com"};
}

void TestLoadFromFile::readFailureKeepsRows()
{
    QFETCH(QByteArray, readable);
    QFETCH(QStringList, rows);
    FailingDevice device(readable);
    SiteListModel list;
    // A row added before the load stays first, which shows the load appends.
    list.append(QStringLiteral("earlier.com"));

    QString description;
    try {
        // The failure names the file name given here and carries the device's error string.
        appendLinesFromDevice(list, device, QStringLiteral("sites.txt"));
    } catch (const Failure& failure) {
        description = failure.description();
    }

    QCOMPARE(description, QStringLiteral("Cannot read \"sites.txt\": Input/output error"));
    QCOMPARE(list.rows(), QStringList{"earlier.com"} + rows);
}

void TestLoadFromFile::listLimits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("failure"); // "" for none

    // Five one-letter rows in 9 bytes.
    const QByteArray five = "a\nb\nc\nd\ne";
    QTest::newRow("as many rows as allowed")
        << five << 5 << 100 << QStringList{"a", "b", "c", "d", "e"} << "";
    // The empty row after a last line feed does not trip the limit of 5: six rows come back and
    // nothing is thrown.
    QTest::newRow("as many rows as allowed and a last line feed")
        << five + "\n"
        << 5 << 100 << QStringList{"a", "b", "c", "d", "e", ""} << "";
    // The sixth row is refused, and reading stops with the first five kept.
    QTest::newRow("one row too many")
        << five + "\nf" << 5 << 100 << QStringList{"a", "b", "c", "d", "e"}
        << "\"list\" holds more than 5 rows, the most a list may give: reading stopped there";
    // 100000 lines meet a limit of 3, so reading stops after three rows.
    QTest::newRow("endless rows") << QByteArray("x.com\n").repeated(100000) << 3 << (1 << 30)
                                  << QStringList{"x.com", "x.com", "x.com"} << "more than 3 rows";
    // Exactly 9 bytes is within a 9-byte limit; the next row's one extra byte stops reading with
    // "d" as the last row.
    QTest::newRow("as large as allowed")
        << five << 100 << 9 << QStringList{"a", "b", "c", "d", "e"} << "";
    // What is left of the last line past the limit is not a row.
    QTest::newRow("one byte too large")
        << five + "f" << 100 << 9 << QStringList{"a", "b", "c", "d"}
        << "\"list\" is larger than 0 MiB, the most a list may give: reading stopped there";
    // One 3 MiB line meets a 2 MiB limit; no line end ever comes, so no row is kept.
    QTest::newRow("endless line, megabytes")
        << QByteArray(3 << 20, 'z') << 100 << (2 << 20) << QStringList{} << "larger than 2 MiB";
}

// An endless list (yes address | ..., a pipe of random bytes) stops at the limits, keeping the
// rows read until there.
void TestLoadFromFile::listLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxRows);
    QFETCH(int, maxBytes);
    QFETCH(QStringList, rows);
    QFETCH(QString, failure);
    // QBuffer reads the row's bytes as a device and must be opened before the load.
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    SiteListModel list;
    QString description;
    try {
        // The limits go in ListLimits, rows first and bytes second.
        appendLinesFromDevice(list, device, QStringLiteral("list"), {},
                              ListLimits{maxRows, maxBytes});
    } catch (const Failure& f) {
        description = f.description();
    }
    // An empty failure column means the load must not throw.
    if (failure.isEmpty())
        QCOMPARE(description, QString());
    else
        QVERIFY2(description.contains(failure), qPrintable(description));
    QCOMPARE(list.rows(), rows);
}

// Which sources a list may come from: the window takes regular files alone, the command line
// pipes and a terminal too; neither a folder or a device.
void TestLoadFromFile::listSources_data()
{
    // The kind is carried as an int and cast back to FileKind below.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("window");      // the refusal, or "" when taken
    QTest::addColumn<QString>("commandLine"); // the same

    const QString notRegular = QStringLiteral("it is not a regular file");
    const QString device = QStringLiteral("it is a device, not a list of addresses");
    QTest::newRow("regular file") << int(FileKind::Regular) << ""
                                  << "";
    QTest::newRow("pipe") << int(FileKind::Pipe) << notRegular << "";
    QTest::newRow("socket") << int(FileKind::Socket) << notRegular << "";
    QTest::newRow("terminal") << int(FileKind::Terminal) << notRegular << "";
    QTest::newRow("device") << int(FileKind::Device) << device << device;
    QTest::newRow("folder") << int(FileKind::Folder) << "it is a folder"
                            << "it is a folder";
    QTest::newRow("missing") << int(FileKind::Missing) << "no such file"
                             << "no such file";
}

void TestLoadFromFile::listSources()
{
    QFETCH(int, kind);
    QFETCH(QString, window);
    QFETCH(QString, commandLine);
    // Each kind is checked for both readers in turn.
    for (const auto& [reader, expected] :
         {std::pair{ListReader::Window, window}, std::pair{ListReader::CommandLine, commandLine}}) {
        QString description;
        try {
            checkListSource(FileKind(kind), QStringLiteral("x.txt"), reader);
        } catch (const Failure& f) {
            description = f.description();
        }
        // Every refusal has the same prefix, with the name in quotes.
        QCOMPARE(description,
                 expected.isEmpty() ? QString() : "Cannot read \"x.txt\": " + expected);
    }
    // What the system says of real files.
    QCOMPARE(int(fileKind(QStringLiteral("/dev/zero"))), int(FileKind::Device));
    // Reads as an empty file, so `< /dev/null` still gives an empty list.
    QCOMPARE(int(fileKind(QStringLiteral("/dev/null"))), int(FileKind::Regular));
    QCOMPARE(int(fileKind(QStringLiteral("/"))), int(FileKind::Folder));
    QCOMPARE(int(fileKind(QStringLiteral("/no/such/file"))), int(FileKind::Missing));
    // The running test program is itself a regular file.
    QCOMPARE(int(fileKind(QCoreApplication::applicationFilePath())), int(FileKind::Regular));
    // fileKind also takes a descriptor: the read end of a new pipe is a pipe, and both ends are
    // closed afterwards.
    int ends[2];
    QCOMPARE(pipe(ends), 0);
    QCOMPARE(int(fileKind(ends[0])), int(FileKind::Pipe));
    close(ends[0]);
    close(ends[1]);
}

void TestLoadFromFile::longLines_data()
{
    // Rows come from the shared table: the bytes, the rows they give and the value firstLongLine
    // must report.
    test::addLongLineRows();
}

// A line longer than any address is dropped as it is read, so a file of one endless line
// keeps its memory; the rest of the file still loads, and the report comes once.
void TestLoadFromFile::longLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(int, firstLong);

    // Any cut between two reads gives the same rows.
    for (qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(7), bytes.size() / 2,
                          qsizetype(SiteLineSplitter::kMaxLineBytes + 7), bytes.size() - 1}) {
        // Clamped because the fixed cuts can lie past the end of short inputs; the kMaxLineBytes +
        // 7 cut lands inside a long line.
        cut = std::clamp<qsizetype>(cut, 0, bytes.size());
        SiteLineSplitter splitter;
        QStringList got;
        splitter.feed(QByteArrayView(bytes).first(cut), got);
        splitter.feed(QByteArrayView(bytes).sliced(cut), got);
        splitter.finish(got);
        QVERIFY2(got == rows, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        // firstLongLine must give the same value whatever the cut.
        QCOMPARE(splitter.firstLongLine(), qsizetype(firstLong));
    }
}

// 5000 lines ending in LF give 5001 rows, the last one empty; a zero-interval timer samples the
// count whenever the load yields.
void TestLoadFromFile::rowsArriveWhileLoading()
{
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += QByteArray::number(i) + '\n';
    const QString path = fixture(QStringLiteral("progressive.txt"), bytes);
    SiteListModel list;
    QList<int> seen;
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, this, [&] { seen << list.count(); });
    watcher.start();

    QVERIFY(appendSitesFromFile(list, path));
    watcher.stop();

    // The window got its turn between rows, and saw the list grow.
    QCOMPARE(list.count(), 5001);
    // Counts distinct samples strictly between empty and full; two or more prove rows were added
    // during the load, not all at the end.
    const QSet<int> partial(seen.cbegin(), seen.cend());
    int between = 0;
    for (const int count : partial)
        between += (count > 0 && count < list.count()) ? 1 : 0;
    QVERIFY2(between >= 2, qPrintable(QStringLiteral("%1 partial counts").arg(between)));
    // Samples taken in order never fall, so the list only grows while loading.
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
}

// No file there: nothing is added and nothing thrown; the caller tells the user.
void TestLoadFromFile::missingFileAddsNothing()
{
    SiteListModel list;
    list.append(QStringLiteral("kept.com"));
    const QString path = test::fixtureFolder(QStringLiteral("missing")) + u"/no-such-list.txt"_s;

    // A missing file gives false, throws nothing and leaves the rows already there.
    QVERIFY(!appendSitesFromFile(list, path));
    QCOMPARE(list.rows(), QStringList{"kept.com"});
}

TV_TEST_MAIN(TestLoadFromFile, QCoreApplication)
#include "test_loadfromfile.moc"
