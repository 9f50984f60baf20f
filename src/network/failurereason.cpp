/*
 * Turns an HTTP status or a Qt network error code into the few words a site's status shows.
 */
#include "network/failurereason.h"

namespace tv {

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
    default:
        // Any status not listed above lands here, even one below 400: 507 gives "server error
        // (507)" and 418 gives "refused by the server (418)".
        words = status >= 500 ? "server error" : "refused by the server";
        break;
    }
    // The words are plain ASCII literals, so QLatin1String is enough; 404 becomes "not found
    // (404)".
    return QStringLiteral("%1 (%2)").arg(QLatin1String(words)).arg(status);
}

QString networkErrorReason(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("timed out");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("secure connection failed");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("not supported");
    // All five proxy failures share one reason, since the words only need to say where the trouble
    // was.
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("proxy failed");
    // Every other error code, including ones Qt may add later, gets this generic reason.
    default:
        return QStringLiteral("network error");
    }
}

} // namespace tv
