#pragma once
// The address of a word server: a PostgreSQL connection URI (postgresql://user:password@host:port
// /database?param=value) or libpq's keyword form (host=h port=p dbname=d user=u password=s), as
// psql takes either, parsed by libpq itself. What a user types may hold a password, so this is
// also where passwords are kept out of messages and out of the process list.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tv {

// True for a text that names a server rather than a database file: one that starts with
// postgresql:// or postgres://, or holds an '=' (libpq's keyword form), as psql tells them apart.
bool isServerAddress(QStringView text);

// The address with every password (the user info's, a password= or sslpassword= parameter's,
// a keyword's value) written as "****"; the text unchanged when it holds none.
QString redactedAddress(const QString& address);

// The passwords an address holds, as written, percent-decoded and as libpq reads them; empty
// when it holds none.
QStringList addressSecrets(const QString& address);

// `text` with every occurrence of each secret replaced by "****".
QString withoutSecrets(QString text, const QStringList& secrets);

// Overwrites, in place, the password of every server address among the program's arguments
// (also inside "--option=postgresql://..." and "--option=host=h password=s"), so that the
// process list shows stars instead. The arguments must have been read before: afterwards they
// hold the stars too.
void hidePasswordsInArguments(int argc, char** argv);

} // namespace tv
