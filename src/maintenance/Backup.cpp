#include "maintenance/Backup.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <ibase.h>

namespace tavrin {

namespace {

int serverColon(const QString &name)
{
    return isServerDatabaseName(name) ? static_cast<int>(name.indexOf(u':')) : -1;
}

void report(const BackupProgress &progress, const QString &line)
{
    if (progress)
        progress(line);
}

struct GbakRun {
    bool ok = false;
    QString output;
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
    QTemporaryFile passwordFile(QDir::tempPath() + QStringLiteral("/tavrin-gbak-XXXXXX"));
    args.prepend(who.user);
    args.prepend(QStringLiteral("-user"));
    if (!who.password.isEmpty()) {
        if (!passwordFile.open())
            throw Error(
                QStringLiteral("Não foi possível criar o arquivo temporário da senha em %1.").arg(QDir::tempPath()));
        passwordFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        passwordFile.write(who.password.toUtf8());
        passwordFile.flush();
        args.prepend(passwordFile.fileName());
        args.prepend(QStringLiteral("-fetch_password"));
    }
    QProcess gbak;
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(QStringLiteral("gbak"), args);
    if (!gbak.waitForStarted(30000))
        throw Error(QStringLiteral("O programa gbak do Firebird não foi encontrado (pacote firebird3.0-utils)."));
    // At the end of a cut backup gbak asks for the next volume; an empty input makes it stop.
    gbak.closeWriteChannel();
    gbak.waitForFinished(-1);
    run.output = QString::fromLocal8Bit(gbak.readAll());
    run.ok = gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0;
    return run;
}

// The per-table counts gbak prints with -v ("writing data for table X" / "N records written",
// or "restoring data for table X" / "N records restored").
RowCounts countsFromVerbose(const QString &output, const QString &verb, const QString &done)
{
    RowCounts counts;
    const QRegularExpression table(QStringLiteral("%1 data for table (\\S+)").arg(verb));
    const QRegularExpression records(QStringLiteral("(\\d+) records %1").arg(done));
    QString current;
    for (const QString &line : output.split(u'\n')) {
        if (const auto m = table.match(line); m.hasMatch()) {
            current = m.captured(1);
            counts[current] = 0;
        } else if (const auto r = records.match(line); r.hasMatch() && !current.isEmpty()) {
            counts[current] = r.captured(1).toLongLong();
        }
    }
    return counts;
}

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

RowCounts countsOf(const DatabaseTarget &target)
{
    Database db;
    db.open(target.name, target.user, target.password);
    return rowCounts(db);
}

// Drops a database that a failed or trial restore left (through the server when remote).
void dropDatabase(const DatabaseTarget &target)
{
    if (!target.isRemote()) {
        QFile::remove(target.name);
        return;
    }
    const QByteArray name = target.name.toUtf8();
    const QByteArray user = target.user.toUtf8();
    const QByteArray password = target.password.toUtf8();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(user.size())).append(user);
    dpb.append(char(isc_dpb_password)).append(char(password.size())).append(password);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, name.constData(), &db, static_cast<short>(dpb.size()), dpb.constData()) == 0)
        isc_drop_database(status, &db);
}

// gbak restores into `into`, replacing what is there; false with gbak's words on failure.
GbakRun restoreInto(const QString &backupFile, const DatabaseTarget &into)
{
    if (!into.isRemote())
        QFile::remove(into.name);
    GbakRun run = runGbak({QStringLiteral("-rep"), QStringLiteral("-v"), backupFile, into.name}, into);
    if (!run.ok)
        dropDatabase(into);
    return run;
}

Error damaged(const QString &backupFile, const GbakRun &run)
{
    return Error(QStringLiteral("A cópia de segurança %1 está danificada ou incompleta e foi recusada; "
                                "nada foi substituído.\n%2")
                     .arg(QDir::toNativeSeparators(backupFile), run.errors()));
}

} // namespace

bool DatabaseTarget::isRemote() const
{
    return serverColon(name) >= 0;
}

QString DatabaseTarget::filePath() const
{
    const int colon = serverColon(name);
    return colon >= 0 ? name.mid(colon + 1) : name;
}

DatabaseTarget DatabaseTarget::sibling(const QString &otherPath) const
{
    DatabaseTarget t = *this;
    const int colon = serverColon(name);
    t.name = colon >= 0 ? name.left(colon + 1) + otherPath : otherPath;
    return t;
}

QString datedBackupFile(const QString &folder, const QString &databaseFile, const QDateTime &when)
{
    QString base = QFileInfo(databaseFile).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("ESTFBBREN12");
    return QDir(folder).filePath(
        QStringLiteral("%1-%2.fbk").arg(base, when.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

int otherAttachments(Database &db)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                               "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"))
        .toInt();
}

int attachmentsOfOthers(const DatabaseTarget &target)
{
    if (!target.isRemote() && !QFileInfo::exists(target.name))
        return 0;
    Database db;
    try {
        db.open(target.name, target.user, target.password);
    } catch (const DbError &e) {
        // The embedded engine locks the file for the process that opened it.
        if (e.text().contains(QLatin1String("already opened")) || e.text().contains(QLatin1String("lock")))
            return 1;
        throw;
    }
    return otherAttachments(db);
}

RowCounts rowCounts(Database &db)
{
    RowCounts counts;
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

BackupResult backupDatabase(const DatabaseTarget &source, const QString &backupFile, const BackupProgress &progress)
{
    const QFileInfo info(backupFile);
    if (!QDir().mkpath(info.absolutePath()))
        throw Error(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(info.absolutePath())));
    // Written under a working name and renamed at the end, so a failure leaves no file that
    // looks like a good backup.
    const QString partial = backupFile + QStringLiteral(".parcial");
    QFile::remove(partial);
    report(progress, QStringLiteral("Copiando %1 para %2").arg(source.name, QDir::toNativeSeparators(backupFile)));
    const GbakRun backup = runGbak({QStringLiteral("-b"), QStringLiteral("-v"), source.name, partial}, source);
    if (!backup.ok) {
        QFile::remove(partial);
        if (backup.output.contains(QLatin1String("already opened")))
            throw Error(QStringLiteral("O banco de dados %1 está aberto por outro programa neste computador (o motor "
                                       "embutido do Firebird o reserva para um só programa). Feche o Tavrin e tente "
                                       "de novo; nenhuma cópia foi gravada.")
                            .arg(source.name));
        throw Error(QStringLiteral("A cópia de segurança de %1 falhou.\n%2").arg(source.name, backup.errors()));
    }
    const RowCounts written = countsFromVerbose(backup.output, QStringLiteral("writing"), QStringLiteral("written"));

    report(progress, QStringLiteral("Conferindo a cópia: restaurando em um arquivo temporário"));
    QTemporaryDir trialDir;
    DatabaseTarget trial;
    trial.name = trialDir.filePath(QStringLiteral("conferencia.fdb"));
    trial.user = source.user;
    const GbakRun restore = restoreInto(partial, trial);
    if (!restore.ok) {
        QFile::remove(partial);
        throw Error(
            QStringLiteral("A cópia feita não pôde ser restaurada e foi descartada.\n%1").arg(restore.errors()));
    }
    RowCounts found;
    try {
        found = countsOf(trial);
    } catch (const Error &e) {
        QFile::remove(partial);
        throw Error(QStringLiteral("A cópia restaurada não abre e foi descartada.\n%1").arg(e.text()));
    }
    const QString diff = countsDifference(written, found);
    if (!diff.isEmpty()) {
        QFile::remove(partial);
        throw Error(QStringLiteral("A cópia restaurada não tem as mesmas linhas e foi descartada:\n%1").arg(diff));
    }
    // The copy holds the whole business and the users' password hashes: its owner's only.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(backupFile);
    if (!QFile::rename(partial, backupFile)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(backupFile)));
    }
    return BackupResult{backupFile, found};
}

namespace {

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

RowCounts replaceDatabase(const QString &backupFile, const DatabaseTarget &target, bool keepPrevious,
                          const RowCounts *expected, const BackupProgress &progress)
{
    if (!QFileInfo(backupFile).isFile())
        throw Error(QStringLiteral("O arquivo de cópia %1 não existe.").arg(QDir::toNativeSeparators(backupFile)));
    refuseWhenInUse(target);

    // Restored first beside the database, so that a damaged backup replaces nothing.
    const QString path = target.filePath();
    const DatabaseTarget trial = target.sibling(path + QStringLiteral(".restaurando"));
    const DatabaseTarget previous = target.sibling(path + QStringLiteral(".anterior"));
    report(progress, QStringLiteral("Restaurando %1").arg(QDir::toNativeSeparators(backupFile)));
    const GbakRun run = restoreInto(backupFile, trial);
    if (!run.ok)
        throw damaged(backupFile, run);
    RowCounts rows;
    try {
        rows = countsOf(trial);
    } catch (const Error &e) {
        dropDatabase(trial);
        throw Error(QStringLiteral("O banco restaurado de %1 não abre; nada foi substituído.\n%2")
                        .arg(QDir::toNativeSeparators(backupFile), e.text()));
    }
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
            QFile::setPermissions(trial.name, QFileInfo(path).permissions());
            QFile::remove(previous.name);
            if (!QFile::rename(path, previous.name)) {
                dropDatabase(trial);
                throw Error(QStringLiteral("Não foi possível renomear %1; nada foi substituído.").arg(path));
            }
        }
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
        QTemporaryDir work;
        const QString current = work.filePath(QStringLiteral("atual.fbk"));
        GbakRun copy = runGbak({QStringLiteral("-b"), target.name, current}, target);
        if (copy.ok)
            copy = restoreInto(current, previous);
        if (!copy.ok)
            throw Error(QStringLiteral("Não foi possível guardar o banco atual como %1; nada foi substituído.\n%2")
                            .arg(previous.name, copy.errors()));
        const GbakRun replace =
            runGbak({QStringLiteral("-rep"), QStringLiteral("-v"), backupFile, target.name}, target);
        if (!replace.ok)
            throw Error(QStringLiteral("A restauração em %1 falhou; o banco anterior está em %2.\n%3")
                            .arg(target.name, previous.name, replace.errors()));
    }

    report(progress, QStringLiteral("Conferindo o banco restaurado"));
    RowCounts restored;
    try {
        restored = countsOf(target);
    } catch (const Error &e) {
        throw Error(
            QStringLiteral("O banco restaurado não abre; o anterior está em %1.\n%2").arg(previous.name, e.text()));
    }
    if (expected) {
        const QString diff = countsDifference(*expected, restored);
        if (!diff.isEmpty())
            throw Error(QStringLiteral("O banco restaurado não tem as mesmas linhas; o anterior está em %1.\n%2")
                            .arg(previous.name, diff));
    }
    if (!keepPrevious)
        dropDatabase(previous);
    return restored;
}

} // namespace

RowCounts restoreDatabase(const QString &backupFile, const DatabaseTarget &target, const BackupProgress &progress)
{
    return replaceDatabase(backupFile, target, true, nullptr, progress);
}

bool rewriteDatabase(const DatabaseTarget &target, const QString &workFolder, QString *reason,
                     const BackupProgress &progress)
{
    const int others = attachmentsOfOthers(target);
    if (others > 0) {
        if (reason)
            *reason = QStringLiteral("%1 outra(s) conexão(ões) ao banco de dados").arg(others);
        return false;
    }
    QTemporaryDir work(QDir(workFolder).filePath(QStringLiteral("reescrita-XXXXXX")));
    if (!work.isValid())
        throw Error(QStringLiteral("Não foi possível criar uma pasta de trabalho em %1.").arg(workFolder));
    const BackupResult copy = backupDatabase(target, work.filePath(QStringLiteral("reescrita.fbk")), progress);
    replaceDatabase(copy.file, target, false, &copy.rows, progress);
    return true;
}

} // namespace tavrin
