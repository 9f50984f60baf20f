/*
 * Turns addresses into text a crawl can compare: normalisedAddress() gives one spelling per page,
 * and siteOf() gives the key of the site a page is on, after checking that normalisedAddress()
 * accepts it. isUnder() and typedPathPrefix() handle the path scope a user types, and
 * robotsAddress() builds the robots.txt address for a site. Outside robotsAddress(), every
 * function that checks the scheme accepts only http or https with a host.
 */
#include "crawl/siteaddress.h"

#include "network/address.h"

namespace tv {

namespace {

int defaultPort(const QString& scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

bool isWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// RFC 3986's remove_dot_segments. QUrl's NormalizePathSegments (Qt 6.4) turns "/a/./b/../c"
// into "/a//c".
QString withoutDotSegments(const QString& path)
{
    QStringList out;
    const QStringList segments = path.split(u'/');
    // Starts at 1 because a path that starts with "/" splits into an empty first segment.
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const QString& segment = segments[i];
        const bool last = i == segments.size() - 1;
        // "/a/./b/../c" splits into "", "a", ".", "b", "..", "c" and comes out as "/a/c"; a final
        // "." or ".." leaves an empty segment, so "/a/." gives "/a/".
        if (segment == QLatin1String(".")) {
            if (last)
                out << QString();
        } else if (segment == QLatin1String("..")) {
            // ".." at the root removes nothing, so "/../a" gives "/a".
            if (!out.isEmpty())
                out.removeLast();
            if (last)
                out << QString();
        } else {
            out << segment;
        }
    }
    return u'/' + out.join(u'/');
}

} // namespace

QUrl crawlStartUrl(const QString& typed)
{
    const QUrl url(completeAddress(typed));
    if (!url.isValid() || url.host().isEmpty() || !isWebScheme(url.scheme().toLower()))
        return {};
    return url;
}

QString normalisedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (!isWebScheme(scheme))
        return {};
    QUrl u = url.adjusted(QUrl::RemoveFragment);
    u.setScheme(scheme);
    const QString path = u.path(QUrl::FullyEncoded);
    // Only a path holding "/." is rebuilt; others keep QUrl's own form.
    if (path.contains(QLatin1String("/.")))
        u.setPath(withoutDotSegments(path), QUrl::TolerantMode);
    if (u.port() == defaultPort(scheme))
        u.setPort(-1);
    if (u.path().isEmpty())
        u.setPath(QStringLiteral("/"));
    const QString text = u.toString(QUrl::FullyEncoded);
    // The bound applies to the fully encoded text; anything longer gives "".
    return text.size() > kMaxAddressLength ? QString() : text;
}

QString siteOf(const QUrl& url)
{
    if (normalisedAddress(url).isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower() + u':' +
           QString::number(url.port(defaultPort(scheme)));
}

bool isUnder(const QString& path, const QString& prefix)
{
    if (prefix.isEmpty() || prefix == QLatin1String("/"))
        return true;
    // A prefix ending in "/" needs the path to start with it, so "/docs/" does not cover "/docs".
    if (prefix.endsWith(u'/'))
        return path.startsWith(prefix);
    return path == prefix || path.startsWith(prefix + u'/');
}

QString typedPathPrefix(const QString& typed)
{
    QString path = typed.trimmed();
    // Only text with "://" is parsed, in strict mode; an invalid address or one without a host
    // gives "".
    if (path.contains(QLatin1String("://"))) {
        const QUrl url(path, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return QString();
        path = url.path(QUrl::FullyEncoded);
    }
    if (path.isEmpty())
        return QString();
    // "docs/" becomes "/docs/".
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    return path;
}

QUrl robotsAddress(const QUrl& url)
{
    // A new QUrl carries over only scheme, host and port, so query, fragment and user info of
    // `url` are left behind; an unset port stays unset.
    QUrl robots;
    robots.setScheme(url.scheme().toLower());
    robots.setHost(url.host());
    robots.setPort(url.port());
    robots.setPath(QStringLiteral("/robots.txt"));
    return robots;
}

} // namespace tv
