#pragma once
#include <QDateTime>
#include <QString>

namespace tavrin {

class Database;

// The moment of an event as the log stores it: "dd/mm/yy" and the regional long time.
QString logMoment(const QDateTime &when);

// Writes one row of the activity log and commits it at once. The event text is cut to
// 40 characters and the user to 15. Never pass a password or any other secret.
void writeLog(Database &db, const QString &historico, const QString &usuario,
              const QDateTime &when = QDateTime::currentDateTime());

} // namespace tavrin
