/*
 * Turns a PageTrouble into the texts people see: reason() gives the few words of a status column,
 * with HTTP statuses worded by statusReason, and report() gives the report's sentence, naming the
 * address through displayAddress. troubleKind sorts Qt network-layer errors into trouble kinds,
 * folding every proxy error into one kind and anything unlisted into NetworkError.
 */
#include "network/pagetrouble.h"

#include "network/addressdisplay.h"

namespace tv {

namespace {

QString statusReason(int status)
{
    const char* words = nullptr;
    switch (status) {
    case 400:
        words = "bad request";
        break;
    case 401:
        words = "login needed";
        break;
    case 403:
        words = "forbidden";
        break;
    case 404:
        words = "not found";
        break;
    case 410:
        words = "gone";
        break;
    case 429:
        words = "too many requests";
        break;
    case 500:
        words = "server error";
        break;
    case 502:
        words = "bad gateway";
        break;
    case 503:
        words = "unavailable";
        break;
    case 504:
        words = "gateway timed out";
        break;
    // Unlisted statuses go by range: 599 gives "server error (599)", while 418 gives "refused by
    // the server (418)".
    default:
        words = status >= 500 ? "server error" : "refused by the server";
        break;
    }
    // The words, then the number in parentheses: 404 gives "not found (404)".
    return QStringLiteral("%1 (%2)").arg(QLatin1String(words)).arg(status);
}

} // namespace

// Status words are built for each status, so HttpStatus returns early; every other kind gives
// fixed words, and None keeps the empty default.
QString PageTrouble::reason() const
{
    const char* words = "";
    switch (kind) {
    case Kind::None:
        break;
    case Kind::NoAddress:
        words = "no address";
        break;
    case Kind::NotWebAddress:
        words = "not a web address";
        break;
    case Kind::NotSupported:
        words = "not supported";
        break;
    case Kind::HttpStatus:
        return statusReason(httpStatus);
    case Kind::NotAWebPage:
        words = "not a web page";
        break;
    case Kind::TimedOut:
        words = "timed out";
        break;
    case Kind::Refused:
        words = "refused";
        break;
    case Kind::HostNotFound:
        words = "host not found";
        break;
    case Kind::ConnectionClosed:
        words = "connection closed";
        break;
    case Kind::SecureConnectionFailed:
        words = "secure connection failed";
        break;
    case Kind::ProxyFailed:
        words = "proxy failed";
        break;
    case Kind::NetworkError:
        words = "network error";
        break;
    case Kind::TooManyRedirects:
        words = "too many redirects";
        break;
    case Kind::RedirectedAway:
        words = "redirected away from the web";
        break;
    case Kind::UnreadableCompression:
        words = "unreadable compression";
        break;
    case Kind::DamagedCompression:
        words = "damaged compression";
        break;
    case Kind::TooLarge:
        words = "too large";
        break;
    case Kind::BadFileAddress:
        words = "bad address";
        break;
    case Kind::FileNotFound:
        words = "not found";
        break;
    case Kind::NotAFile:
        words = "not a file";
        break;
    case Kind::UnreadableFile:
        words = "unreadable file";
        break;
    case Kind::UnreadableFileText:
    // A local file's text and a downloaded page's text failing share these words; only report()
    // tells them apart, saying "Could not read" for UnreadablePage alone.
    case Kind::UnreadablePage:
        words = "unreadable page";
        break;
    case Kind::NotTried:
        // Nothing was tried that a few words could name; the report says what went wrong.
        words = "error";
        break;
    }
    return QLatin1String(words);
}

QString PageTrouble::report() const
{
    // None gives "" and NotTried hands back `detail` whole; any other kind puts the shown address
    // first, so TimedOut with an empty address and detail "no answer" gives "Could not load the
    // page: no answer".
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::NotTried:
        return detail;
    case Kind::UnreadablePage:
        // The page came; making its text is what failed.
        return QStringLiteral("Could not read %1: %2").arg(displayAddress(address), detail);
    default:
        return QStringLiteral("Could not load %1: %2")
            .arg(address.isEmpty() ? QStringLiteral("the page") : displayAddress(address), detail);
    }
}

// Only the errors listed here get kinds of their own; the five proxy errors share ProxyFailed, and
// every other error, ContentNotFoundError among them, becomes NetworkError.
PageTrouble::Kind troubleKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return PageTrouble::Kind::None;
    case QNetworkReply::ConnectionRefusedError:
        return PageTrouble::Kind::Refused;
    case QNetworkReply::HostNotFoundError:
        return PageTrouble::Kind::HostNotFound;
    case QNetworkReply::RemoteHostClosedError:
        return PageTrouble::Kind::ConnectionClosed;
    case QNetworkReply::TimeoutError:
        return PageTrouble::Kind::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return PageTrouble::Kind::SecureConnectionFailed;
    case QNetworkReply::ProtocolUnknownError:
        return PageTrouble::Kind::NotSupported;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return PageTrouble::Kind::ProxyFailed;
    default:
        return PageTrouble::Kind::NetworkError;
    }
}

} // namespace tv
