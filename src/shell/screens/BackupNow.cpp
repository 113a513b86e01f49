/*
 * Makes a backup of the station's database on request, with a busy window while it runs and a
 * summary at the end. The name comes from the station's settings, not from the open connection.
 * For a local file the connection is closed before the copy and opened again when the guarded
 * block ends, whatever the outcome.
 */
#include "shell/screens/BackupNow.h"

#include "data/Database.h"
#include "data/Settings.h"
#include "maintenance/Backup.h"
#include "shell/Session.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/UserPrompt.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QProgressDialog>

namespace tavrin {

void runBackupNow(AppContext &ctx, QWidget *parent)
{
    DatabaseTarget source;
    source.name = stationDatabaseName(ctx.settings);
    source.user = ctx.settings.databaseUser();
    source.password = ctx.settings.databasePassword();
    const QString file = datedBackupFile(ctx.settings.filePath(QStringLiteral("backups")), source.filePath(),
                                         QDateTime::currentDateTime());

    // The null button text leaves out the cancel button, and the range 0 to 0 shows a busy bar
    // without a percentage.
    QProgressDialog progress(QStringLiteral("Fazendo a cópia de segurança..."), QString(), 0, 0, parent);
    progress.setObjectName(QStringLiteral("progressoBackup"));
    progress.setWindowTitle(QStringLiteral("Cópia de segurança"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();
    // Lets the window be painted before the copy occupies this thread.
    QApplication::processEvents();

    // Read before the close below, because the reopening needs the name.
    const QString openName = ctx.db.isOpen() ? ctx.db.databaseName() : QString();
    const bool letGo = !source.isRemote() && !openName.isEmpty();
    BackupResult result;
    const bool ok = guarded(ctx.prompt, [&] {
        // The destructor runs on a normal end and on an exception alike. Its own guarded call
        // keeps a failed reopening from throwing out of a destructor, and an empty name means
        // there is nothing to reopen.
        struct Reopen {
            AppContext &ctx;
            QString name;
            ~Reopen()
            {
                if (!name.isEmpty() && !ctx.db.isOpen())
                    guarded(ctx.prompt,
                            [&] { ctx.db.open(name, ctx.settings.databaseUser(), ctx.settings.databasePassword()); });
            }
        } reopen{ctx, letGo ? openName : QString()};
        if (letGo)
            ctx.db.close();
        result = backupDatabase(source, file, [&](const QString &line) {
            progress.setLabelText(line);
            QApplication::processEvents();
        });
    });
    progress.close();
    if (!ok)
        return;
    // Three tables with 10, 0 and 5 rows are reported as 3 tables and 15 rows.
    qint64 rows = 0;
    for (const qint64 n : result.rows)
        rows += n;
    ctx.prompt.message(QStringLiteral("Cópia de segurança conferida:\n%1\n(%2 tabelas, %3 linhas)")
                           .arg(QDir::toNativeSeparators(result.file))
                           .arg(result.rows.size())
                           .arg(rows),
                       QStringLiteral("Cópia de segurança"));
}

} // namespace tavrin
