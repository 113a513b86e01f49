/*
 * Decides whether a backup should be offered and deletes old copies, working from the file names
 * in a folder and three settings. The day of a copy is taken from its name, not from the file's
 * own times, so renaming a copy changes what is decided here. scheduledBackupDue reads the mark
 * that markBackupOffered writes, which keeps the offer to once a day.
 */
#include "maintenance/ScheduledBackup.h"

#include "data/Settings.h"
#include "maintenance/Backup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace tavrin {

namespace {

const QString kDias = QStringLiteral("Backup/Dias");
const QString kManter = QStringLiteral("Backup/Manter");
const QString kOffered = QStringLiteral("Backup/Oferecida");

// A missing, empty or non-numeric setting gives the fallback, because toInt then reports failure.
int settingOr(const Settings &settings, const QString &key, int fallback)
{
    bool ok = false;
    const int v = settings.value(key).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// The base name is escaped since it may hold characters special to a pattern. The anchors keep out
// longer names: for base "loja", "loja-20240131-083000.fbk" matches and
// "loja2-20240131-083000.fbk" does not. Capture 1 is the day.
QRegularExpression datedName(const QString &databaseFile)
{
    return QRegularExpression(
        QStringLiteral("^%1-(\\d{8})-\\d{6}\\.fbk$").arg(QRegularExpression::escape(backupBaseName(databaseFile))));
}

} // namespace

BackupSchedule readBackupSchedule(const Settings &settings)
{
    BackupSchedule s;
    // A negative period becomes 0, which turns the offer off.
    s.dias = std::max(0, settingOr(settings, kDias, s.dias));
    s.manter = std::max(1, settingOr(settings, kManter, s.manter));
    return s;
}

QString installationBackupFolder(const Settings &settings)
{
    return settings.filePath(QStringLiteral("backups"));
}

QStringList datedBackups(const QString &folder, const QString &databaseFile)
{
    const QRegularExpression name = datedName(databaseFile);
    QStringList found;
    for (const QString &f : QDir(folder).entryList(QDir::Files, QDir::Name | QDir::Reversed))
        if (name.match(f).hasMatch())
            found << QDir(folder).filePath(f);
    return found; // the names sort as their moments do
}

bool scheduledBackupDue(const Settings &settings, const QString &databaseFile, const QDate &today)
{
    const BackupSchedule schedule = readBackupSchedule(settings);
    if (schedule.dias == 0 || settings.value(kOffered) == today.toString(Qt::ISODate))
        return false;
    const QRegularExpression name = datedName(databaseFile);
    for (const QString &copy : datedBackups(installationBackupFolder(settings), databaseFile)) {
        // A copy without its checksum file does not count as a backup, so the next older one is
        // looked at.
        if (!QFileInfo::exists(checksumFileOf(copy)))
            continue;
        const QDate made =
            QDate::fromString(name.match(QFileInfo(copy).fileName()).captured(1), QStringLiteral("yyyyMMdd"));
        // The first copy that has a checksum file decides, being the newest. With dias = 7, a copy
        // of 10 January makes the offer due from the 17th. Digits that form no real date, such as
        // 20240231, count as due.
        return !made.isValid() || made.daysTo(today) >= schedule.dias;
    }
    return true;
}

void markBackupOffered(Settings &settings, const QDate &today)
{
    settings.setValue(kOffered, today.toString(Qt::ISODate));
}

QStringList pruneBackups(const QString &folder, const QString &databaseFile, int keep)
{
    QStringList removed;
    const QStringList copies = datedBackups(folder, databaseFile);
    // The list is newest first, so with keep = 10 and 12 copies, indexes 10 and 11 go. A keep of 0
    // or less still spares the newest copy.
    for (qsizetype i = std::max(1, keep); i < copies.size(); ++i) {
        if (QFile::remove(copies[i]))
            removed << copies[i];
        QFile::remove(checksumFileOf(copies[i]));
    }
    return removed;
}

} // namespace tavrin
