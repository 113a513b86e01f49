// import-nfe: NF-e files, one or a folder, posted as invoices when nothing needs an answer;
// --dry-run tells what would happen and changes nothing.
#include "AdminCommand.h"

#include "data/Database.h"
#include "invoices/nfe/NfeBatch.h"

#include <QDir>
#include <QFileInfo>

using namespace tavrin;
using namespace tavrin::admin;

namespace {

int importNfeCommand(CommandContext &ctx)
{
    const bool dryRun = hasFlag(ctx.args, QStringLiteral("--dry-run"));
    const QString operador = option(ctx.args, QStringLiteral("--operador"), QStringLiteral("TAVRIN-ADMIN"));
    QString path;
    for (int i = 1; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args[i];
        // The value after these options is skipped, or in "notas --operador MARIA" the name MARIA
        // would replace "notas" as the path. A new option with a separate value must be added
        // here.
        if (a == QLatin1String("--operador") || a == QLatin1String("--database")) {
            ++i;
            continue;
        }
        if (!a.startsWith(QLatin1String("--")))
            path = a;
    }
    // Checked before the database is opened, so a mistyped path costs no connection.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        err() << "Informe um arquivo .xml ou uma pasta que exista"
              << (path.isEmpty() ? QString() : QStringLiteral(": ") + QDir::toNativeSeparators(path)) << ".\n";
        return 2;
    }
    Database db;
    openDatabase(ctx, db);
    const QStringList files = nfeFilesOf(path);
    int posted = 0, skipped = 0, refused = 0;
    for (const QString &file : files) {
        // Files are handled one by one, and a refused file does not stop those after it.
        const NfeFileResult r = importNfeFile(db, file, dryRun, operador);
        for (const QString &line : r.lines)
            out() << line << "\n";
        // Shows each file's result before the next one starts, which matters for a large folder.
        out().flush();
        switch (r.status) {
        case NfeFileResult::Posted:
        // Ready is counted with Posted so that a dry run's summary has the same form as a real
        // one; the note printed below explains the word.
        case NfeFileResult::Ready:
            ++posted;
            break;
        case NfeFileResult::Skipped:
            ++skipped;
            break;
        case NfeFileResult::Refused:
            ++refused;
            break;
        }
    }
    if (dryRun)
        out() << "(--dry-run: nada foi lançado; \"posted\" conta as notas prontas para lançar)\n";
    out() << "import-nfe: " << files.size() << " files, " << posted << " posted, " << skipped << " skipped, " << refused
          << " refused\n";
    // One refused file is enough for exit code 1. Skipped files do not count as a failure, and a
    // folder without files gives 0.
    return refused > 0 ? 1 : 0;
}

} // namespace

TAVRIN_ADMIN_COMMAND("import-nfe", "import-nfe [--dry-run] [--operador NOME] [--database ARQUIVO] ARQUIVO.xml|PASTA",
                     importNfeCommand)
