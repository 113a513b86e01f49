#pragma once
// Backing up and restoring the database with Firebird's own gbak, for a local file (the
// embedded engine) and for a database on a server ("host[/port]:path").
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace tavrin {

class Database;

// Where the database is and who opens it.
struct DatabaseTarget {
    QString name; // a file path, or host[/port]:path
    QString user = QStringLiteral("SYSDBA");
    QString password;

    bool isRemote() const;
    // The file path on the computer that holds the database (the name itself when local).
    QString filePath() const;
    // The same database name for another file on the same computer (or server).
    DatabaseTarget sibling(const QString &otherPath) const;
};

// Rows per table (user tables only), by table name.
using RowCounts = QMap<QString, qint64>;

// Progress lines for the operator ("Copiando ...", "Conferindo ...").
using BackupProgress = std::function<void(const QString &)>;

// "<folder>/ESTFBBREN12-AAAAMMDD-HHMMSS.fbk"; the base name is the database file's
// ("ESTFBBREN12" when it has none).
QString backupBaseName(const QString &databaseFile);
QString datedBackupFile(const QString &folder, const QString &databaseFile, const QDateTime &when);

// How many attachments other than `db`'s own the database has now.
int otherAttachments(Database &db);
// Opens the target and counts the attachments of others; a local file that another program
// holds open (the embedded engine locks it for its process) counts as one. Throws DbError
// when the database cannot be opened for another reason.
int attachmentsOfOthers(const DatabaseTarget &target);

RowCounts rowCounts(Database &db);

struct BackupResult {
    QString file;
    RowCounts rows; // as written by the backup, and found again after a trial restore
};

// What is kept beside each backup: "<backup>.sha256", in sha256sum's format (its line of the
// digest and the file's name, so that `sha256sum -c` checks the copy), followed by "# TABLE N"
// lines with the rows of every table as the trial restore found them.
QString checksumFileOf(const QString &backupFile);
struct BackupChecksum {
    QByteArray sha256; // lower-case hex
    RowCounts rows;
};
// The side file of `backupFile`; none when there is none. Throws Error when it cannot be read
// or is not in the format above.
std::optional<BackupChecksum> readChecksumFile(const QString &backupFile);
// The SHA-256 of a file, lower-case hex; throws Error when it cannot be read.
QByteArray sha256OfFile(const QString &path);

// Creates `folder` (and its missing parents) readable by its owner only (0700); a folder that
// exists is made so too. Throws Error when it cannot.
void makePrivateFolder(const QString &folder);

// Backs the database up into `backupFile` (a missing folder is created 0700; the copy and
// everything written on the way are 0600 from their creation), restores it into a temporary
// file and compares the row count of every table, then writes the side file; only then
// returns. On any failure the backup file is removed and Error is thrown.
BackupResult backupDatabase(const DatabaseTarget &source, const QString &backupFile,
                            const BackupProgress &progress = {});

// Replaces the database by the one in `backupFile`. Refused while anyone else is attached.
// The backup's digest is checked against its side file before anything else, and the rows
// restored against the side file's counts before anything is replaced: either differing is
// refused ("... não confere com a sua soma de verificação"). A backup without a side file is
// refused unless `withoutChecksum`, when it is restored after a warning (through `progress`).
// A damaged or truncated backup, a full disk or a folder that cannot be written is refused
// with its cause before anything is replaced. The replaced database is kept beside it as
// "<file>.anterior", and the restored one is opened to check it. Returns the rows of the
// restored database.
RowCounts restoreDatabase(const QString &backupFile, const DatabaseTarget &target, const BackupProgress &progress = {},
                          bool withoutChecksum = false);

// Rewrites a database through a backup and a restore, which leaves nothing of deleted or
// replaced rows in the file's free space. Refused (false, with the reason) while another
// station is connected; throws Error when the copy fails.
bool rewriteDatabase(const DatabaseTarget &target, const QString &workFolder, QString *reason,
                     const BackupProgress &progress = {});

} // namespace tavrin
