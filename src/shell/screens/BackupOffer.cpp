/*
 * Offers the scheduled backup and carries it out on a yes. The steps depend on their order: the
 * day is marked, the question asked, the connection closed, the copy made, and old copies pruned
 * last. The connection is not opened again here, so the caller must be done with the database.
 */
#include "shell/screens/BackupOffer.h"

#include "data/Database.h"
#include "data/Settings.h"
#include "maintenance/Backup.h"
#include "maintenance/ScheduledBackup.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/ProgressWork.h"
#include "ui/UserPrompt.h"

#include <QDir>

namespace tavrin {

bool offerScheduledBackup(AppContext &ctx, QWidget *parent)
{
    const QString title = QStringLiteral("Cópia de segurança");
    // Copied while the connection is open, since the name is still needed after the close.
    const DatabaseTarget target{ctx.db.databaseName(), ctx.settings.databaseUser(), ctx.settings.databasePassword()};
    const QDate today = QDate::currentDate();
    if (target.name.isEmpty() || !scheduledBackupDue(ctx.settings, target.filePath(), today))
        return false;
    // Marked before the question, so neither a refusal nor a failed copy brings the offer back
    // today.
    markBackupOffered(ctx.settings, today);
    if (!ctx.prompt.questionYesPreselected(QStringLiteral("Fazer a cópia de segurança agora?"), title))
        return false;
    return guarded(ctx.prompt, [&] {
        const QString folder = installationBackupFolder(ctx.settings);
        makePrivateFolder(folder);
        const QString file = datedBackupFile(folder, target.filePath(), QDateTime::currentDateTime());
        ctx.db.close();
        runWithProgress(parent, title, 3, [&](const ProgressStep &step) {
            backupDatabase(target, file, step);
            step(QStringLiteral("Cópia conferida"));
        });
        // An exception from the copy skips this line, which keeps the older copies.
        pruneBackups(folder, target.filePath(), readBackupSchedule(ctx.settings).manter);
        ctx.prompt.message(QStringLiteral("Cópia de segurança conferida: %1").arg(QDir::toNativeSeparators(file)),
                           title);
    });
}

} // namespace tavrin
