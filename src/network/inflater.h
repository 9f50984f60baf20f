#pragma once
// Undoing the gzip or deflate content encoding of a response as it arrives.
#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace tv {

class Inflater {
public:
    enum class Format { Gzip, Deflate };
    explicit Inflater(Format format);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Appends what `input` decompresses to, but stops once `out` holds `limit` bytes (nor does
    // its allocation grow past that). Gives how many bytes of `input` were taken: the rest is
    // to be fed again once `out` has room. Throws tv::Failure when the data is not valid.
    qsizetype feed(QByteArrayView input, QByteArray& out, qsizetype limit);
    // True once the compressed stream has ended (for gzip: its last member so far).
    bool finished() const { return m_finished; }

private:
    // At the end of a gzip member: true when another member begins in `rest`.
    bool nextMember(QByteArrayView rest, qsizetype& used);

    struct State;
    std::unique_ptr<State> m_state;
    Format m_format;
    bool m_finished = false;
    bool m_trailing = false;  // what follows the stream is not compressed data: ignored
    bool m_heldMagic = false; // the first byte of a gzip header, at the end of the last input
};

} // namespace tv
