/*
 * Checks whether Qt's SQLite driver can be created, and supplies the window's explanation and
 * download link for when it cannot. The probe registers a throwaway connection, notes whether it
 * is valid and has a driver, then removes it. A failed probe carries number 3706 and a
 * description, and providerMissing recognises either one.
 */
#include "provider.h"

#include "platform/errorreport.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUuid>

namespace tv {

ProviderProbe probeSqliteProvider()
{
    ProviderProbe probe;
    // A fresh unique name keeps the probe from replacing or removing any connection the program
    // already holds.
    const QString name = QStringLiteral("tv-probe-") + QUuid::createUuid().toString();
    {
        // The handle lives in this inner scope so it is destroyed before removeDatabase runs,
        // since Qt warns when a connection is removed while a handle still uses it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        probe.available = db.isValid() && db.driver() != nullptr;
    }
    QSqlDatabase::removeDatabase(name);
    if (!probe.available) {
        probe.number = 3706;
        probe.description =
            QStringLiteral("Provider cannot be found. It may not be properly installed.");
    }
    return probe;
}

QString providerMissingMessage()
{
    // Paragraphs are separated by a blank line with Windows line ends.
    const QString gap = QStringLiteral("\r\n\r\n");
    return QStringLiteral("Error #3706: Provider cannot be found. It may not be properly "
                          "installed.") +
           gap + QStringLiteral("You are getting this error because:") + gap +
           QStringLiteral("1. Microsoft Access is not installed on your computer.") + gap +
           QStringLiteral("2. A set of Microsoft components to transfer data is not installed "
                          "on your computer.") +
           gap +
           QStringLiteral("You need to download and install Microsoft Access Database Engine "
                          "2010 or 2016 to solve this problem.") +
           gap +
           QStringLiteral("Would you like me to open the Microsoft site now so you can do "
                          "this?") +
           gap +
           QStringLiteral("(If you have any further questions please email a screenshot of "
                          "this error message to ") +
           supportAddress() + u')';
}

QString downloadPageUrl(int index)
{
    // Index 0 picks the first page; any other index picks the second.
    return QStringLiteral("https://www.quenrith.com/en-us/download/details.aspx?id=") +
           (index == 0 ? QStringLiteral("13255") : QStringLiteral("54920"));
}

bool providerMissing(const ProviderProbe& found)
{
    // The description is matched without regard to case, so either the number or the wording is
    // enough.
    return found.number == 3706 ||
           found.description.contains(QStringLiteral("provider cannot be found"),
                                      Qt::CaseInsensitive);
}

} // namespace tv
