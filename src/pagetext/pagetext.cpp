/*
 * Sorts a page by its Content-Type, decodes it into UTF-8 HTML or a string, and turns that into
 * the counted text. decodePage must come before readPage, which renders HTML and passes plain text
 * through unchanged. pageText chains the two without a page address or sheets, so HTML is rendered
 * without its linked styles.
 */
#include "pagetext/pagetext.h"

#include "pagetext/encoding.h"
#include "platform/guard.h"
#include "style/sheetlinks.h"

namespace tv {

// Only the media type before ';' counts, trimmed and lowercased: "Text/HTML; charset=utf-8" gives
// "text/html", thus Html. An empty or missing type is taken as HTML.
PageKind pageKind(QByteArrayView contentType)
{
    QByteArrayView essence = contentType;
    if (const qsizetype semicolon = essence.indexOf(';'); semicolon >= 0)
        essence = essence.first(semicolon);
    const QByteArray type = essence.toByteArray().trimmed().toLower();
    if (type.isEmpty() || type == "text/html" || type == "application/xhtml+xml")
        return PageKind::Html;
    if (type == "text/plain")
        return PageKind::PlainText;
    return PageKind::Other;
}

DecodedPage decodePage(const QByteArray& body, QByteArrayView contentType, const QUrl& pageUrl,
                       bool findSheets)
{
    DecodedPage page;
    page.kind = pageKind(contentType);
    switch (page.kind) {
    case PageKind::Html:
        // Uses the const QByteArray& overload, so a body that is already UTF-8 is shared rather
        // than copied.
        page.utf8Html = decodeToUtf8(body, contentType, &page.encoding);
        if (findSheets)
            page.sheetLinks = css::findSheetLinks(page.utf8Html, pageUrl);
        return page;
    case PageKind::PlainText:
        page.plainText = decodePlainText(body, contentType, &page.encoding);
        return page;
    case PageKind::Other:
        break;
    }
    // Reached only for PageKind::Other; the message shows the whole trimmed Content-Type,
    // parameters included.
    throw Failure(QStringLiteral("The page is of type \"%1\", not a web page or text")
                      .arg(QString::fromLatin1(contentType.toByteArray().trimmed())));
}

RenderedPage readPage(const DecodedPage& page, const QUrl& pageUrl, const css::LinkedSheets* sheets,
                      const TreeVisitor& visit)
{
    // Plain text needs no rendering; its text comes back with the second member left empty.
    if (page.kind == PageKind::PlainText)
        return RenderedPage{page.plainText, {}};
    return renderPage(page.utf8Html, pageUrl, sheets, visit);
}

QString pageText(const QByteArray& body, QByteArrayView contentType, QByteArray* encoding)
{
    const DecodedPage page = decodePage(body, contentType);
    if (encoding)
        *encoding = page.encoding;
    return readPage(page).text;
}

} // namespace tv
