// sped-inventory: the inventory of a date as the accountant's EFD file (units, items and the
// inventory block).
#include "AdminCommand.h"

#include "data/Database.h"
#include "reports/SpedInventory.h"

#include <QDir>

using namespace tavrin;
using namespace tavrin::admin;

namespace {

int spedInventoryCommand(CommandContext &ctx)
{
    const QString dateText = option(ctx.args, QStringLiteral("--date"));
    // A missing --date gives an empty text, which is as invalid as 31/02/2026, so this one test
    // covers both.
    const QDate date = QDate::fromString(dateText, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid()) {
        err() << "Informe a data do inventário: --date DD/MM/AAAA\n";
        return 2;
    }
    const QString to = option(ctx.args, QStringLiteral("--to"));
    if (to.isEmpty()) {
        err() << "Informe o arquivo a gravar: --to ARQUIVO\n";
        return 2;
    }
    // Lower-cased first, so "Custo" is accepted too. Any third value is refused here, which lets
    // the choice below treat everything but "custo" as the average cost.
    const QString valor = option(ctx.args, QStringLiteral("--valor"), QStringLiteral("medio")).toLower();
    if (valor != QLatin1String("medio") && valor != QLatin1String("custo")) {
        err() << "--valor aceita medio (custo médio, o padrão) ou custo (custo real)\n";
        return 2;
    }
    Database db;
    openDatabase(ctx, db);
    // The whole inventory is built before the output is written, so a database fault here comes
    // before writeSpedInventory is called.
    const SpedInventory inv =
        buildSpedInventory(db, date, valor == QLatin1String("custo") ? SpedValue::Custo : SpedValue::Medio);
    QString error;
    // A failed write gives 1, while bad arguments give 2.
    if (!writeSpedInventory(inv, to, &error)) {
        err() << "Não foi possível gravar " << QDir::toNativeSeparators(to) << ": " << error << "\n";
        return 1;
    }
    // The summary comes after the write, so it is printed only for a file that was written.
    for (const QString &l : spedSummary(inv))
        out() << l << "\n";
    out() << "Arquivo gravado: " << QDir::toNativeSeparators(to) << "\n";
    return 0;
}

} // namespace

TAVRIN_ADMIN_COMMAND("sped-inventory",
                     "sped-inventory --date DD/MM/AAAA --to ARQUIVO [--valor medio|custo] [--database ARQUIVO]",
                     spedInventoryCommand)
