#include "crawl/sitemapcontent.h"

#include "crawl/siteaddress.h"
#include "network/inflater.h"
#include "platform/guard.h"

#include <QSet>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace tv {

namespace {

// What is undone and read at a time: small, so that the reading holds little beside the file.
constexpr qsizetype kPiece = 64 * 1024;
// A longer line of a plain list cannot be an address (addresses are bounded far below it).
constexpr qsizetype kMaxLine = 64 * 1024;

bool isGzip(QByteArrayView bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// The file's own bytes in pieces: gzip undone (twice, for a .gz file also sent with a gzip
// content encoding that was not undone on the way).
class Unpacker {
public:
    explicit Unpacker(const QByteArray& raw) : m_raw(raw)
    {
        if (!isGzip(raw))
            return;
        m_layers.push_back(std::make_unique<Layer>());
        m_first = produce(1);
        if (isGzip(m_first)) {
            m_layers.push_back(std::make_unique<Layer>());
            m_layers.back()->input = std::exchange(m_first, {});
        }
    }

    // The next piece; empty at the end of the file or at damage.
    QByteArray next()
    {
        if (!m_first.isEmpty())
            return std::exchange(m_first, {});
        return produce(int(m_layers.size()));
    }

    // Once next() gave nothing: why the bytes ended before the file did ("" when they did not).
    QString problem() const
    {
        if (m_damaged)
            return QStringLiteral("its compressed data is damaged");
        for (const auto& layer : m_layers)
            if (!layer->inflater.finished())
                return QStringLiteral("its compressed data is cut short");
        return {};
    }

private:
    struct Layer {
        Inflater inflater{Inflater::Format::Gzip};
        QByteArray input;
        qsizetype used = 0;
    };

    // The next piece of what `depth` layers undo (0: the bytes as they came).
    QByteArray produce(int depth)
    {
        if (depth == 0) {
            const QByteArray piece = m_raw.mid(m_rawUsed, kPiece);
            m_rawUsed += piece.size();
            return piece;
        }
        Layer& layer = *m_layers[size_t(depth - 1)];
        QByteArray out;
        while (out.size() < kPiece && !m_damaged) {
            if (layer.used == layer.input.size()) {
                layer.input = produce(depth - 1);
                layer.used = 0;
                if (layer.input.isEmpty())
                    break;
            }
            const qsizetype before = out.size();
            try {
                layer.used += layer.inflater.feed(QByteArrayView(layer.input).sliced(layer.used),
                                                  out, kPiece);
            } catch (const Failure&) {
                m_damaged = true;
            }
            if (out.size() == before && layer.used < layer.input.size())
                break; // no progress: nothing more will come
        }
        return out;
    }

    const QByteArray& m_raw;
    qsizetype m_rawUsed = 0;
    std::vector<std::unique_ptr<Layer>> m_layers; // the outer first
    QByteArray m_first;
    bool m_damaged = false;
};

class Collector {
public:
    Collector(const QUrl& base, int maxEntries, SitemapContent& content)
        : m_base(base), m_site(siteOf(base)), m_maxEntries(maxEntries), m_content(content)
    {
    }

    // False once the entry limit is passed. A relative entry is taken only from XML: in a plain
    // list it is more likely a stray line than an address.
    bool add(const QString& text, bool relativeAllowed)
    {
        const QUrl url(text.trimmed(), QUrl::TolerantMode);
        if (url.isRelative() && !relativeAllowed)
            return true;
        const QUrl resolved = m_base.resolved(url);
        const QString address = normalisedAddress(resolved);
        if (address.isEmpty() || m_seen.contains(address))
            return true;
        // A sitemap speaks for its own site only: an entry elsewhere would let any site send the
        // reader to another one, such as a server on the user's own network. Such entries are
        // counted, not kept: a file of them must not grow the set of those seen.
        if (siteOf(resolved) != m_site) {
            if (m_content.otherSites++ == 0)
                m_content.firstOtherSite = address;
            return true;
        }
        m_seen.insert(address);
        if (m_content.addresses.size() >= m_maxEntries) {
            m_content.problem =
                QStringLiteral("it names more than %1 addresses: only the first %1 were taken")
                    .arg(m_maxEntries);
            return false;
        }
        m_content.addresses << address;
        return true;
    }

private:
    QUrl m_base;
    QString m_site;
    int m_maxEntries;
    SitemapContent& m_content;
    QSet<QString> m_seen;
};

// One address per line; a line cut off by the end of what was read is not taken.
class TextListReader {
public:
    explicit TextListReader(Collector& collector) : m_collector(collector) {}

    bool feed(QByteArrayView piece)
    {
        while (!piece.isEmpty()) {
            const qsizetype end = piece.indexOf('\n');
            const QByteArrayView part = end < 0 ? piece : piece.first(end);
            if (m_line.size() + part.size() > kMaxLine)
                m_overlong = true;
            else
                m_line += part;
            if (end < 0)
                return true;
            piece = piece.sliced(end + 1);
            if (!takeLine())
                return false;
        }
        return true;
    }

    void end(bool whole)
    {
        if (whole)
            takeLine();
    }

private:
    bool takeLine()
    {
        const QByteArray trimmed = m_line.trimmed();
        const bool overlong = std::exchange(m_overlong, false);
        m_line.clear();
        if (trimmed.isEmpty() || overlong)
            return true;
        return m_collector.add(QString::fromUtf8(trimmed), false);
    }

    Collector& m_collector;
    QByteArray m_line;
    bool m_overlong = false;
};

class XmlReader {
public:
    XmlReader(Collector& collector, SitemapContent& content, const SitemapLimits& limits)
        : m_collector(collector), m_content(content), m_limits(limits)
    {
    }

    // False when the reading ends here (damage, a limit, not a sitemap).
    bool feed(QByteArrayView piece)
    {
        m_xml.addData(piece.toByteArray());
        bool tokens = false;
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::Invalid)
                break;
            tokens = true;
            if (!take(token))
                return false;
        }
        if (m_xml.error() == QXmlStreamReader::NoError)
            return false; // the document has ended
        if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            damaged();
            return false;
        }
        // The reader holds a token until it is whole: a run that never ends would grow it
        // without bound.
        m_sinceToken = tokens ? 0 : m_sinceToken + piece.size();
        if (m_sinceToken > m_limits.maxToken) {
            m_content.problem = QStringLiteral("it holds text or markup of more than %1 bytes "
                                               "in one piece: the rest was not read")
                                    .arg(m_limits.maxToken);
            return false;
        }
        return true;
    }

    void end(bool whole)
    {
        // Fed in pieces, the reader cannot tell the end of the data from a pause in it: once
        // the root element is closed, what it calls a premature end is the document's end.
        if (whole && m_xml.hasError() &&
            !(m_rootClosed && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError))
            damaged();
    }

private:
    void damaged()
    {
        if (m_content.problem.isEmpty())
            m_content.problem = QStringLiteral("it is not well-formed XML (line %1: %2)")
                                    .arg(m_xml.lineNumber())
                                    .arg(m_xml.errorString());
    }

    bool take(QXmlStreamReader::TokenType token)
    {
        if (token == QXmlStreamReader::Characters) {
            // Only the entry's own text: text inside elements within <loc> is not the address.
            if (m_inLoc && m_open.size() == m_locDepth) {
                if (m_loc.size() <= kMaxAddressLength)
                    m_loc += m_xml.text();
            }
            return true;
        }
        if (token == QXmlStreamReader::EndElement) {
            if (m_inLoc && m_open.size() == m_locDepth) {
                m_inLoc = false;
                if (m_loc.size() <= kMaxAddressLength && !m_collector.add(m_loc, true))
                    return false;
            }
            if (!m_open.isEmpty())
                m_open.removeLast();
            m_rootClosed = m_open.isEmpty();
            return true;
        }
        if (token != QXmlStreamReader::StartElement)
            return true;
        // Local names: sitemaps come with and without the protocol's namespace, and extensions
        // (<image:loc>) live in others.
        const QString name = m_xml.name().toString();
        if (m_open.isEmpty()) {
            if (name == QLatin1String("urlset")) {
                m_content.kind = SitemapContent::Kind::Pages;
            } else if (name == QLatin1String("sitemapindex")) {
                m_content.kind = SitemapContent::Kind::Index;
            } else {
                m_content.problem =
                    QStringLiteral("it is not a sitemap (its first element is <%1>)").arg(name);
                return false;
            }
        }
        if (m_open.size() >= m_limits.maxDepth) {
            m_content.problem =
                QStringLiteral("its elements are nested more than %1 deep: the rest was not read")
                    .arg(m_limits.maxDepth);
            return false;
        }
        const QLatin1String entry(m_content.kind == SitemapContent::Kind::Pages ? "url"
                                                                                : "sitemap");
        if (!m_inLoc && name == QLatin1String("loc") && m_open.size() == 2 &&
            m_open.last() == entry) {
            m_inLoc = true;
            m_loc.clear();
            m_locDepth = m_open.size() + 1;
        }
        m_open.append(name);
        return true;
    }

    Collector& m_collector;
    SitemapContent& m_content;
    const SitemapLimits& m_limits;
    QXmlStreamReader m_xml;
    QList<QString> m_open; // names of the open elements, the root first
    bool m_rootClosed = false;
    bool m_inLoc = false;
    qsizetype m_locDepth = 0;
    QString m_loc;
    qint64 m_sinceToken = 0; // bytes given since the last whole token
};

} // namespace

SitemapContent readSitemap(const QByteArray& bytes, const QUrl& address,
                           const SitemapLimits& limits, bool cutAtCap)
{
    SitemapContent content;
    Collector collector(address, limits.maxEntries, content);
    Unpacker unpacker(bytes);
    std::unique_ptr<XmlReader> xml;
    std::unique_ptr<TextListReader> text;
    QByteArray start; // the blank beginning, until the first byte says XML or a plain list
    qint64 total = 0;
    bool cut = false;
    bool reading = true;
    while (reading) {
        QByteArray piece = unpacker.next();
        if (piece.isEmpty())
            break;
        if (total + piece.size() > limits.maxBytes) {
            piece.truncate(limits.maxBytes - total);
            cut = true;
        }
        total += piece.size();
        if (!xml && !text) {
            start += piece;
            qsizetype first = start.startsWith("\xEF\xBB\xBF") ? 3 : 0;
            while (first < start.size() && QChar::isSpace(uchar(start[first])))
                ++first;
            if (first < start.size()) {
                if (start[first] == '<') {
                    xml = std::make_unique<XmlReader>(collector, content, limits);
                } else {
                    content.kind = SitemapContent::Kind::Pages;
                    text = std::make_unique<TextListReader>(collector);
                }
                piece = std::exchange(start, {});
            } else if (start.size() > limits.maxToken) {
                content.problem =
                    QStringLiteral("it begins with more than %1 blank bytes").arg(limits.maxToken);
                break;
            } else {
                piece.clear();
            }
        }
        if (!piece.isEmpty())
            reading = xml ? xml->feed(piece) : text->feed(piece);
        if (cut)
            break;
    }
    cut = cut || cutAtCap;
    const QString unpackProblem = reading && !cut ? unpacker.problem() : QString();
    const bool whole = reading && !cut && unpackProblem.isEmpty();
    if (xml)
        xml->end(whole);
    if (text)
        text->end(whole);
    if (!xml && !text && total > 0 && content.problem.isEmpty())
        content.kind = SitemapContent::Kind::Pages; // blank: a plain list of no address
    if (total == 0 && content.problem.isEmpty())
        content.problem = unpackProblem.isEmpty() ? QStringLiteral("it is empty") : unpackProblem;
    // A file cut short ends in the middle: that is the problem to tell, not the broken end.
    if (cut)
        content.problem = QStringLiteral("it is larger than %1 bytes: only its beginning was read")
                              .arg(cutAtCap ? qint64(bytes.size()) : limits.maxBytes);
    else if (!unpackProblem.isEmpty())
        content.problem = unpackProblem;
    return content;
}

} // namespace tv
