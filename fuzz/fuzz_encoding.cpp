// The encoding sniffing: a Content-Type line, then the page's bytes.
#include "fuzztarget.h"
#include "pagetext/encoding.h"

// splitHead gives the Content-Type line and the page's bytes.
TV_FUZZ_TARGET(encoding)
{
    using namespace tv;
    const auto [type, body] = fuzz::splitHead(data, size);
    const SniffedEncoding sniffed = sniffEncoding(body, type);
    fuzz::check(!sniffed.encoding.isEmpty(), "an encoding is always chosen");
    // The byte-order mark's size must fit inside the body.
    fuzz::check(sniffed.bomSize >= 0 && sniffed.bomSize <= body.size(), "mark within the bytes");

    const QByteArray utf8 = decodeToUtf8(body, type);
    fuzz::check(fuzz::isWellFormedUtf8(utf8), "decoded page is UTF-8");
    fuzz::check(isValidUtf8(utf8), "the program's own check agrees");
    // The check runs one way only: whatever the program calls valid must be well-formed, while the
    // reverse is not required.
    if (isValidUtf8(body))
        fuzz::check(fuzz::isWellFormedUtf8(body), "valid by the program's check is valid");

    const QString plain = decodePlainText(body, type);
    fuzz::check(fuzz::hasOnlyPairedSurrogates(plain), "plain text is well-formed");

    // A canonical name read as a label names itself.
    const QByteArray label = encodingForLabel(charsetParameter(type));
    // The label from the charset parameter and the name from the meta prescan must each be empty
    // or canonical, so that reading one back as a label returns it unchanged.
    const QByteArray meta = prescanMetaCharset(body);
    fuzz::check(label.isEmpty() || encodingForLabel(label) == label, "a label's name is canonical");
    fuzz::check(meta.isEmpty() || encodingForLabel(meta) == meta, "a <meta> name is canonical");
    return 0;
}
