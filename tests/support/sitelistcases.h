#pragma once
// Data tables shared by the tests of the site list's operations and of the window's commands
// around them, so that both run the same cases.
#include "sites/sitelinesplitter.h"

#include <QStringList>
#include <QTest>

namespace tv::test {

// Rows "keep-N" and "drop-N" by a pattern, so long and scattered removals have a known result.
inline QStringList patternRows(int count, int dropEvery, QStringList* kept)
{
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        const bool drop = i % dropEvery == 0;
        rows << (drop ? QStringLiteral("drop-%1") : QStringLiteral("keep-%1")).arg(i);
        if (!drop)
            kept->append(rows.last());
    }
    return rows;
}

// The filters' cases: rows, the text typed, which filter, and the rows that remain.
inline void addFilterRows()
{
    using namespace Qt::Literals::StringLiterals;
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("containing");
    QTest::addColumn<QStringList>("remaining");

    const QStringList mixed{"www.example.com", "other.org", "EXAMPLE.NET"};
    QTest::newRow("capitals in the text remove lower-case rows")
        << mixed << "EXAMPLE" << true << QStringList{"other.org"};
    QTest::newRow("lower-case text removes rows in capitals")
        << mixed << "example.net" << true << QStringList{"www.example.com", "other.org"};
    QTest::newRow("not containing, text in capitals")
        << mixed << "Example" << false << QStringList{"www.example.com", "EXAMPLE.NET"};
    QTest::newRow("containing, no match: unchanged") << mixed << "zzz" << true << mixed;
    QTest::newRow("not containing, no match: emptied") << mixed << "zzz" << false << QStringList{};
    QTest::newRow("containing keeps empty rows")
        << QStringList{"", "a.com", ""} << "a" << true << QStringList{"", ""};
    QTest::newRow("not containing removes empty rows")
        << QStringList{"", "a.com", ""} << "a" << false << QStringList{"a.com"};
    QTest::newRow("removing rows 2 and 4 of five keeps 1, 3, 5")
        << QStringList{"r1", "x2", "r3", "x4", "r5"} << "x" << true
        << QStringList{"r1", "r3", "r5"};
    QTest::newRow("a leading blank matches only where the blank is")
        << QStringList{" a.com", "a.com", "b a.com"} << " a" << true << QStringList{"a.com"};
    QTest::newRow("duplicates go together")
        << QStringList{"a.com", "b.com", "a.com"} << "a.c" << true << QStringList{"b.com"};
    QTest::newRow("letters beyond ASCII")
        << QStringList{u"ÄPFEL.de"_s, "birne.de"} << u"äpfel"_s << true << QStringList{"birne.de"};
    QTest::newRow("the whole row matches")
        << QStringList{"a.com", "a.co"} << "A.COM" << false << QStringList{"a.com"};
    {
        QStringList kept;
        const QStringList rows = patternRows(400, 2, &kept);
        QTest::newRow("every other row of 400") << rows << "DROP" << true << kept;
    }
    {
        QStringList kept;
        const QStringList rows = patternRows(400, 3, &kept);
        QTest::newRow("every third row of 400, not containing") << rows << "keep" << false << kept;
    }
}

// Lists with lines too long for an address: the bytes, the rows they give, and the first long
// line (0: none).
inline void addLongLineRows()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("firstLong"); // 0: none

    const qsizetype max = SiteLineSplitter::kMaxLineBytes;
    const QByteArray longest(max, 'x');
    const QByteArray tooLong(max + 1, 'y');
    const QByteArray huge(3 * 1024 * 1024, 'z');
    QTest::newRow("as long as allowed")
        << "a.com\r\n" + longest + "\r\nb.com"
        << QStringList{"a.com", QString::fromLatin1(longest), "b.com"} << 0;
    QTest::newRow("one byte too long")
        << "a.com\r\n" + tooLong + "\r\nb.com" << QStringList{"a.com", "b.com"} << 2;
    QTest::newRow("megabytes in one line, line feeds")
        << "a.com\n" + huge + "\nb.com\n" + tooLong + "\nc.com"
        << QStringList{"a.com", "b.com", "c.com"} << 2;
    QTest::newRow("last line, no line end") << "a.com\r\n" + huge << QStringList{"a.com"} << 2;
    QTest::newRow("first line") << tooLong + "\r\r\nb.com" << QStringList{"", "b.com"} << 1;
}

} // namespace tv::test
