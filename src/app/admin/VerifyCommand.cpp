// verify-stock: each product's stock counter beside its card balance, changing nothing.
#include "AdminCommand.h"

#include "data/CompanyRow.h"
#include "data/Database.h"
#include "engine/Export.h"
#include "engine/Report.h"
#include "stock/Reconciliation.h"

#include <QDir>

using namespace tavrin;
using namespace tavrin::admin;

namespace {

// Differences go to standard output one line each, followed by the summary. The exit code is 0
// whether or not differences were found; 1 means the PDF could not be written, in which case the
// summary line is not printed.
int verifyStockCommand(CommandContext &ctx)
{
    Database db;
    openDatabase(ctx, db);
    const StockReconciliation r = reconcileStock(db);
    for (const StockDifference &d : r.differences)
        out() << differenceLine(d) << "\n";
    // main looks for the same --report prefix before it creates the application, because laying
    // out the PDF needs the GUI kind.
    const QString pdf = option(ctx.args, QStringLiteral("--report"));
    if (!pdf.isEmpty()) {
        const QString company = readCompanyRow(db).empresa.trimmed();
        ReconciliationReport rep(r, company);
        QString error;
        if (!report::writePdf(report::layout(rep.report()), pdf, {}, &error)) {
            err() << "Não foi possível gravar o relatório " << QDir::toNativeSeparators(pdf) << ": " << error << "\n";
            return 1;
        }
    }
    out() << summaryLine(r) << "\n";
    return 0;
}

} // namespace

TAVRIN_ADMIN_COMMAND("verify-stock", "verify-stock [--report ARQUIVO.pdf] [--database ARQUIVO]", verifyStockCommand)
