/*
 * Backs up, restores and rewrites Firebird databases by running gbak and reading what it prints. A
 * backup is written under a working name, restored into a temporary database, compared table by
 * table and only then given its final name and a side file with digest and row counts. A restore
 * checks the copy against that side file, proves it in a trial database beside the target and then
 * replaces the target, keeping the old one as ".anterior". Local databases are swapped by renaming
 * files, remote ones through the server. Rewriting chains a backup and a restore, and failures
 * surface as Error with text for the user.
 */
#include "maintenance/Backup.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/EngineErrors.h"
#include "data/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <ibase.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace tavrin {

namespace {

// Position of the colon that ends the server part, or -1 for a local name. A colon alone does not
// make a name remote; isServerDatabaseName() decides. For a server name such as "srv:/dados/a.fdb"
// the result is 3.
int serverColon(const QString &name)
{
    return isServerDatabaseName(name) ? static_cast<int>(name.indexOf(u':')) : -1;
}

// The callback is optional, and calling an empty std::function would throw.
void report(const BackupProgress &progress, const QString &line)
{
    if (progress)
        progress(line);
}

// The outcome of one gbak call: ok reflects how the process ended, and output holds both of its
// streams, which the callers search for known messages.
struct GbakRun {
    bool ok = false;
    QString output;
    // With -v the output can be very long, so just the lines with ERROR are shown. When there are
    // none, the last 400 characters stand in, as they show where gbak stopped.
    QString errors() const
    {
        QStringList lines;
        for (const QString &l : output.split(u'\n'))
            if (l.contains(QLatin1String("ERROR")))
                lines << l.trimmed();
        return lines.isEmpty() ? output.trimmed().right(400) : lines.join(u'\n');
    }
};

// Runs gbak with the target's user; the password goes in a file only the owner may read,
// removed afterwards, never on the command line where `ps` shows it.
GbakRun runGbak(QStringList args, const DatabaseTarget &who)
{
    GbakRun run;
    // Declared at function level because the file must exist until gbak has finished; its
    // destructor deletes it on every way out, exceptions included.
    QTemporaryFile passwordFile(QDir::tempPath() + QStringLiteral("/tavrin-gbak-XXXXXX"));
    // Each prepend goes to the front, so a value is added before its switch. The command ends up
    // as -fetch_password, the file, -user, the name and then the caller's arguments.
    args.prepend(who.user);
    args.prepend(QStringLiteral("-user"));
    if (!who.password.isEmpty()) {
        if (!passwordFile.open())
            throw Error(
                QStringLiteral("Não foi possível criar o arquivo temporário da senha em %1.").arg(QDir::tempPath()));
        // The rights are set before the password is written, and the flush puts it in the file
        // before gbak starts reading.
        passwordFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        passwordFile.write(who.password.toUtf8());
        passwordFile.flush();
        args.prepend(passwordFile.fileName());
        args.prepend(QStringLiteral("-fetch_password"));
    }
    QProcess gbak;
    // Errors, progress and row counts then arrive in one text, which errors(), writeFaultOf() and
    // countsFromVerbose() all search.
    gbak.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_UNIX
    // Whatever gbak creates (the copy, a trial database) holds the whole business and the
    // users' password hashes: its owner's only from the first byte.
    gbak.setChildProcessModifier([] { ::umask(077); });
#endif
    gbak.start(QStringLiteral("gbak"), args);
    if (!gbak.waitForStarted(30000))
        throw Error(QStringLiteral("O programa gbak do Firebird não foi encontrado (pacote firebird3.0-utils)."));
    // At the end of a cut backup gbak asks for the next volume; an empty input makes it stop.
    gbak.closeWriteChannel();
    // No time limit, because the run grows with the database. The calling thread is blocked
    // meanwhile, and progress gets no calls from here.
    gbak.waitForFinished(-1);
    run.output = QString::fromLocal8Bit(gbak.readAll());
    // Both tests are needed: the exit code means something only when the process was not ended by
    // a crash.
    run.ok = gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0;
    return run;
}

// The per-table counts gbak prints with -v ("writing data for table X" / "N records written",
// or "restoring data for table X" / "N records restored").
RowCounts countsFromVerbose(const QString &output, const QString &verb, const QString &done)
{
    // The table name and its count come on separate lines, so current remembers the last table
    // seen. "writing data for table CLIENTE" followed by "120 records written" gives CLIENTE 120.
    RowCounts counts;
    const QRegularExpression table(QStringLiteral("%1 data for table (\\S+)").arg(verb));
    const QRegularExpression records(QStringLiteral("(\\d+) records %1").arg(done));
    QString current;
    for (const QString &line : output.split(u'\n')) {
        if (const auto m = table.match(line); m.hasMatch()) {
            current = m.captured(1);
            // Entered as zero at once, so a table for which no count line follows is still listed.
            counts[current] = 0;
        } else if (const auto r = records.match(line); r.hasMatch() && !current.isEmpty()) {
            counts[current] = r.captured(1).toLongLong();
        }
    }
    return counts;
}

// Compares over the tables of both sides and returns one line per difference, or an empty string
// when they agree. A table absent from one side reads as 0, so an empty table known to one side
// only is no difference, while 5 against 4 gives "T: 5 na cópia, 4 restaurados".
QString countsDifference(const RowCounts &expected, const RowCounts &found)
{
    QStringList lines;
    QStringList tables = expected.keys();
    for (const QString &t : found.keys())
        if (!tables.contains(t))
            tables << t;
    for (const QString &t : tables)
        if (expected.value(t) != found.value(t))
            lines
                << QStringLiteral("%1: %2 na cópia, %3 restaurados").arg(t).arg(expected.value(t)).arg(found.value(t));
    return lines.join(u'\n');
}

// Opening the database is part of the check: one that does not open throws here, and the callers
// replace that with their own message.
RowCounts countsOf(const DatabaseTarget &target)
{
    Database db;
    db.open(target.name, target.user, target.password);
    return rowCounts(db);
}

// Drops a database that a failed or trial restore left (through the server when remote).
void dropDatabase(const DatabaseTarget &target)
{
    // A local database is a plain file to delete. A remote one is out of reach of the file system
    // and has to be dropped over an attachment.
    if (!target.isRemote()) {
        QFile::remove(target.name);
        return;
    }
    const QByteArray name = target.name.toUtf8();
    const QByteArray user = target.user.toUtf8();
    const QByteArray password = target.password.toUtf8();
    QByteArray dpb;
    // The parameter block is a version byte followed by items of tag, length and bytes; the user
    // "ABC" is stored as the tag, 3 and the three letters. The length takes one byte, so a value
    // can have at most 255 bytes.
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(user.size())).append(user);
    dpb.append(char(isc_dpb_password)).append(char(password.size())).append(password);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    // Dropping needs an open attachment. No result is passed back, so callers cannot tell from
    // this function whether the database is gone.
    if (isc_attach_database(status, 0, name.constData(), &db, static_cast<short>(dpb.size()), dpb.constData()) == 0)
        isc_drop_database(status, &db);
}

// gbak restores into `into`, replacing what is there; false with gbak's words on failure.
GbakRun restoreInto(const QString &backupFile, const DatabaseTarget &into)
{
    // A local file left by an interrupted restore is deleted first, so gbak does not have to open
    // it in order to replace it.
    if (!into.isRemote())
        QFile::remove(into.name);
    GbakRun run = runGbak({QStringLiteral("-rep"), QStringLiteral("-v"), backupFile, into.name}, into);
    // A failed run may leave a half-written database, so callers that see ok as false need not
    // clean up after it. For the same reason this must not be pointed at a database that has to
    // survive a failure.
    if (!run.ok)
        dropDatabase(into);
    return run;
}

// What gbak's words say about the folder it writes in, when the fault is there and not in
// the copy: no room left, or no right to write.
QString writeFaultOf(const GbakRun &run, const QString &fileWritten)
{
    // The full folder path goes into the message, so the user can see which disk or directory is
    // meant.
    const QString folder = QDir::toNativeSeparators(QFileInfo(fileWritten).absolutePath());
    for (const char *sign : {"No space left on device", "File too large", "Disk quota exceeded"})
        if (run.output.contains(QLatin1String(sign)))
            return QStringLiteral("não há espaço em disco em %1").arg(folder);
    for (const char *sign : {"Permission denied", "Read-only file system"})
        if (run.output.contains(QLatin1String(sign)))
            return QStringLiteral("não é possível gravar em %1 (sem permissão ou somente leitura)").arg(folder);
    // Empty tells the caller that the output does not point to the folder.
    return QString();
}

// Serves both a wrong digest, with no detail, and wrong row counts, where detail lists the tables
// that differ.
Error notMatching(const QString &backupFile, const QString &detail)
{
    QString text = QStringLiteral("A cópia %1 não confere com a sua soma de verificação (%2): foi alterada ou "
                                  "danificada depois de feita e foi recusada; nada foi substituído.")
                       .arg(QDir::toNativeSeparators(backupFile), QFileInfo(checksumFileOf(backupFile)).fileName());
    if (!detail.isEmpty())
        text += u'\n' + detail;
    return Error(text);
}

// For a copy that failed to restore without its digest having been checked first, so the copy
// itself is the likely cause.
Error damaged(const QString &backupFile, const GbakRun &run)
{
    return Error(QStringLiteral("A cópia de segurança %1 está danificada ou incompleta e foi recusada; "
                                "nada foi substituído.\n%2")
                     .arg(QDir::toNativeSeparators(backupFile), run.errors()));
}

// The restore into `into` failed: the folder's fault when gbak says so, else the copy's (a
// copy whose digest was checked is not blamed).
Error restoreRefused(const QString &backupFile, const DatabaseTarget &into, const GbakRun &run, bool checked)
{
    // Tested first because a full disk or a missing right makes even a good copy fail to restore.
    if (const QString fault = writeFaultOf(run, into.filePath()); !fault.isEmpty())
        return Error(QStringLiteral("A cópia %1 não pôde ser restaurada: %2. Nada foi substituído.\n%3")
                         .arg(QDir::toNativeSeparators(backupFile), fault, run.errors()));
    if (checked)
        return Error(QStringLiteral("A restauração da cópia %1 falhou; nada foi substituído.\n%2")
                         .arg(QDir::toNativeSeparators(backupFile), run.errors()));
    return damaged(backupFile, run);
}

// Writes the digest line in the form sha256sum uses, followed by the row counts as "# TABLE count"
// lines, which readChecksumFile() reads back. The text goes to a working name first, so an
// interrupted write does not leave a cut side file under the real name.
void writeChecksumFile(const QString &backupFile, const QByteArray &digest, const RowCounts &rows)
{
    const QString side = checksumFileOf(backupFile);
    const QString partial = side + QStringLiteral(".parcial");
    QFile::remove(partial);
    QByteArray text = digest + "  " + QFile::encodeName(QFileInfo(backupFile).fileName()) + '\n';
    // This heading does not fit the pattern of a table name and a number, so the reader skips it
    // as a remark.
    text += "# Tavrin: linhas de cada tabela conferidas ao fazer a copia\n";
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        text += "# " + it.key().toUtf8() + ' ' + QByteArray::number(it.value()) + '\n';
    QFile f(partial);
    // NewOnly makes the open fail if the file exists, so it is created here with the owner's
    // rights. Comparing the size catches a write cut short by a full disk.
    const bool written =
        f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        f.write(text) == text.size() && f.flush();
    f.close();
    // QFile::rename() does not overwrite, so the old side file has to go first. The conditions run
    // from left to right and stop at the first failure, after which the working file is removed.
    if (!written || (QFile::exists(side) && !QFile::remove(side)) || !QFile::rename(partial, side)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(side)));
    }
}

} // namespace

// The suffix is added to the whole name: "a.fbk" has "a.fbk.sha256" beside it.
QString checksumFileOf(const QString &backupFile)
{
    return backupFile + QStringLiteral(".sha256");
}

// No side file gives nullopt, while one that cannot be read or has a wrong format throws, so the
// caller can tell a missing checksum from a bad one.
std::optional<BackupChecksum> readChecksumFile(const QString &backupFile)
{
    const QString side = checksumFileOf(backupFile);
    if (!QFileInfo::exists(side))
        return std::nullopt;
    QFile f(side);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler %1.").arg(QDir::toNativeSeparators(side)));
    // Accepts a space or an asterisk before the name, the text and binary marks of sha256sum. The
    // name itself is not compared, so a copy renamed together with its side file still passes.
    static const QRegularExpression digestLine(QStringLiteral("^([0-9a-fA-F]{64}) [ *].+$"));
    static const QRegularExpression countLine(QStringLiteral("^# (\\S+) (\\d+)$"));
    BackupChecksum sum;
    const QString text = QString::fromUtf8(f.readAll());
    for (QString line : text.split(u'\n')) {
        // A carriage return from a file with Windows line ends would otherwise remain at the end
        // of the line and spoil the count pattern.
        line.remove(u'\r');
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            // "# CLIENTE 42" sets CLIENTE to 42; other lines starting with # are ignored.
            if (const auto m = countLine.match(line); m.hasMatch())
                sum.rows[m.captured(1)] = m.captured(2).toLongLong();
            continue;
        }
        const auto m = digestLine.match(line);
        // A second digest is refused as well, since nothing would say which of the two belongs to
        // this copy.
        if (!m.hasMatch() || !sum.sha256.isEmpty())
            throw Error(QStringLiteral("O arquivo %1 não está no formato de uma soma de verificação.")
                            .arg(QDir::toNativeSeparators(side)));
        // Lower case, because sha256OfFile() produces lower-case hex and the two are compared byte
        // by byte.
        sum.sha256 = m.captured(1).toLower().toLatin1();
    }
    if (sum.sha256.isEmpty())
        throw Error(
            QStringLiteral("O arquivo %1 não tem a soma de verificação da cópia.").arg(QDir::toNativeSeparators(side)));
    return sum;
}

// The hash reads from the open file piece by piece, so a large backup is not loaded into memory
// whole.
QByteArray sha256OfFile(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        throw Error(QStringLiteral("Não foi possível ler %1.").arg(QDir::toNativeSeparators(path)));
    return hash.result().toHex();
}

// Creates the folder, with its parents if needed, and leaves it open to its owner alone. A folder
// that already exists has its rights reset too, so do not pass one that others share.
void makePrivateFolder(const QString &folder)
{
    const QString path = QFileInfo(folder).absoluteFilePath();
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The last test covers a folder that another process created between the first test and
    // mkdir(), which then fails although the folder is there.
    const bool made = QFileInfo(path).isDir() ||
                      (QDir().mkpath(QFileInfo(path).absolutePath()) && QDir().mkdir(path, owner)) ||
                      QFileInfo(path).isDir();
    if (!made || !QFile::setPermissions(path, owner))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1 só para o seu dono.")
                        .arg(QDir::toNativeSeparators(path)));
}

bool DatabaseTarget::isRemote() const
{
    return serverColon(name) >= 0;
}

// The path as the machine holding the database sees it: "srv:/dados/a.fdb" gives "/dados/a.fdb",
// and a local name comes back unchanged.
QString DatabaseTarget::filePath() const
{
    const int colon = serverColon(name);
    return colon >= 0 ? name.mid(colon + 1) : name;
}

// Keeps the user, password and server and changes the path alone. From "srv:/dados/a.fdb", the
// path "/dados/b.fdb" gives "srv:/dados/b.fdb".
DatabaseTarget DatabaseTarget::sibling(const QString &otherPath) const
{
    DatabaseTarget t = *this;
    const int colon = serverColon(name);
    t.name = colon >= 0 ? name.left(colon + 1) + otherPath : otherPath;
    return t;
}

// Only the last suffix is cut, so "LOJA.2.FDB" gives "LOJA.2"; a name that leaves nothing falls
// back to the fixed one.
QString backupBaseName(const QString &databaseFile)
{
    const QString base = QFileInfo(databaseFile).completeBaseName();
    return base.isEmpty() ? QStringLiteral("ESTFBBREN12") : base;
}

// With the year first and fixed widths, the copies of one database sort by time. Two made within
// the same second get the same name, and backupDatabase() would replace the first.
QString datedBackupFile(const QString &folder, const QString &databaseFile, const QDateTime &when)
{
    return QDir(folder).filePath(
        QStringLiteral("%1-%2.fbk")
            .arg(backupBaseName(databaseFile), when.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

// Leaves out this connection and the engine's own system attachments, so 0 means that no other
// attachment was counted.
int otherAttachments(Database &db)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                               "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"))
        .toInt();
}

int attachmentsOfOthers(const DatabaseTarget &target)
{
    // A local database that does not exist yet has no users, which lets a restore create it.
    if (!target.isRemote() && !QFileInfo::exists(target.name))
        return 0;
    Database db;
    try {
        db.open(target.name, target.user, target.password);
    } catch (const DbError &e) {
        // The embedded engine locks the file for the process that opened it.
        if (heldByAnotherProgram(e))
            return 1;
        // Other errors, such as a refused login, are passed on so they are not taken for a
        // database in use. The 1 returned for a locked file means "at least one", since the lock
        // does not tell how many.
        throw;
    }
    return otherAttachments(db);
}

RowCounts rowCounts(Database &db)
{
    RowCounts counts;
    // Selects user tables only: system relations are excluded by the flag and views by their
    // definition. The catalogue pads names with spaces, hence the TRIM.
    const auto tables = db.select(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                                 "ORDER BY 1"));
    db.unit([&](Tx &tx) {
        for (const Record &r : tables) {
            const QString table = r.value(0).toString();
            // The name comes from the database's own catalogue; quoted as an identifier.
            const QString quoted = u'"' + QString(table).replace(u'"', QStringLiteral("\"\"")) + u'"';
            counts[table] = tx.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + quoted).toLongLong();
        }
    });
    return counts;
}

// Makes a copy and proves it by restoring it before it gets its final name. Until then an earlier
// backup of the same name stays untouched, and each failure before that point removes the working
// file.
BackupResult backupDatabase(const DatabaseTarget &source, const QString &backupFile, const BackupProgress &progress)
{
    const QFileInfo info(backupFile);
    if (!info.absoluteDir().exists())
        makePrivateFolder(info.absolutePath());
    // Written under a working name and renamed at the end, so a failure leaves no file that
    // looks like a good backup.
    const QString partial = backupFile + QStringLiteral(".parcial");
    // A working file may remain from a run that was interrupted.
    QFile::remove(partial);
    report(progress, QStringLiteral("Copiando %1 para %2").arg(source.name, QDir::toNativeSeparators(backupFile)));
    const GbakRun backup = runGbak({QStringLiteral("-b"), QStringLiteral("-v"), source.name, partial}, source);
    if (!backup.ok) {
        QFile::remove(partial);
        // The most specific cause is looked for first, then a fault of the folder, and the general
        // message comes last.
        if (backup.output.contains(QLatin1String("already opened")))
            throw Error(QStringLiteral("O banco de dados %1 está aberto por outro programa neste computador (o motor "
                                       "embutido do Firebird o reserva para um só programa). Feche o Tavrin e tente "
                                       "de novo; nenhuma cópia foi gravada.")
                            .arg(source.name));
        if (const QString fault = writeFaultOf(backup, partial); !fault.isEmpty())
            throw Error(QStringLiteral("A cópia de segurança de %1 falhou: %2; nenhuma cópia foi gravada.\n%3")
                            .arg(source.name, fault, backup.errors()));
        throw Error(QStringLiteral("A cópia de segurança de %1 falhou.\n%2").arg(source.name, backup.errors()));
    }
    // The counts come from what gbak says it wrote and not from a query on the source, so rows
    // that change there during the backup do not upset the comparison.
    const RowCounts written = countsFromVerbose(backup.output, QStringLiteral("writing"), QStringLiteral("written"));

    report(progress, QStringLiteral("Conferindo a cópia: restaurando em um arquivo temporário"));
    // The temporary folder takes the trial database with it when the function ends, whether by
    // return or by exception, so no path below has to drop it.
    QTemporaryDir trialDir;
    DatabaseTarget trial;
    trial.name = trialDir.filePath(QStringLiteral("conferencia.fdb"));
    // The password stays empty, so runGbak() leaves out the password switch for this trial.
    trial.user = source.user;
    const GbakRun restore = restoreInto(partial, trial);
    if (!restore.ok) {
        QFile::remove(partial);
        if (const QString fault = writeFaultOf(restore, trial.name); !fault.isEmpty())
            throw Error(QStringLiteral("A cópia feita não pôde ser conferida: %1; ela foi descartada.\n%2")
                            .arg(fault, restore.errors()));
        throw Error(
            QStringLiteral("A cópia feita não pôde ser restaurada e foi descartada.\n%1").arg(restore.errors()));
    }
    RowCounts found;
    try {
        // gbak ending well is not taken as enough: the restored database must also open and have
        // its rows counted.
        found = countsOf(trial);
    } catch (const Error &e) {
        QFile::remove(partial);
        throw Error(QStringLiteral("A cópia restaurada não abre e foi descartada.\n%1").arg(e.text()));
    }
    // Both sides describe the same copy, what gbak wrote and what came back, so any difference
    // rejects it.
    const QString diff = countsDifference(written, found);
    if (!diff.isEmpty()) {
        QFile::remove(partial);
        throw Error(QStringLiteral("A cópia restaurada não tem as mesmas linhas e foi descartada:\n%1").arg(diff));
    }
    // The copy holds the whole business and the users' password hashes: its owner's only.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Taken before the rename, which changes the name and not the content the digest covers.
    const QByteArray digest = sha256OfFile(partial);
    // The old copy is removed only now that the new one has passed, since the rename does not
    // overwrite. Its side file goes too, so an old digest does not end up beside the new copy.
    QFile::remove(backupFile);
    QFile::remove(checksumFileOf(backupFile));
    if (!QFile::rename(partial, backupFile)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(backupFile)));
    }
    try {
        writeChecksumFile(backupFile, digest, found);
    } catch (const Error &) {
        QFile::remove(backupFile); // a copy without its side file could not be told from a damaged one
        throw;
    }
    return BackupResult{backupFile, found};
}

namespace {

// Throws when another attachment is found. replaceDatabase() calls it before the long trial
// restore and again just before the swap.
void refuseWhenInUse(const DatabaseTarget &target)
{
    const int others = attachmentsOfOthers(target);
    if (others > 0)
        throw Error(QStringLiteral("O banco de dados %1 está em uso (%2 conexão(ões) de outros programas ou "
                                   "terminais). Feche o programa em todos os terminais e tente novamente; "
                                   "nada foi substituído.")
                        .arg(target.name)
                        .arg(others));
}

// The digest of the copy against its side file, before anything else is done; the side
// file's counts, for the check after the trial restore. None when the check is not asked.
std::optional<BackupChecksum> checkedChecksum(const QString &backupFile, bool withoutChecksum,
                                              const BackupProgress &progress)
{
    const QString shown = QDir::toNativeSeparators(backupFile);
    if (withoutChecksum) {
        report(progress, QStringLiteral("Aviso: a cópia %1 será restaurada sem conferir a soma de verificação; "
                                        "se ela estiver danificada, o banco restaurado pode ter dados errados.")
                             .arg(shown));
        return std::nullopt;
    }
    // This function turns a missing side file into a refusal; going on without one takes the
    // explicit withoutChecksum.
    std::optional<BackupChecksum> sum = readChecksumFile(backupFile);
    if (!sum)
        throw Error(QStringLiteral("A cópia %1 não tem a sua soma de verificação (%2): não foi feita por este "
                                   "programa, ou o arquivo se perdeu. Para restaurá-la assim mesmo, use "
                                   "--sem-verificacao; nada foi substituído.")
                        .arg(shown, QFileInfo(checksumFileOf(backupFile)).fileName()));
    report(progress, QStringLiteral("Conferindo a soma de verificação de %1").arg(shown));
    if (sha256OfFile(backupFile) != sum->sha256)
        throw notMatching(backupFile, QString());
    return sum;
}

// Replaces target with the content of the backup and returns the row counts of the result. The
// checks run from cheap to costly: file, digest, users, trial restore, counts, users again, and
// only then is the target touched. expected may be null, which skips the last comparison;
// keepPrevious set to false drops the ".anterior" copy after everything has passed.
RowCounts replaceDatabase(const QString &backupFile, const DatabaseTarget &target, bool keepPrevious,
                          const RowCounts *expected, const BackupProgress &progress, bool withoutChecksum)
{
    if (!QFileInfo(backupFile).isFile())
        throw Error(QStringLiteral("O arquivo de cópia %1 não existe.").arg(QDir::toNativeSeparators(backupFile)));
    const std::optional<BackupChecksum> sum = checkedChecksum(backupFile, withoutChecksum, progress);
    refuseWhenInUse(target);

    // Restored first beside the database, so that a damaged backup replaces nothing.
    const QString path = target.filePath();
    // For "/dados/a.fdb" these are "/dados/a.fdb.restaurando" and "/dados/a.fdb.anterior". Being
    // in the same folder as the target, local files can be swapped by a rename instead of a copy.
    const DatabaseTarget trial = target.sibling(path + QStringLiteral(".restaurando"));
    const DatabaseTarget previous = target.sibling(path + QStringLiteral(".anterior"));
    report(progress, QStringLiteral("Restaurando %1").arg(QDir::toNativeSeparators(backupFile)));
    const GbakRun run = restoreInto(backupFile, trial);
    // restoreInto() has already dropped the failed trial, so there is nothing to clean up here.
    if (!run.ok)
        throw restoreRefused(backupFile, trial, run, sum.has_value());
    RowCounts rows;
    try {
        rows = countsOf(trial);
    } catch (const Error &e) {
        dropDatabase(trial);
        throw Error(QStringLiteral("O banco restaurado de %1 não abre; nada foi substituído.\n%2")
                        .arg(QDir::toNativeSeparators(backupFile), e.text()));
    }
    // sum is absent when the check was waived, and its rows are empty when the side file holds
    // just a digest; in both cases there is nothing to compare with.
    if (sum && !sum->rows.isEmpty()) {
        if (const QString diff = countsDifference(sum->rows, rows); !diff.isEmpty()) {
            dropDatabase(trial);
            throw notMatching(backupFile, diff);
        }
    }
    // The trial restore can take long enough for a station to connect in the meantime, so the test
    // is repeated right before the replacement.
    try {
        refuseWhenInUse(target);
    } catch (...) {
        dropDatabase(trial);
        throw;
    }

    report(progress, QStringLiteral("Substituindo %1").arg(target.name));
    if (!target.isRemote()) {
        const bool existed = QFileInfo::exists(path);
        if (existed) {
            // On Unix the trial was created for its owner alone; it takes the rights of the file
            // it replaces, so programs that could open the database still can.
            QFile::setPermissions(trial.name, QFileInfo(path).permissions());
            // The rename needs the name free, so one earlier generation is kept and an older
            // ".anterior" is lost here.
            QFile::remove(previous.name);
            if (!QFile::rename(path, previous.name)) {
                dropDatabase(trial);
                throw Error(QStringLiteral("Não foi possível renomear %1; nada foi substituído.").arg(path));
            }
        }
        // If the new file cannot take the name, the old one is moved back, provided there was one,
        // and the trial is dropped.
        if (!QFile::rename(trial.name, path)) {
            if (existed)
                QFile::rename(previous.name, path);
            dropDatabase(trial);
            throw Error(
                QStringLiteral("Não foi possível colocar o banco restaurado em %1; o anterior foi mantido.").arg(path));
        }
    } else {
        // A server's files cannot be renamed from here: the current database is copied to
        // "<file>.anterior" through the server, then replaced in place.
        dropDatabase(trial);
        // On the server the trial was a proof only, since it cannot be renamed into place. The
        // backup of the current database passes through a local folder that is deleted at the end
        // of this block.
        QTemporaryDir work;
        const QString current = work.filePath(QStringLiteral("atual.fbk"));
        GbakRun copy = runGbak({QStringLiteral("-b"), target.name, current}, target);
        // The second step runs only if the first succeeded and reuses its variable, so the test
        // below covers both the backup and the restore to ".anterior".
        if (copy.ok)
            copy = restoreInto(current, previous);
        if (!copy.ok)
            throw Error(QStringLiteral("Não foi possível guardar o banco atual como %1; nada foi substituído.\n%2")
                            .arg(previous.name, copy.errors()));
        // Calls runGbak() directly, because restoreInto() drops its database when gbak fails and
        // here that would be the live one.
        const GbakRun replace =
            runGbak({QStringLiteral("-rep"), QStringLiteral("-v"), backupFile, target.name}, target);
        // gbak drops the database before it writes the new one: a station that attached in
        // between makes the drop fail, and then nothing at all was replaced.
        if (!replace.ok && replace.output.contains(QLatin1String("could not drop database")))
            throw Error(QStringLiteral("A restauração não foi feita: uma estação se conectou ao banco %1 durante a "
                                       "restauração. O banco de dados está como estava, nada foi substituído. Feche o "
                                       "programa em todas as estações e tente de novo.\n%2")
                            .arg(target.name, replace.errors()));
        // At this point the old database may already be gone, so the message sends the user to the
        // ".anterior" copy instead of saying that nothing was replaced.
        if (!replace.ok)
            throw Error(QStringLiteral("A restauração em %1 falhou; o banco anterior está em %2.\n%3")
                            .arg(target.name, previous.name, replace.errors()));
    }

    report(progress, QStringLiteral("Conferindo o banco restaurado"));
    RowCounts restored;
    try {
        // Counts the database in its final place; for a remote target this is a separate restore
        // from the trial checked above.
        restored = countsOf(target);
    } catch (const Error &e) {
        throw Error(
            QStringLiteral("O banco restaurado não abre; o anterior está em %1.\n%2").arg(previous.name, e.text()));
    }
    // The counts of the backup that rewriteDatabase() has just made; a plain restore passes null.
    if (expected) {
        const QString diff = countsDifference(*expected, restored);
        if (!diff.isEmpty())
            throw Error(QStringLiteral("O banco restaurado não tem as mesmas linhas; o anterior está em %1.\n%2")
                            .arg(previous.name, diff));
    }
    // Reached only after the new database has opened and passed the comparison, because a failure
    // above throws and leaves the previous one in place.
    if (!keepPrevious)
        dropDatabase(previous);
    return restored;
}

} // namespace

RowCounts restoreDatabase(const QString &backupFile, const DatabaseTarget &target, const BackupProgress &progress,
                          bool withoutChecksum)
{
    // The previous database is kept, and the row counts are checked against those in the side
    // file, if it has them.
    return replaceDatabase(backupFile, target, true, nullptr, progress, withoutChecksum);
}

// Rebuilds the database by backing it up and restoring it over itself. Returns false with a reason
// when it is in use at the start; other failures throw.
bool rewriteDatabase(const DatabaseTarget &target, const QString &workFolder, QString *reason,
                     const BackupProgress &progress)
{
    // Asked before the backup to avoid a long run for nothing. A connection that appears later is
    // found by replaceDatabase(), which throws instead of returning false.
    const int others = attachmentsOfOthers(target);
    if (others > 0) {
        if (reason)
            *reason = QStringLiteral("%1 outra(s) conexão(ões) ao banco de dados").arg(others);
        return false;
    }
    // The X's are replaced by a unique ending, and the folder is deleted with the copy and its
    // side file when the function ends.
    QTemporaryDir work(QDir(workFolder).filePath(QStringLiteral("reescrita-XXXXXX")));
    if (!work.isValid())
        throw Error(QStringLiteral("Não foi possível criar uma pasta de trabalho em %1.").arg(workFolder));
    const BackupResult copy = backupDatabase(target, work.filePath(QStringLiteral("reescrita.fbk")), progress);
    // The digest check stays on, so the copy is read back and verified, and the backup's own
    // counts serve as the expected ones. The ".anterior" database is dropped once they match.
    replaceDatabase(copy.file, target, false, &copy.rows, progress, false);
    return true;
}

} // namespace tavrin
