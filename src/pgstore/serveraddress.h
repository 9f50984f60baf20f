#pragma once
// The address of a word server: a PostgreSQL connection URI (postgresql://user:password@host:port
// /database?param=value), parsed by libpq itself. What a user types may hold a password, so this
// is also where passwords are kept out of messages and out of the process list.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tv {

// True for a text that names a server (starts with postgresql:// or postgres://) rather than a
// database file.
bool isServerAddress(QStringView text);

// The address with every password (the user info's and a password= parameter's) written as
// "****"; the text unchanged when it holds none.
QString redactedAddress(const QString& address);

// The passwords an address holds, as written and percent-decoded; empty when it holds none.
QStringList addressSecrets(const QString& address);

// `text` with every occurrence of each secret replaced by "****".
QString withoutSecrets(QString text, const QStringList& secrets);

// Overwrites, in place, the password of every server address among the program's arguments
// (also inside "--option=postgresql://..."), so that the process list shows stars instead. The
// arguments must have been read before: afterwards they hold the stars too.
void hidePasswordsInArguments(int argc, char** argv);

} // namespace tv
