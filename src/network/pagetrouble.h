#pragma once
// Why a page, or anything else a run or a crawl downloads, gave nothing to use: what kind of
// trouble it was (for the code that decides what to do about it) and the detail the report
// tells. The texts people see are made from it here, in one place: the few words of a status
// column ("not found (404)", "timed out") and the report's sentence ("Could not load ADDRESS:
// DETAIL").
#include <QNetworkReply>
#include <QString>

namespace tv {

struct PageTrouble {
    enum class Kind : quint8 {
        None,                   // no trouble: the page or resource came
        NoAddress,              // the address is empty
        NotWebAddress,          // neither http nor https, or no host
        NotSupported,           // a scheme that is not read (ftp, mailto), a file on another host
        HttpStatus,             // the server answered 400 or more (`httpStatus`)
        NotAWebPage,            // a type that is neither a page nor text (an image)
        TimedOut,               // in all, waiting for a connection, or waiting for data
        Refused,                // the server refused the connection
        HostNotFound,           // the host name is not known
        ConnectionClosed,       // the server closed the connection before the end
        SecureConnectionFailed, // the TLS handshake failed
        ProxyFailed,            // the proxy refused, closed, or was not found
        NetworkError,           // any other failure of the network layer
        TooManyRedirects,       // more redirects than the download follows
        RedirectedAway,         // a redirect to an address that is no web address
        UnreadableCompression,  // a Content-Encoding this program cannot undo
        DamagedCompression,     // compressed data that does not decompress
        TooLarge,               // past a cap where a part is no use (a style sheet)
        BadFileAddress,         // a local file's address that cannot be read as one
        FileNotFound,           // no such local file
        NotAFile,               // a folder, a device or a pipe
        UnreadableFile,         // a local file that cannot be opened or read to its end
        UnreadableFileText,     // a local file whose text could not be made
        UnreadablePage,         // a downloaded page whose text could not be made
        NotTried, // the page was not asked for (a caller broke a rule): `detail` is the report
    };

    Kind kind = Kind::None;
    int httpStatus = 0; // with HttpStatus: the status answered
    QString address;    // what was asked for, as the report names it ("" names "the page")
    QString detail;     // what the report says after the address ("the server answered 404")

    PageTrouble() = default;
    PageTrouble(Kind what, QString asked, QString told, int status = 0)
        : kind(what), httpStatus(status), address(std::move(asked)), detail(std::move(told))
    {
    }

    bool isNone() const { return kind == Kind::None; }

    // The trouble in a few words for a status column: "not found (404)", "timed out",
    // "refused"; "" when there is none.
    QString reason() const;
    // The report's sentence: "Could not load http://example.org/: the server answered 404 Not
    // Found" (the address shown without its password); "" when there is none.
    QString report() const;
};

// The kind of a failure of the network layer.
PageTrouble::Kind troubleKind(QNetworkReply::NetworkError error);

} // namespace tv
