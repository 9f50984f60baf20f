#pragma once
// What one sitemap file holds: page addresses (a urlset, or a plain list of addresses) or the
// addresses of further sitemaps (a sitemap index). Gzip-compressed files are undone first.
#include <QByteArray>
#include <QStringList>
#include <QUrl>

namespace tv {

struct SitemapLimits {
    qint64 maxBytes = 50 * 1024 * 1024; // uncompressed, as the sitemap protocol allows
    int maxEntries = 50000;             // per file, as the protocol allows
    // The longest run of text or markup between two XML tokens, and the deepest nesting: an
    // XML reader holds the whole of one token (twice over, as UTF-16) and every open element.
    qint64 maxToken = 1024 * 1024;
    int maxDepth = 32;
};

struct SitemapContent {
    enum class Kind { Pages, Index, NotASitemap };
    Kind kind = Kind::NotASitemap;
    // Absolute http and https addresses on the file's own site (scheme, host and port), in the
    // file's order, fragments dropped, each once.
    QStringList addresses;
    // Why the file was not read to its end ("" when it was): bad XML, cut at a limit, ...
    // What was read before stays in `addresses`.
    QString problem;
    // Entries naming another site, left out (the protocol allows only the file's own; each
    // time it is named), and the first of them.
    int otherSites = 0;
    QString firstOtherSite;
};

// Reads a sitemap fetched from `address` (relative entries are resolved against it, and only
// entries on its site are kept). XML goes through QXmlStreamReader; a file that does not begin
// with "<" is read as one address per line. The file is undone and read in small pieces, so that
// a compressed file never becomes one large buffer. `cutAtCap`: the download stopped at its size
// cap, so the file goes on past `bytes`. Never throws: damage ends the reading, and `problem`
// says why.
SitemapContent readSitemap(const QByteArray& bytes, const QUrl& address,
                           const SitemapLimits& limits = {}, bool cutAtCap = false);

} // namespace tv
