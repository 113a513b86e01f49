// The stock check on a large database: every product's counter beside its card balance in
// one grouped pass, against the same figures read one product at a time (measured on a
// sample and scaled to every product).
//
//   tavrin-bench verify [--database FILE] [--products N] [--rows N] [--sample N]
//
// A given database is copied first.
#include "Bench.h"

#include "data/Database.h"
#include "stock/Posting.h"
#include "stock/Reconciliation.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using namespace tavrin;

int verifyBench(const QStringList &args)
{
    QTextStream out(stdout);
    const int sample = std::max(1, bench::option(args, QStringLiteral("--sample"), QStringLiteral("500")).toInt());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("verify.fdb"));
    if (!bench::prepareDatabase(args, file, 20000, 1000000))
        return 1;
    try {
        Database db;
        db.open(file, QStringLiteral("SYSDBA"), QString());
        // Some counters off, as kit movements and corrections leave them.
        db.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = COALESCE(ESTGERAL, 0) + 1 WHERE MOD(ID, 97) = 0"));
        (void)reconcileStock(db); // warm the cache as the second run of an operator would

        QElapsedTimer t;
        t.start();
        const StockReconciliation r = reconcileStock(db);
        const double groupedS = t.nsecsElapsed() / 1e9;
        out << summaryLine(r) << " in " << QString::number(groupedS, 'f', 2) << " s" << Qt::endl;

        std::vector<QString> codes;
        for (const Record &rec : db.select(QStringLiteral("SELECT FIRST ? CODIGO FROM PRODUTOS ORDER BY ID"), {sample}))
            codes.push_back(rec.value(0).toString());
        t.restart();
        for (const QString &c : codes)
            (void)SaldoEstoque(db, c, QDate::currentDate());
        const double perProductS = t.nsecsElapsed() / 1e9 * double(r.products) / double(codes.size());
        out << "one product at a time: " << QString::number(perProductS, 'f', 1) << " s for " << r.products
            << " products (from " << codes.size() << ")" << Qt::endl;
        out << "verify ratio " << QString::number(groupedS / perProductS, 'f', 3) << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

TAVRIN_BENCH("verify", verifyBench)
