/*
 * Holds the default rendering of HTML elements in two tables, both built once on first use. One
 * maps lower-case element names to TagInfo. The other is indexed by gumbo tag number and filled
 * from the first through gumbo's own tag names. Both lookups give the shared inline default
 * kInline for any name or number the tables don't cover, so callers always get a reference that
 * lives for the whole program.
 */
#include "pagetext/tagkinds.h"

#include <QHash>
#include <array>
#include <gumbo.h>

namespace tv {

namespace {

QHash<QByteArray, TagInfo> buildNameTable()
{
    QHash<QByteArray, TagInfo> t;
    // QHash::insert replaces an existing key, so a name given to two calls keeps the TagInfo of
    // the later one.
    auto set = [&t](std::initializer_list<const char*> names, TagInfo info) {
        for (const char* name : names)
            t.insert(QByteArray(name), info);
    };
    set({"head",     "script",   "style",   "template", "title",    "area",     "base",
         "basefont", "datalist", "link",    "meta",     "noembed",  "noframes", "param",
         "rp",       "source",   "track",   "frame",    "frameset", "bgsound",  "keygen",
         "menuitem", "nextid",   "isindex", "col",      "colgroup"},
        {Display::None});
    set({"html",   "body",    "address", "article", "aside",    "blockquote", "center",  "dd",
         "dir",    "div",     "dl",      "dt",      "fieldset", "figcaption", "figure",  "footer",
         "form",   "h1",      "h2",      "h3",      "h4",       "h5",         "h6",      "header",
         "hgroup", "hr",      "legend",  "li",      "main",     "menu",       "nav",     "ol",
         "search", "section", "summary", "ul",      "caption",  "option",     "multicol"},
        {Display::Block});
    set({"pre", "listing", "xmp", "plaintext"},
        {Display::Block, Role::Normal, WhiteSpace::Pre, true});
    set({"nobr"}, {Display::Inline, Role::Normal, WhiteSpace::NoWrap, true});
    set({"p"}, {Display::Block, Role::Paragraph});
    set({"br"}, {Display::Inline, Role::LineBreak});
    set({"img", "image", "iframe", "video", "object", "embed", "textarea", "meter", "progress",
         "applet", "spacer"},
        {Display::Inline, Role::Replaced});
    set({"input"}, {Display::Inline, Role::Input});
    set({"audio"}, {Display::Inline, Role::Audio});
    set({"dialog"}, {Display::Block, Role::Dialog});
    set({"details"}, {Display::Block, Role::Details});
    set({"select"}, {Display::InlineBlock, Role::Select});
    set({"optgroup"}, {Display::Block, Role::Optgroup});
    set({"button", "marquee"}, {Display::InlineBlock});
    set({"table"}, {Display::Block, Role::TableWrapper});
    set({"thead", "tbody", "tfoot"}, {Display::TableGroup, Role::TableWrapper});
    set({"tr"}, {Display::TableRow, Role::TableWrapper});
    set({"td", "th"}, {Display::TableCell});
    set({"slot"}, {Display::Contents});
    return t;
}

const QHash<QByteArray, TagInfo>& nameTable()
{
    static const QHash<QByteArray, TagInfo> table = buildNameTable();
    return table;
}

// A default TagInfo: inline, normal role, inherited white space. It is returned by reference, so
// it lives at namespace scope.
const TagInfo kInline{};

} // namespace

const TagInfo& tagInfo(int gumboTag)
{
    static const auto byTag = [] {
        // Value-initialized, so the slots from GUMBO_TAG_UNKNOWN up to GUMBO_TAG_LAST, which the
        // loop leaves alone, hold the same defaults as kInline.
        std::array<TagInfo, GUMBO_TAG_LAST + 1> a{};
        for (int tag = 0; tag < GUMBO_TAG_UNKNOWN; ++tag) {
            const char* name = gumbo_normalized_tagname(static_cast<GumboTag>(tag));
            a[tag] = nameTable().value(QByteArray(name), kInline);
        }
        return a;
    }();
    // Negative or too-large numbers fall back to the inline default instead of indexing past the
    // array.
    if (gumboTag < 0 || gumboTag > GUMBO_TAG_LAST)
        return kInline;
    return byTag[gumboTag];
}

const TagInfo& tagInfoByName(QByteArrayView lowerName)
{
    const auto& table = nameTable();
    // The lookup compares exact bytes, so a name not already in lower case finds nothing and gets
    // kInline.
    const auto it = table.constFind(lowerName.toByteArray());
    return it == table.constEnd() ? kInline : it.value();
}

} // namespace tv
