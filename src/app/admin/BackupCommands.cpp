// Backing up and restoring the installation's database with Firebird's gbak.
#include "AdminCommand.h"

#include "data/Database.h"
#include "maintenance/Backup.h"
#include "maintenance/ScheduledBackup.h"
#include "shell/Session.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>

using namespace tavrin;
using namespace tavrin::admin;

namespace {

// The database as a station opens it: --database, else the installation's file on the
// server that SetupRede.Ini names (the local file when it names none).
DatabaseTarget stationTarget(const CommandContext &ctx)
{
    DatabaseTarget t;
    t.user = ctx.settings.databaseUser();
    t.password = ctx.settings.databasePassword();
    // A name given with --database is taken as typed and SetupRede.Ini is not read; only without
    // it are the server's address and the settings' file joined into one name.
    const QString given = option(ctx.args, QStringLiteral("--database"));
    if (!given.isEmpty()) {
        t.name = given;
    } else {
        const QString address = shownServerAddress(ctx.settings.filePath(QStringLiteral("SetupRede.Ini")),
                                                   ctx.settings.defaultServerAddress());
        t.name = composeDatabaseName(address, ctx.settings.databaseFile());
    }
    return t;
}

// Handed to backupDatabase and restoreDatabase as their progress callback. The flush puts each
// line on the screen as it comes, even when the output is buffered.
void progressLine(const QString &line)
{
    out() << line << "\n";
    out().flush();
}

// The counts hold one entry for each table, so the callers print size() as the tables and this sum
// as the rows; no entries give 0. The sum is 64-bit so that large tables together do not overflow
// an int.
qint64 totalRows(const RowCounts &rows)
{
    qint64 n = 0;
    for (const qint64 v : rows)
        n += v;
    return n;
}

int backupCommand(CommandContext &ctx)
{
    const DatabaseTarget source = stationTarget(ctx);
    {
        // Its faults (server, password, the file held here, damage) in Portuguese, before gbak
        // tells them in its own words.
        Database db;
        // The name is passed so that the check opens the same database the backup reads. The block
        // ends the Database object before backupDatabase starts.
        openDatabase(ctx, db, source.name);
    }
    // A file given with --to is used as it stands. Without it the backup folder is made first,
    // then a name is built from the source file and the current time.
    QString file = option(ctx.args, QStringLiteral("--to"));
    if (file.isEmpty()) {
        const QString folder = installationBackupFolder(ctx.settings);
        makePrivateFolder(folder);
        file = datedBackupFile(folder, source.filePath(), QDateTime::currentDateTime());
    }
    QElapsedTimer t;
    t.start();
    const BackupResult r = backupDatabase(source, file, progressLine);
    out() << "Cópia de segurança conferida: " << QDir::toNativeSeparators(r.file) << " (" << r.rows.size()
          << " tabelas, " << totalRows(r.rows) << " linhas, " << QString::number(t.elapsed() / 1000.0, 'f', 1)
          << " s); soma de verificação em " << QDir::toNativeSeparators(checksumFileOf(r.file)) << "\n";
    return 0;
}

int restoreCommand(CommandContext &ctx)
{
    // args[0] is the command's own name, so the file must come right after it: "restore
    // --sem-verificacao a.fbk" gets the usage line and exit code 2, before anything is touched.
    if (ctx.args.size() < 2 || ctx.args[1].startsWith(QLatin1String("--"))) {
        err() << "uso: tavrin-admin restore ARQUIVO.fbk [--sem-verificacao] [--database ARQUIVO]\n";
        return 2;
    }
    const DatabaseTarget target = stationTarget(ctx);
    const RowCounts rows =
        restoreDatabase(ctx.args[1], target, progressLine, hasFlag(ctx.args, QStringLiteral("--sem-verificacao")));
    out() << "Banco de dados restaurado em " << target.name << " (" << rows.size() << " tabelas, " << totalRows(rows)
          << " linhas); o banco substituído ficou em " << target.filePath() << ".anterior\n";
    return 0;
}

} // namespace

// The macro makes a constant whose initialiser registers the command before main() runs. Its name
// ends in the line number, so two registrations in a file need lines of their own.
TAVRIN_ADMIN_COMMAND("backup", "backup [--to ARQUIVO.fbk] [--database ARQUIVO]", backupCommand)
TAVRIN_ADMIN_COMMAND("restore", "restore ARQUIVO.fbk [--sem-verificacao] [--database ARQUIVO]", restoreCommand)
