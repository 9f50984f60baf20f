/*
 * Reads entries out of a zip archive held wholly in memory and turns the first worksheet of an
 * .xlsx into maps of cell text, cell types and column widths. readZipEntry finds the
 * end-of-central-directory record, walks the central directory to the named entry, then jumps to
 * that entry's local header to reach its data, which it returns stored or inflated. readFirstSheet
 * reads the shared strings part first, because sheet cells of type "s" hold only an index into
 * that list. It then streams the sheet XML once and fills SheetContents.
 */
#include "xlsxreader.h"

#include <QFile>
#include <QList>
#include <QXmlStreamReader>
#include <zlib.h>

namespace tv::test {

namespace {

// Little-endian 32-bit value at byte offset `at`, the byte order zip headers use; at + 4 must lie
// within `data`, as no bound is checked here.
quint32 le32(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// Inflates raw deflate data as zip entries store it: the negative window bits tell zlib there is
// no zlib header. The output buffer is sized to the uncompressed size the directory records, and
// the whole input goes in one Z_FINISH call. Anything but a complete stream of exactly `size`
// bytes sets `error` and returns {}.
QByteArray inflateRaw(const QByteArray& compressed, qsizetype size, QString* error)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        *error = QStringLiteral("inflateInit2 failed");
        return {};
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (result != Z_STREAM_END || stream.total_out != uLong(size)) {
        *error = QStringLiteral("inflate failed: %1").arg(result);
        return {};
    }
    return out;
}

// "B12" -> (12, 2)
QPair<int, int> cellPosition(QStringView reference)
{
    // Letters are read as base 26 with A = 1 and the digits after them as the row: "AB3" gives
    // column 1*26 + 2 = 28 and row 3. Only upper-case letters give these values.
    int column = 0;
    qsizetype i = 0;
    while (i < reference.size() && reference[i].isLetter()) {
        column = column * 26 + (reference[i].unicode() - 'A' + 1);
        ++i;
    }
    return {reference.mid(i).toInt(), column};
}

// Cell text as a spreadsheet reads it: "_xHHHH_" stands for the character HHHH.
QString unescape(const QString& raw)
{
    // "_x0041_" becomes "A". An underscore not followed by x, four hex digits and an underscore is
    // copied as it stands; i += 6 plus the loop's ++i step past all seven characters.
    QString text;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'_' && i + 6 < raw.size() && raw[i + 1] == u'x' && raw[i + 6] == u'_') {
            bool ok = false;
            const ushort code = raw.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                text += QChar(code);
                i += 6;
                continue;
            }
        }
        text += raw[i];
    }
    return text;
}

QList<QString> sharedStrings(const QByteArray& xml)
{
    // One entry per si element in document order, so a list index is the number a cell of type s
    // stores. Every t inside an si, such as the runs of rich text, is appended to that entry, and
    // unescape runs once on the whole entry at its end.
    QList<QString> strings;
    QXmlStreamReader reader(xml);
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (reader.isStartElement() && reader.name() == u"t" && inItem) {
            current += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == u"si") {
            strings << unescape(current);
            inItem = false;
        }
    }
    return strings;
}

} // namespace

QByteArray readZipEntry(const QString& zipPath, const QString& entryName, QString* error)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    // The whole archive is read into memory; every offset below indexes this array.
    const QByteArray zip = file.readAll();
    // The end-of-central-directory record sits in the last 64 KiB + 22 bytes.
    qsizetype end = -1;
    // Scans backwards from the last place the 22-byte record can start, down to 65535 bytes of
    // archive comment before it; the first signature found wins.
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 65557; --at) {
        if (le32(zip, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        *error = QStringLiteral("not a zip file");
        return {};
    }
    // The entry count sits at offset 10 of that record and the start of the central directory at
    // offset 16.
    const int count = le16(zip, end + 10);
    qsizetype at = le32(zip, end + 16);
    // Each central directory header is 46 fixed bytes followed by name, extra field and comment.
    // The walk stops on a wrong signature or on a header that would run past the data.
    for (int n = 0; n < count && at + 46 <= zip.size(); ++n) {
        if (le32(zip, at) != 0x02014b50)
            break;
        const int method = le16(zip, at + 10);
        const qsizetype compressedSize = le32(zip, at + 20);
        const qsizetype size = le32(zip, at + 24);
        const int nameLength = le16(zip, at + 28);
        const int extraLength = le16(zip, at + 30);
        const int commentLength = le16(zip, at + 32);
        const qsizetype local = le32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + extraLength + commentLength;
        if (name != entryName)
            continue;
        // The data starts after the local header's 30 bytes plus its own name and extra lengths.
        // These are read from the local header because they need not match the central ones.
        const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        const QByteArray compressed = zip.mid(data, compressedSize);
        // Method 0 is stored and 8 is deflate; any other method is reported. Only the first entry
        // with the wanted name is looked at.
        if (method == 0)
            return compressed;
        if (method == 8)
            return inflateRaw(compressed, size, error);
        *error = QStringLiteral("compression method %1").arg(method);
        return {};
    }
    *error = QStringLiteral("no entry ") + entryName;
    return {};
}

SheetContents readFirstSheet(const QString& xlsxPath, QString* error)
{
    SheetContents contents;
    QString ignored;
    // A workbook without any text cell has no shared strings part.
    const QList<QString> strings =
        sharedStrings(readZipEntry(xlsxPath, QStringLiteral("xl/sharedStrings.xml"), &ignored));
    const QByteArray sheet =
        readZipEntry(xlsxPath, QStringLiteral("xl/worksheets/sheet1.xml"), error);
    // An empty sheet part, or one that could not be read (with `error` set), gives empty contents.
    if (sheet.isEmpty())
        return contents;

    QXmlStreamReader reader(sheet);
    QPair<int, int> position;
    QString type;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto attributes = reader.attributes();
        if (reader.name() == u"col") {
            const int min = attributes.value(QLatin1String("min")).toInt();
            const int max = attributes.value(QLatin1String("max")).toInt();
            // Every column from min to max gets the width: <col min="2" max="4" width="9"/> sets
            // widths[2], [3] and [4] to 9.
            for (int c = min; c <= max; ++c)
                contents.widths[c] = attributes.value(QLatin1String("width")).toDouble();
        } else if (reader.name() == u"c") {
            // `position` and `type` last from this c element to the v or t inside it. The cell is
            // stored empty first, so a cell without a value still appears in `cells`.
            position = cellPosition(attributes.value(QLatin1String("r")));
            type = attributes.value(QLatin1String("t")).toString();
            contents.types[position] = type;
            contents.cells[position] = QString();
        } else if (reader.name() == u"v") {
            const QString value = reader.readElementText();
            // For t="s" the value is an index into `strings`, and an index out of range gives
            // empty text. Other values, numbers included, are kept as written.
            contents.cells[position] = type == u"s" ? strings.value(value.toInt()) : value;
        } else if (reader.name() == u"t") {
            // Appended rather than assigned, so several t elements within one cell join up.
            contents.cells[position] += unescape(reader.readElementText()); // an inline string
        }
    }
    if (reader.hasError())
        *error = reader.errorString();
    return contents;
}

} // namespace tv::test
