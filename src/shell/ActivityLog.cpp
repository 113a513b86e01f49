/*
 * Formats event times and stores log rows, each in its own database unit.
 */
#include "shell/ActivityLog.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/Regional.h"

namespace tavrin {

QString logMoment(const QDateTime &when)
{
    return formatDate(when.date()) + u' ' + when.time().toString(Regional::current().longTimeFormat);
}

void writeLog(Database &db, const QString &historico, const QString &usuario, const QDateTime &when)
{
    db.unit([&](Tx &tx) {
        QVariantMap row;
        row.insert(QStringLiteral("ID"), tx.nextId(QStringLiteral("LOGS")));
        // An 8-character date, a space and an 8-character time make 17 characters and fit; a
        // longer regional time format loses its tail.
        row.insert(QStringLiteral("DATA"), logMoment(when).left(18));
        row.insert(QStringLiteral("HISTORICO"), historico.left(40));
        row.insert(QStringLiteral("USUARIO"), usuario.left(15));
        tx.insert(QStringLiteral("LOGS"), row);
    });
}

} // namespace tavrin
