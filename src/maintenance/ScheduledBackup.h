#pragma once
// The backup the program offers by itself: every `Backup/Dias` days (Tavrin.ini, default 1),
// at the end of the day's first session once that period has passed since the newest copy,
// keeping the newest `Backup/Manter` copies (default 10) of the installation's backups folder.
#include <QDate>
#include <QString>
#include <QStringList>

namespace tavrin {

class Settings;

struct BackupSchedule {
    int dias = 1;    // 0: never offered
    int manter = 10; // at least 1
};
BackupSchedule readBackupSchedule(const Settings &settings);

// The installation's backups folder.
QString installationBackupFolder(const Settings &settings);

// The dated copies of the database (named as datedBackupFile names them) in `folder`,
// newest first.
QStringList datedBackups(const QString &folder, const QString &databaseFile);

// True when the offer is due today: not made yet today, and no copy with its side file is
// younger than the period.
bool scheduledBackupDue(const Settings &settings, const QString &databaseFile, const QDate &today);
// Notes that the offer was made today (whatever the answer), so the day's later sessions end
// without it.
void markBackupOffered(Settings &settings, const QDate &today);

// Deletes the dated copies beyond the newest `keep`, each with its side file. Call only once
// the newest copy is verified. Returns the copies deleted.
QStringList pruneBackups(const QString &folder, const QString &databaseFile, int keep);

} // namespace tavrin
