// What a crawl reads out of what it downloads: the addresses of a sitemap file (urlset, index,
// gzip, plain list; damage and limits) and the links of an HTML page.
#include "crawl/pagelinks.h"
#include "crawl/sitemapcontent.h"
#include "network/inflater.h"
#include "pagetext/encoding.h"
#include "pagetext/renderedtext.h"
#include "support/httpserver.h"

#include <QtTest>

using tv::SitemapContent;
using Kind = SitemapContent::Kind;
// Registers Kind as a metatype so the _data tables can carry it in a column and QFETCH can read it
// back.
Q_DECLARE_METATYPE(Kind)

class TestContent : public QObject {
    Q_OBJECT
private slots:
    // Each x_data slot fills a table of rows, and QtTest then runs the slot x once per row,
    // reading each column with QFETCH.
    void sitemap_data();
    void sitemap();
    void sitemapGzipCutShort();
    void sitemapEntityExpansionIsBounded();
    void sitemapOtherSites_data();
    void sitemapOtherSites();
    void sitemapCut_data();
    void sitemapCut();
    void sitemapGzipMembers();
    void inflaterInPieces_data();
    void inflaterInPieces();
    void sitemapBounds_data();
    void sitemapBounds();
    void links_data();
    void links();
    void linksBounded();
    void linksOfHostilePage();
    void linksOfSloppyPages_data();
    void linksOfSloppyPages();
    void linksFromTheTextsTree_data();
    void linksFromTheTextsTree();
};

namespace {

// Pastes each loc value in verbatim, so callers must escape markup themselves, as "&amp;" below.
// Each entry also gets a lastmod sibling that the reader has to skip. Passing "" as xmlns gives a
// urlset with no namespace.
QByteArray urlset(const QList<QByteArray>& locs,
                  const QByteArray& xmlns = " xmlns=\"http://www.sitemaps.org/schemas/"
                                            "sitemap/0.9\"")
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset" + xmlns + ">\n";
    for (const QByteArray& loc : locs)
        xml += "  <url><loc>" + loc + "</loc><lastmod>2024-01-01</lastmod></url>\n";
    return xml + "</urlset>\n";
}

// Wraps the given body markup in a small but complete HTML document with a head and a title.
QByteArray page(const QByteArray& body)
{
    return "<!DOCTYPE html><html><head><title>t</title></head><body>" + body + "</body></html>";
}

} // namespace

// Rows for readSitemap: the limits to pass, and the kind, addresses and problem it must report. An
// empty problem means the report must hold none at all. Any other problem must only appear
// somewhere inside the reported one.
void TestContent::sitemap_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("problem"); // part of the problem; "" for none

    // Limits large enough that they only matter in the rows that lower one of them.
    const int entries = 50000;
    const qint64 bytes = 50 * 1024 * 1024;
    // The "&amp;" entity must come back as a plain "&" in the address that is read.
    const QByteArray two = urlset({"http://h/a", "http://h/b?x=1&amp;y=2"});
    const QStringList twoAddresses{"http://h/a", "http://h/b?x=1&y=2"};

    QTest::newRow("urlset") << two << entries << bytes << Kind::Pages << twoAddresses << "";
    QTest::newRow("urlset without namespace")
        << urlset({"http://h/a", "http://h/b?x=1&amp;y=2"}, "") << entries << bytes << Kind::Pages
        << twoAddresses << "";
    QTest::newRow("gzip") << tv::test::gzipCompress(two) << entries << bytes << Kind::Pages
                          << twoAddresses << "";
    // Compressing twice must still give the plain addresses, so the reader undoes gzip more than
    // once.
    QTest::newRow("gzip twice") << tv::test::gzipCompress(tv::test::gzipCompress(two)) << entries
                                << bytes << Kind::Pages << twoAddresses << "";
    QTest::newRow("index")
        << QByteArray("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                      "<sitemap><loc> http://h/s1.xml.gz </loc></sitemap>"
                      "<sitemap><loc>http://h/s2.xml</loc><lastmod>2024</lastmod></sitemap>"
                      "</sitemapindex>")
        << entries << bytes << Kind::Index << QStringList{"http://h/s1.xml.gz", "http://h/s2.xml"}
        << "";
    QTest::newRow("fragments, duplicates, other schemes, relative")
        << urlset({"http://h/a#top", "http://h/a", "ftp://h/f", "javascript:x()", "/rel",
                   "HTTP://H:80/b"})
        << entries << bytes << Kind::Pages
        << QStringList{"http://h/a", "http://h/rel", "http://h/b"} << "";
    // The image:loc inside an entry is not an address of the sitemap; only the url's own loc is
    // taken.
    QTest::newRow("image extension ignored")
        << QByteArray("<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
                      "xmlns:image=\"http://www.google.com/schemas/sitemap-image/1.1\">"
                      "<url><loc>http://h/p</loc><image:image><image:loc>http://h/i.png"
                      "</image:loc></image:image></url></urlset>")
        << entries << bytes << Kind::Pages << QStringList{"http://h/p"} << "";
    // A plain list: the leading UTF-8 byte-order mark, the CRLF ends and the blank line are
    // skipped, and the line that is no address is dropped without a problem.
    QTest::newRow("plain list") << QByteArray(
                                       "\xEF\xBB\xBFhttp://h/1\r\n\r\nnot an address\nhttp://h/2\n")
                                << entries << bytes << Kind::Pages
                                << QStringList{"http://h/1", "http://h/2"} << "";
    // An HTML page is not taken as a plain list of lines: it gives NotASitemap and no addresses.
    QTest::newRow("a web page") << page("<p>hi</p>") << entries << bytes << Kind::NotASitemap
                                << QStringList{} << "not a sitemap";
    // The second loc is never closed, so only the first entry, completed before the damage, is
    // kept alongside the problem.
    QTest::newRow("broken XML keeps what came before")
        << QByteArray("<urlset><url><loc>http://h/1</loc></url><url><loc>http://h/2</url>")
        << entries << bytes << Kind::Pages << QStringList{"http://h/1"} << "not well-formed XML";
    // With maxEntries 2, the third address stops the reading, and the first two are kept.
    QTest::newRow("entry limit") << urlset({"http://h/1", "http://h/2", "http://h/3"}) << 2 << bytes
                                 << Kind::Pages << QStringList{"http://h/1", "http://h/2"}
                                 << "more than 2 addresses";
    QTest::newRow("byte limit") << urlset({"http://h/1", "http://h/2", "http://h/3"}) << entries
                                << qint64(two.indexOf("</url>") + 6) << Kind::Pages
                                << QStringList{"http://h/a"}.replaceInStrings("a", "1")
                                << "larger than";
    // Ten bytes of a real gzip beginning followed by twenty 0xff bytes: nothing decodes, so the
    // kind is NotASitemap rather than Pages.
    QTest::newRow("damaged gzip") << tv::test::gzipCompress(two).left(10) +
                                         QByteArray(20, char(0xff))
                                  << entries << bytes << Kind::NotASitemap << QStringList{}
                                  << "compressed data is damaged";

    // Only white space gives Pages with no addresses and no problem, unlike the truly empty input
    // in the next row.
    QTest::newRow("blank") << QByteArray(" \r\n\t\n") << entries << bytes << Kind::Pages
                           << QStringList{} << "";
    QTest::newRow("empty") << QByteArray() << entries << bytes << Kind::NotASitemap << QStringList{}
                           << "empty";
}

// Only maxEntries and maxBytes are set, so every other field of SitemapLimits keeps its default.
void TestContent::sitemap()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxEntries);
    QFETCH(qint64, maxBytes);
    QFETCH(Kind, kind);
    QFETCH(QStringList, addresses);
    QFETCH(QString, problem);
    tv::SitemapLimits limits;
    limits.maxEntries = maxEntries;
    limits.maxBytes = maxBytes;
    // The sitemap's own address is the base for relative locs such as "/rel".
    const SitemapContent content = tv::readSitemap(bytes, QUrl("http://h/sitemap.xml"), limits);
    QCOMPARE(content.kind, kind);
    QCOMPARE(content.addresses, addresses);
    // Without a problem, the report must hold an empty string, not just one that happens to
    // contain "".
    if (problem.isEmpty())
        QCOMPARE(content.problem, QString());
    else
        QVERIFY2(content.problem.contains(problem), qPrintable(content.problem));
}

// Half of a compressed 2000-entry urlset: the entries inflated before the data ends must still be
// read, in order, with the kind kept as Pages.
void TestContent::sitemapGzipCutShort()
{
    QList<QByteArray> locs;
    QStringList all;
    for (int i = 0; i < 2000; ++i) {
        locs << "http://h/page" + QByteArray::number(i);
        all << QStringLiteral("http://h/page%1").arg(i);
    }
    const QByteArray gz = tv::test::gzipCompress(urlset(locs));
    const SitemapContent content =
        tv::readSitemap(gz.left(gz.size() / 2), QUrl("http://h/sitemap.xml.gz"));
    QCOMPARE(content.kind, Kind::Pages);
    QCOMPARE(content.problem, QStringLiteral("its compressed data is cut short"));
    // More than ten entries shows that the half that did arrive was really decoded, not dropped.
    QVERIFY(content.addresses.size() > 10);
    QVERIFY(content.addresses.size() < all.size());
    // The addresses read must be exactly the leading run of all 2000, with nothing skipped or
    // reordered.
    QCOMPARE(content.addresses, all.first(content.addresses.size()));
}

void TestContent::sitemapEntityExpansionIsBounded()
{
    // A billion laughs: nested entities that would expand to gigabytes.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE urlset [\n<!ENTITY e0 \"lol\">\n";
    // Each of e1..e9 holds ten references to the entity before it, so e9 would expand to 10^9
    // copies of "lol", 3,000,000,000 bytes.
    for (int i = 1; i < 10; ++i)
        xml += "<!ENTITY e" + QByteArray::number(i) + " \"" +
               QByteArray("&e" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
    xml += "]>\n<urlset><url><loc>http://h/&e9;</loc></url></urlset>\n";
    const SitemapContent content = tv::readSitemap(xml, QUrl("http://h/sitemap.xml"));
    // No address may come out of the expanded loc, and the reading must stop with a problem
    // instead of building the text.
    QVERIFY(content.addresses.isEmpty());
    QVERIFY2(!content.problem.isEmpty(), "the expansion must end the reading");
}

// Entries whose scheme, host or port differ from those of the sitemap's address are left out and
// counted in otherSites. The first one is kept as written, and none of this is a problem.
void TestContent::sitemapOtherSites_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<int>("otherSites");
    QTest::addColumn<QString>("firstOtherSite");

    // Both the intranet name and the private IP address count as other sites, and the first of
    // them is the one reported.
    QTest::newRow("another host") << urlset({"http://h/a", "http://intranet.local/admin",
                                             "http://10.0.0.1/x", "http://h/b"})
                                  << QStringList{"http://h/a", "http://h/b"} << 2
                                  << "http://intranet.local/admin";
    QTest::newRow("another port") << urlset({"http://h:8080/a", "http://h:80/b"})
                                  << QStringList{"http://h/b"} << 1 << "http://h:8080/a";
    QTest::newRow("another scheme")
        << urlset({"https://h/a", "http://h/b"}) << QStringList{"http://h/b"} << 1 << "https://h/a";
    // The host must match exactly; "h.evil" only shares its first letter and a dot.
    QTest::newRow("a host that only begins like it")
        << urlset({"http://h.evil/a", "http://h/b"}) << QStringList{"http://h/b"} << 1
        << "http://h.evil/a";
    // Index entries follow the same rule: "/own.xml" resolves to the sitemap's own site, and the
    // loopback address is counted as another site.
    QTest::newRow("an index naming sitemaps elsewhere")
        << QByteArray("<sitemapindex><sitemap><loc>http://127.0.0.1/s.xml</loc></sitemap>"
                      "<sitemap><loc>/own.xml</loc></sitemap></sitemapindex>")
        << QStringList{"http://h/own.xml"} << 1 << "http://127.0.0.1/s.xml";
    // The plain-list reading counts other sites too, two here, and reports the first.
    QTest::newRow("a plain list") << QByteArray("http://h/1\nhttp://other/2\nhttp://other/3\n")
                                  << QStringList{"http://h/1"} << 2 << "http://other/2";
}

void TestContent::sitemapOtherSites()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, addresses);
    QFETCH(int, otherSites);
    QFETCH(QString, firstOtherSite);
    const SitemapContent content = tv::readSitemap(bytes, QUrl("http://h/sitemap.xml"));
    QCOMPARE(content.addresses, addresses);
    QCOMPARE(content.otherSites, otherSites);
    QCOMPARE(content.firstOtherSite, firstOtherSite);
    QCOMPARE(content.problem, QString());
}

// Rows where only the beginning of the data can be read, either because the download stopped at
// its cap (cutAtCap) or because maxBytes ended the reading. The problem gives the number of bytes
// that were read, and an entry cut in the middle is not taken.
void TestContent::sitemapCut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("cutAtCap"); // the download stopped at its cap
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("problem");

    QByteArray xml = urlset({"http://h/1", "http://h/2", "http://h/3"});
    const qsizetype inThird = xml.indexOf("http://h/3") + 8;
    const QString larger = "it is larger than %1 bytes: only its beginning was read";
    QTest::newRow("XML cut by the download")
        << xml.left(inThird) << qint64(50 * 1024 * 1024) << true
        << QStringList{"http://h/1", "http://h/2"} << larger.arg(inThird);
    // The full document with maxBytes equal to inThird must read just like the download that was
    // cut at that offset.
    QTest::newRow("XML cut at the byte limit")
        << xml << qint64(inThird) << false << QStringList{"http://h/1", "http://h/2"}
        << larger.arg(inThird);
    // The byte limit counts decompressed bytes: inThird is an offset in the plain XML, yet the
    // same two addresses and the same count come back.
    QTest::newRow("gzip cut at the byte limit")
        << tv::test::gzipCompress(xml) << qint64(inThird) << false
        << QStringList{"http://h/1", "http://h/2"} << larger.arg(inThird);
    // The last line's end is not in: "http://h/12" would be read as another page.
    const QByteArray list = "http://h/10\nhttp://h/11\nhttp://h/12\n";
    // Dropping the last three bytes removes "12\n", so the third line is unfinished and only the
    // two lines that end in a newline count.
    QTest::newRow("plain list cut inside a line")
        << list.left(list.size() - 3) << qint64(50 * 1024 * 1024) << true
        << QStringList{"http://h/10", "http://h/11"} << larger.arg(list.size() - 3);
    // maxBytes of size - 1 drops only the final newline, and the third line, complete-looking but
    // unended, is still left out.
    QTest::newRow("plain list cut at a line's end")
        << list << qint64(list.size() - 1) << false << QStringList{"http://h/10", "http://h/11"}
        << larger.arg(list.size() - 1);
    // Twenty compressed bytes give no whole line; cutAtCap is false, so the message is the gzip
    // one, not "larger than".
    QTest::newRow("gzip plain list cut short")
        << tv::test::gzipCompress(list).left(20) << qint64(50 * 1024 * 1024) << false
        << QStringList{} << QStringLiteral("its compressed data is cut short");
}

// The fourth argument tells readSitemap that the download stopped at its cap. The kind must stay
// Pages in every row, even with no addresses.
void TestContent::sitemapCut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, cutAtCap);
    QFETCH(QStringList, addresses);
    QFETCH(QString, problem);
    tv::SitemapLimits limits;
    limits.maxBytes = maxBytes;
    const SitemapContent content =
        tv::readSitemap(bytes, QUrl("http://h/sitemap.xml"), limits, cutAtCap);
    QCOMPARE(content.kind, Kind::Pages);
    QCOMPARE(content.addresses, addresses);
    // Compared in full, so the byte count in the message must match the row's.
    QCOMPARE(content.problem, problem);
}

// The loop checks three layouts of the same XML. The first is two members split inside an entry.
// The second is three members: the first 10 bytes, then the next split bytes, then the rest. The
// third is two members followed by zero padding. Each must read back all 6000 addresses, in order.
void TestContent::sitemapGzipMembers()
{
    // Concatenated gzip files are one gzip stream; the split falls inside an entry, and the
    // members are large enough to be undone in several pieces.
    QList<QByteArray> locs;
    QStringList all;
    for (int i = 0; i < 6000; ++i) {
        // Forty filler characters per entry make the XML large enough that each member is inflated
        // in several pieces.
        locs << "http://h/member-page-" + QByteArray::number(i) + "-" + QByteArray(40, 'q');
        all << QString::fromLatin1(locs.last());
    }
    const QByteArray xml = urlset(locs);
    // The offset of "page-4321" plus 3 ends the first member after "pag", in the middle of an
    // address.
    const qsizetype split = xml.indexOf("page-4321") + 3;
    for (const QByteArray& bytes :
         {tv::test::gzipCompress(xml.left(split)) + tv::test::gzipCompress(xml.mid(split)),
          tv::test::gzipCompress(xml.left(10)) + tv::test::gzipCompress(xml.mid(10, split)) +
              tv::test::gzipCompress(xml.mid(10 + split)),
          // trailing zeros after the last member, as some tools pad, are ignored as before
          tv::test::gzipCompress(xml.left(split)) + tv::test::gzipCompress(xml.mid(split)) +
              QByteArray(7, '\0')}) {
        const SitemapContent content = tv::readSitemap(bytes, QUrl("http://h/sitemap.xml.gz"));
        QCOMPARE(content.problem, QString());
        // Comparing the sizes first gives a short message when entries are lost, before the long
        // list comparison.
        QCOMPARE(content.addresses.size(), all.size());
        QCOMPARE(content.addresses, all);
    }
}

// Each row sets how many input bytes are offered per feed call and how many output bytes one call
// may give.
void TestContent::inflaterInPieces_data()
{
    QTest::addColumn<int>("inputPiece"); // bytes of input per call
    QTest::addColumn<int>("room");       // bytes of output per call

    // One byte at a time splits the next member's header between two calls; little room stops
    // zlib in the middle of its output, where no byte it has taken may be lost.
    QTest::newRow("a byte at a time") << 1 << 1000000;
    QTest::newRow("odd pieces, little room") << 7 << 100;
    QTest::newRow("whole input, little room") << 1000000 << 333;
    // 1000000 exceeds the whole input and output here, so this row feeds everything in a single
    // call.
    QTest::newRow("whole") << 1000000 << 1000000;
}

// Three gzip members, split at text offsets 1000 and 21000, are fed to one Inflater in pieces. The
// outputs joined in order must equal the text exactly.
void TestContent::inflaterInPieces()
{
    QFETCH(int, inputPiece);
    QFETCH(int, room);
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + QByteArray::number(i * 7919) + "\n";
    const QByteArray gz = tv::test::gzipCompress(text.left(1000)) +
                          tv::test::gzipCompress(text.mid(1000, 20000)) +
                          tv::test::gzipCompress(text.mid(21000));
    tv::Inflater inflater(tv::Inflater::Format::Gzip);
    QByteArray all;
    // Each outer pass offers at most inputPiece bytes starting at offset at, and fewer at the end
    // of gz.
    for (qsizetype at = 0; at < gz.size();) {
        QByteArrayView input =
            QByteArrayView(gz).sliced(at).first(std::min<qsizetype>(inputPiece, gz.size() - at));
        // feed returns how many input bytes it took. With little room a call may take fewer than
        // offered, so the same slice is offered again until it is used up.
        while (!input.isEmpty()) {
            QByteArray out;
            const qsizetype taken = inflater.feed(input, out, room);
            // Each call must take input or give output, or this loop would never end.
            QVERIFY(taken > 0 || !out.isEmpty());
            // No call may give more than room bytes.
            QVERIFY(out.size() <= room);
            all += out;
            input = input.sliced(taken);
            at += taken;
        }
    }
    // After the last member, the inflater must report that the stream ended.
    QVERIFY(inflater.finished());
    QCOMPARE(all.size(), text.size());
    QCOMPARE(all, text);
}

// Each row starts with one complete entry, which must survive when a bound ends the reading.
void TestContent::sitemapBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("problem");

    // Each would have the XML reader hold megabytes for one token or open element.
    const QByteArray head = "<urlset><url><loc>http://h/1</loc></url>";
    // A 300 KiB comment that never closes is one token larger than the 64 KiB maxToken set in
    // sitemapBounds, and 65536 is that bound in bytes.
    QTest::newRow("an endless comment")
        << head + "<!--" + QByteArray(300 * 1024, 'x') << QStringList{"http://h/1"}
        << "it holds text or markup of more than 65536 bytes in one piece: the rest was not read";
    QTest::newRow("endless text")
        << head + "<url><loc>http://h/" + QByteArray(300 * 1024, 'a') << QStringList{"http://h/1"}
        << "it holds text or markup of more than 65536 bytes in one piece: the rest was not read";
    QTest::newRow("an endless tag")
        << head + "<url a=\"" + QByteArray(300 * 1024, ' ') << QStringList{"http://h/1"}
        << "it holds text or markup of more than 65536 bytes in one piece: the rest was not read";
    // 100000 open <u> elements pass the depth bound of 32 long before the data ends.
    QTest::newRow("endless nesting")
        << head + QByteArray("<u>").repeated(100000) << QStringList{"http://h/1"}
        << "its elements are nested more than 32 deep: the rest was not read";
    // 300 KiB of leading blanks stops the reading before the entry behind them is reached, so no
    // address is read.
    QTest::newRow("blank before anything") << QByteArray(300 * 1024, ' ') + head << QStringList{}
                                           << "it begins with more than 65536 blank bytes";
    // A 20000-character address is within the token bound but is skipped as no address. The rest
    // of the document is read and no problem is reported.
    QTest::newRow("a long address is no address")
        << head + "<url><loc>http://h/" + QByteArray(20000, 'a') + "</loc></url></urlset>"
        << QStringList{"http://h/1"} << "";
}

// maxToken is 64 * 1024 = 65536, the figure in the expected messages; the other limits keep their
// defaults.
void TestContent::sitemapBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, addresses);
    QFETCH(QString, problem);
    tv::SitemapLimits limits;
    limits.maxToken = 64 * 1024;
    const SitemapContent content = tv::readSitemap(bytes, QUrl("http://h/sitemap.xml"), limits);
    QCOMPARE(content.addresses, addresses);
    QCOMPARE(content.problem, problem);
}

// Rows for pageLinks: the addresses it must return, in order, whether the page as a whole is
// nofollow, and how many links were left out for rel=nofollow.
void TestContent::links_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("pageUrl");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("nofollowPage");
    QTest::addColumn<int>("nofollowLinks");

    const QString pageUrl = "http://h/dir/page.html";
    // Traced: "a.html" resolves under /dir/, and "#top" gives the page itself. "a.html#sec" loses
    // its fragment and repeats a.html, so it is dropped. "//other.example/x" takes the page's http
    // scheme, and the anchor with no href gives nothing.
    QTest::newRow("relative, absolute, fragment")
        << page("<a href=a.html>a</a> <a href='/b/'>b</a> <a href=#top>top</a>"
                "<a href='a.html#sec'>again</a> <a href='//other.example/x'>x</a>"
                "<a href='https://h/s'>s</a> <a>no href</a>")
        << pageUrl
        << QStringList{"http://h/dir/a.html", "http://h/b/", "http://h/dir/page.html",
                       "http://other.example/x", "https://h/s"}
        << false << 0;
    // A base applies to links that come before it, and only the first base counts, so x.html
    // resolves under /docs/ and not /no/.
    QTest::newRow("base href, even after the links")
        << QByteArray("<html><body><a href=x.html>x</a><base href='/docs/'><base href='/no/'>"
                      "</body></html>")
        << pageUrl << QStringList{"http://h/docs/x.html"} << false << 0;
    // A base that is not a web address is ignored, and links resolve against the page's own
    // address.
    QTest::newRow("a base that is no web address")
        << page("<base href='javascript:void(0)'><a href=x.html>x</a>") << pageUrl
        << QStringList{"http://h/dir/x.html"} << false << 0;
    // rel is a list of tokens matched without regard to case: links 1 and 2 are left out and
    // counted, and noopener changes nothing.
    QTest::newRow("rel=nofollow")
        << page("<a href=/1 rel=nofollow>1</a><a href=/2 rel='external NoFollow'>2</a>"
                "<a href=/3 rel=noopener>3</a>")
        << pageUrl << QStringList{"http://h/3"} << false << 2;
    // Both the name and the content of the robots meta are matched without regard to case. A
    // nofollow page gives no addresses and counts no nofollow links.
    QTest::newRow("meta robots nofollow")
        << QByteArray("<html><head><meta name=ROBOTS content='noindex, NOFOLLOW'></head>"
                      "<body><a href=/1>1</a></body></html>")
        << pageUrl << QStringList{} << true << 0;
    // The robots value "none" makes the page nofollow as well.
    QTest::newRow("meta robots none")
        << QByteArray("<head><meta name=robots content=none></head><a href=/1>1</a>") << pageUrl
        << QStringList{} << true << 0;
    // A meta named with the crawler's own name is obeyed like robots.
    QTest::newRow("meta for this crawler")
        << QByteArray("<head><meta name=tallyvane content=nofollow></head><a href=/1>1</a>")
        << pageUrl << QStringList{} << true << 0;
    // A meta addressed to a different crawler is ignored.
    QTest::newRow("meta for another crawler")
        << QByteArray("<head><meta name=otherbot content=nofollow></head><a href=/1>1</a>")
        << pageUrl << QStringList{"http://h/1"} << false << 0;
    // noindex alone does not stop links from being followed.
    QTest::newRow("meta noindex only")
        << QByteArray("<head><meta name=robots content=noindex></head><a href=/1>1</a>") << pageUrl
        << QStringList{"http://h/1"} << false << 0;
    // Links stay in the list whether they are hidden, set to display:none, or inside noscript,
    // template or svg.
    QTest::newRow("hidden elements are followed")
        << page("<div hidden><a href=/h1>1</a></div><div style='display:none'><a href=/h2>2</a>"
                "</div><noscript><a href=/h3>3</a></noscript><template><a href=/h4>4</a>"
                "</template><svg><a href=/h5><text>5</text></a></svg>")
        << pageUrl
        << QStringList{"http://h/h1", "http://h/h2", "http://h/h3", "http://h/h4", "http://h/h5"}
        << false << 0;
    // mailto, javascript, tel, file, data and ftp links, and the unparsable http address, are all
    // dropped without being counted.
    QTest::newRow("other schemes")
        << page("<a href='mailto:a@h'>m</a><a href='javascript:go()'>j</a><a href='tel:1'>t</a>"
                "<a href='file:///etc/passwd'>f</a><a href='data:text/html,x'>d</a>"
                "<a href='ftp://h/f'>f</a><a href='http://[bad'>b</a>")
        << pageUrl << QStringList{} << false << 0;
    // Blanks at both ends are trimmed, the newline and tab inside are removed, and the inner space
    // becomes %20.
    QTest::newRow("white space in addresses")
        << page("<a href='  /sp ace\n\t.html  '>s</a>") << pageUrl
        << QStringList{"http://h/sp%20ace.html"} << false << 0;
    // "../" from /a/b/c climbs to /a/, and "?q=1" keeps the path but replaces the old query.
    QTest::newRow("relative to the final address")
        << page("<a href=../up.html>u</a><a href='?q=1'>q</a>") << "http://h/a/b/c?old=1"
        << QStringList{"http://h/a/up.html", "http://h/a/b/c?q=1"} << false << 0;
    // The page declares windows-1252, so the byte 0xE9 is decoded as é and percent-encoded as its
    // UTF-8 bytes, %C3%A9.
    QTest::newRow("windows-1252 page")
        << QByteArray("<meta charset=windows-1252><a href='/caf\xE9.html'>c</a>") << pageUrl
        << QStringList{"http://h/caf%C3%A9.html"} << false << 0;
}

// The content type is passed as text/html. No row reaches a limit, so cut must stay false
// throughout.
void TestContent::links()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, pageUrl);
    QFETCH(QStringList, expected);
    QFETCH(bool, nofollowPage);
    QFETCH(int, nofollowLinks);
    const tv::PageLinks links = tv::pageLinks(html, "text/html", QUrl(pageUrl));
    QCOMPARE(links.addresses, expected);
    QCOMPARE(links.nofollowPage, nofollowPage);
    QCOMPARE(links.nofollowLinks, nofollowLinks);
    QVERIFY(!links.cut);
}

// Thirty distinct links, each followed by a repeat of /p0, with a limit of 20 passed last. Repeats
// take no place, so /p0../p19 are kept and cut is set.
void TestContent::linksBounded()
{
    QByteArray body;
    for (int i = 0; i < 30; ++i)
        body += "<a href=/p" + QByteArray::number(i) + ">x</a><a href=/p0>again</a>";
    const tv::PageLinks links =
        tv::pageLinks(page(body), "text/html", QUrl("http://h/"), "tallyvane", 20);
    QCOMPARE(links.addresses.size(), 20);
    QCOMPARE(links.addresses.last(), QStringLiteral("http://h/p19"));
    QVERIFY(links.cut);
}

void TestContent::linksOfHostilePage()
{
    // Thousands of unclosed nested elements: the parse is kept quick (the test's time bound
    // tells) and the links inside are still found.
    QByteArray body = "<a href=/first>f</a>";
    // 50000 rounds leave 100000 elements open before the last link.
    for (int i = 0; i < 50000; ++i)
        body += "<div><b>";
    body += "<a href=/deep>d</a>";
    const tv::PageLinks links = tv::pageLinks(page(body), "text/html", QUrl("http://h/"));
    // The extra parentheses keep the braced list's comma from splitting the macro's arguments.
    QCOMPARE(links.addresses, (QStringList{"http://h/first", "http://h/deep"}));
}

void TestContent::linksOfSloppyPages_data()
{
    // The column holds one item's markup; every N in it is replaced by the item's number.
    QTest::addColumn<QByteArray>("item"); // repeated 100 times, with N for the item's number

    // Browsers close an open <a> at the next one, and keep at most three equal <font> elements
    // open: neither page hides a link.
    QTest::newRow("unclosed links") << QByteArray("<p><a href=/uN>item");
    QTest::newRow("unclosed font") << QByteArray("<font size=2><a href=/uN>item</a>");
    QTest::newRow("unclosed divs") << QByteArray("<div><A HREF='/uN'>item</A>");
}

void TestContent::linksOfSloppyPages()
{
    QFETCH(QByteArray, item);
    QByteArray body;
    QStringList expected;
    for (int i = 0; i < 100; ++i) {
        // Every "N" is replaced. The upper-case HREF contains no N, so only the address changes.
        body += QByteArray(item).replace("N", QByteArray::number(i));
        expected << QStringLiteral("http://h/u%1").arg(i);
    }
    // All 100 links must come back, in page order.
    QCOMPARE(tv::pageLinks(page(body), "text/html", QUrl("http://h/")).addresses, expected);
}

// Rows for linksFromTheTextsTree. Where fromTree is true, links read from the tree that renderPage
// builds must match pageLinks on the same page. Where it is false, no links may come out of the
// render.
void TestContent::linksFromTheTextsTree_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("fromTree"); // whether the text's tree can give the links

    QTest::newRow("ordinary page")
        << page("<nav><a href=/>Home</a> <a href=next.html>Next</a></nav><main><h1>T</h1>"
                "<p>Some <b>words</b> and <a href='/x#s'>a <i>link</i></a>.</p><ul>"
                "<li><a href=/c1>c1</a><li><a href=/c2 rel=nofollow>c2</a></ul></main>")
        << true;
    QTest::newRow("base and meta robots")
        << QByteArray("<head><base href='/docs/'><meta name=robots content=noindex></head>"
                      "<a href=x.html>x</a><a href=/y>y</a>")
        << true;
    QTest::newRow("nofollow page")
        << QByteArray("<head><meta name=tallyvane content=nofollow></head><a href=/1>1</a>")
        << true;
    QTest::newRow("hidden links")
        << page("<div hidden><a href=/h1>1</a></div><template><a href=/h2>2</a></template>"
                "<noscript><a href=/h3>3</a></noscript>")
        << true;
    QTest::newRow("link around blocks")
        << page("<a href=/b><div>block</div><p>para</p></a>") << true;
    // An open link is closed by the next one, so both resolve as in the page's own parse.
    QTest::newRow("link closed by the next") << page("<a href=/1>one<a href=/2>two</a>") << true;
    QTest::newRow("link in svg")
        << page("<svg><a href=/s><text>s</text></a></svg><a href=/after>after</a>") << false;
    QTest::newRow("link split by a paragraph")
        << page("<a href=/1 rel=nofollow><p>one</a>two</p><a href=/2>x</a>") << false;
    QTest::newRow("link reopened in a new block")
        << page("<p><a href=/1>one<div>two</div>three</p>") << false;
    // Moved in front of the table, as the rewritten tag is.
    QTest::newRow("link in a table")
        << page("<table><tr><a href=/t>t</a><td><a href=/d>d</a></td></tr></table>") << true;
    QTest::newRow("link in a select")
        << page("<select><a href=/s>s</a></select><a href=/r>r</a>") << false;
    QTest::newRow("link start tag in a script")
        << page("<script>document.write('<a href=/w>')</script><a href=/r>r</a>") << false;
    QTest::newRow("link start tag in a comment and an attribute")
        << page("<!-- <a href=/c> --><p title='<a href=/t>'><a href=/r>r</a>") << false;
    QTest::newRow("marked image in the page")
        << page("<img DATA-tallyvane-LINK href=/m><a href=/r>r</a>") << false;
    QTest::newRow("control characters")
        << page("<a href='/c\x01'>one\x02two</a><a href=/r>r</a>") << false;
    QByteArray unclosed;
    for (int i = 0; i < 100; ++i)
        unclosed += "<li><a href=/u" + QByteArray::number(i) + ">item";
    // One hundred list items, each with a link that is never closed.
    QTest::newRow("100 unclosed links") << page(unclosed) << false;
    // 700 rounds of unclosed div and b elements before the second link.
    QTest::newRow("deep nesting") << page("<a href=/first>f</a>" +
                                          QByteArray("<div><b>").repeated(700) +
                                          "<a href=/deep>d</a>")
                                  << false;
}

// The links read from the tree the text is read from are those of the page's own parse, or none
// are read there.
void TestContent::linksFromTheTextsTree()
{
    // The page is decoded to UTF-8 and rendered. The callback, if renderPage calls it, reads the
    // links from the same tree and records that it ran.
    QFETCH(QByteArray, html);
    QFETCH(bool, fromTree);
    const QUrl url("http://h/dir/page.html");
    const QByteArray utf8 = tv::decodeToUtf8(html, "text/html");
    std::optional<tv::PageLinks> read;
    bool visited = false;
    const QString text = tv::renderPage(utf8, url, nullptr,
                                        [&](const GumboInternalOutput& tree, const QByteArray& b) {
                                            visited = true;
                                            read = tv::linksFromTree(tree, b, url);
                                        })
                             .text;
    // Reading links in the callback must not change the rendered text.
    QCOMPARE(text, tv::renderedText(utf8));
    // The links are present exactly in the rows marked fromTree.
    QCOMPARE(read.has_value(), fromTree);
    if (!fromTree)
        return;
    QVERIFY(visited);
    const tv::PageLinks links = tv::pageLinks(html, "text/html", url);
    // A page with no links that is not nofollow would make the comparisons below hold trivially,
    // so each true row must have one or the other.
    QVERIFY(!links.addresses.isEmpty() || links.nofollowPage);
    QCOMPARE(read->addresses, links.addresses);
    QCOMPARE(read->nofollowPage, links.nofollowPage);
    QCOMPARE(read->nofollowLinks, links.nofollowLinks);
    QCOMPARE(read->cut, links.cut);
}

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestContent)
#include "test_content.moc"
