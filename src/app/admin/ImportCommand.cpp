// import-products: a spreadsheet of products into the catalogue, as the import screen does.
#include "AdminCommand.h"

#include "catalogue/import/ProductImport.h"
#include "data/Database.h"
#include "data/Helpers.h"

#include <QDir>
#include <QFileInfo>

using namespace tavrin;
using namespace tavrin::admin;

namespace {

// Returns 2 for bad arguments and 1 for a SheetError. Rows with errors are listed and counted but
// still give 0, so a script has to read the summary line to notice them.
int importProductsCommand(CommandContext &ctx)
{
    const QStringList files = [&] {
        QStringList f;
        for (int i = 1; i < ctx.args.size(); ++i) {
            const QString &a = ctx.args.at(i);
            // These options take their value from the next argument, which is skipped too;
            // otherwise "--stock-date 01/02/2026 a.csv" would count as two files. The
            // "--name=VALUE" form is one argument and is dropped by the "--" test. A new option
            // with a separate value must be added here.
            if (a == u"--stock-date" || a == u"--database") {
                ++i;
                continue;
            }
            if (!a.startsWith(u"--"))
                f << a;
        }
        return f;
    }();
    if (files.size() != 1) {
        err() << "Informe um arquivo: import-products ARQUIVO.csv|ARQUIVO.xlsx\n";
        return 2;
    }
    ImportOptions options;
    options.updateExisting = hasFlag(ctx.args, QStringLiteral("--update"));
    options.createFamilies = hasFlag(ctx.args, QStringLiteral("--create-families"));
    const QString dateText = option(ctx.args, QStringLiteral("--stock-date"));
    // Without --stock-date the default of ImportOptions stays.
    if (!dateText.isEmpty()) {
        const std::optional<QDate> d = parseDate(dateText);
        if (!d) {
            err() << "Data inválida: " << dateText << "\n";
            return 2;
        }
        options.stockDate = *d;
    }
    const bool dryRun = hasFlag(ctx.args, QStringLiteral("--dry-run"));
    const QString path = files.front();
    try {
        // The sheet is read and its columns matched before the database is opened, so an
        // unreadable file ends the command without a connection.
        const Sheet sheet = readSheet(path);
        const ColumnMapping mapping = mappingFor(ctx.settings, sheet.header);
        out() << "Colunas: " << mappingText(sheet.header, mapping) << "\n";
        Database db;
        openDatabase(ctx, db);
        // The plan settles the state of each row; the listing, the dry run and the import all work
        // from it.
        const ImportPlan plan = planImport(db, sheet, mapping, options);
        for (const ImportRow &r : plan.rows) {
            // Rows with neither an error nor a note are not listed, only counted.
            if (r.state == RowState::Error)
                out() << "linha " << r.line << ": erro: " << r.reason << "\n";
            else if (!r.notes.isEmpty())
                out() << "linha " << r.line << ": " << stateText(r.state) << " " << r.codigo << ": "
                      << r.notes.join(QStringLiteral("; ")) << "\n";
        }
        if (!plan.newFamilies.isEmpty())
            out() << "Famílias novas: " << plan.newFamilies.join(QStringLiteral(", ")) << "\n";
        ImportResult result;
        // A dry run takes its counts from the plan and never reaches runImport. The error count
        // below comes from the plan in both cases.
        if (dryRun) {
            result.added = plan.count(RowState::New);
            result.updated = plan.count(RowState::Update);
        } else {
            // Only the file's name is passed on, without its folder.
            result = runImport(db, plan, options, QStringLiteral("TAVRIN-ADMIN"), QFileInfo(path).fileName());
        }
        out() << "import-products: " << plan.rows.size() << " rows, " << result.added << " added, " << result.updated
              << " updated, " << plan.count(RowState::Error) << " errors" << (dryRun ? " (nada gravado)" : "") << "\n";
        return 0;
    } catch (const SheetError &e) {
        err() << e.text << "\n";
        return 1;
    }
}

} // namespace

TAVRIN_ADMIN_COMMAND("import-products",
                     "import-products ARQUIVO.csv|ARQUIVO.xlsx [--dry-run] [--update] [--create-families] "
                     "[--stock-date DD/MM/AAAA] [--database ARQUIVO]",
                     importProductsCommand)
