#include "network/inflater.h"

#include "platform/guard.h"

#include <zlib.h>

#include <algorithm>

namespace tv {

namespace {
constexpr unsigned char kGzipMagic0 = 0x1f;
constexpr unsigned char kGzipMagic1 = 0x8b;
constexpr qsizetype kStep = 64 * 1024;
} // namespace

struct Inflater::State {
    z_stream stream{};
    bool open = false;
};

Inflater::Inflater(Format format) : m_state(std::make_unique<State>()), m_format(format) {}

Inflater::~Inflater()
{
    if (m_state->open)
        inflateEnd(&m_state->stream);
}

bool Inflater::nextMember(QByteArrayView rest, qsizetype& used)
{
    // A gzip stream may hold several members one after the other (concatenated .gz files);
    // anything else after the end is padding or junk, and ignored as before.
    if (m_format != Format::Gzip || m_trailing) {
        m_trailing = true;
        used += rest.size();
        return false;
    }
    z_stream& zs = m_state->stream;
    if (m_heldMagic) {
        m_heldMagic = false;
        if (static_cast<unsigned char>(rest[0]) != kGzipMagic1) {
            m_trailing = true;
            used += rest.size();
            return false;
        }
        inflateReset(&zs);
        Bytef first = kGzipMagic0;
        Bytef none = 0; // zlib wants somewhere to write, though half a header gives nothing
        zs.next_in = &first;
        zs.avail_in = 1;
        zs.next_out = &none;
        zs.avail_out = 1;
        if (inflate(&zs, Z_NO_FLUSH) != Z_OK || zs.avail_in != 0)
            throw Failure(QStringLiteral("The compressed data of the page is damaged"));
        m_finished = false;
        return true;
    }
    if (static_cast<unsigned char>(rest[0]) != kGzipMagic0) {
        m_trailing = true;
        used += rest.size();
        return false;
    }
    if (rest.size() == 1) {
        m_heldMagic = true;
        used += 1;
        return false;
    }
    if (static_cast<unsigned char>(rest[1]) != kGzipMagic1) {
        m_trailing = true;
        used += rest.size();
        return false;
    }
    inflateReset(&zs);
    m_finished = false;
    return true;
}

qsizetype Inflater::feed(QByteArrayView input, QByteArray& out, qsizetype limit)
{
    z_stream& zs = m_state->stream;
    if (!m_state->open) {
        if (input.isEmpty())
            return 0;
        // "deflate" should be zlib-wrapped, but some servers send bare deflate data: the
        // first byte tells them apart (a zlib header's low nibble is 8).
        int bits = 15 + 32; // gzip or zlib, detected
        if (m_format == Format::Deflate && (static_cast<unsigned char>(input[0]) & 0x0F) != 0x08)
            bits = -15;
        if (inflateInit2(&zs, bits) != Z_OK)
            throw Failure(QStringLiteral("The decompressor could not be started"));
        m_state->open = true;
    }
    qsizetype used = 0;
    while (used < input.size() && out.size() < limit) {
        if (m_finished && !nextMember(input.sliced(used), used))
            break;
        const QByteArrayView rest = input.sliced(used);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data()));
        zs.avail_in = uInt(std::min<qsizetype>(rest.size(), kStep));
        const uInt offered = zs.avail_in;
        // zlib writes straight into `out`, never more than fits below the limit, so that no
        // byte it has taken is lost when `out` fills.
        const qsizetype before = out.size();
        const qsizetype room = std::min(limit - before, kStep);
        if (before + room > out.capacity())
            out.reserve(std::min(limit, std::max(before + room, out.capacity() * 2)));
        out.resize(before + room);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        zs.avail_out = uInt(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const qsizetype produced = room - qsizetype(zs.avail_out);
        const qsizetype taken = qsizetype(offered - zs.avail_in);
        out.resize(before + produced);
        used += taken;
        if (rc == Z_STREAM_END) {
            m_finished = true;
            continue;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw Failure(QStringLiteral("The compressed data of the page is damaged"));
        if (produced == 0 && taken == 0)
            break;
    }
    return used;
}

} // namespace tv
