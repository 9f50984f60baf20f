#pragma once
// How an address is shown to people: reports, progress and status texts end up in
// screenshots and logs, so a password written into an address is not shown with it.
#include <QString>

namespace tv {

// The address (a site row as typed, or a full URL) with the password of its user information
// replaced by "***": "http://user:secret@host/" gives "http://user:***@host/", and a row
// without a scheme ("user:secret@host") is read as starting with its host. Everything else,
// blanks included, stays as written. Never fails.
QString displayAddress(const QString& address);

} // namespace tv
