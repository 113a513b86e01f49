// The product export on a large database: every product's cells with its stock from one
// grouped read of the whole card, written to an .xlsx, against the stock read one product
// at a time (measured on a sample and scaled to every product).
//
//   tavrin-bench export [--database FILE] [--products N] [--rows N] [--sample N]
//
// A given database is copied first.
#include "Bench.h"

#include "data/Database.h"
#include "export/SpreadsheetExport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using namespace tavrin;

int exportBench(const QStringList &args)
{
    QTextStream out(stdout);
    const int sample = std::max(1, bench::option(args, QStringLiteral("--sample"), QStringLiteral("500")).toInt());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.fdb"));
    if (!bench::prepareDatabase(args, file, 20000, 1000000))
        return 1;
    try {
        Database db;
        db.open(file, QStringLiteral("SYSDBA"), QString());
        (void)exportCells(db, ExportKind::Products); // warm the cache

        QElapsedTimer t;
        t.start();
        const ExportSheet sheet = exportCells(db, ExportKind::Products);
        const double readS = t.nsecsElapsed() / 1e9;
        t.restart();
        QString error;
        const QString xlsx = dir.filePath(QStringLiteral("Produtos.xlsx"));
        if (!writeSheet(sheet, xlsx, &error)) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        const double writeS = t.nsecsElapsed() / 1e9;
        out << sheet.rows.size() << " products: cells read in " << QString::number(readS, 'f', 2) << " s, written in "
            << QString::number(writeS, 'f', 2) << " s (" << QFileInfo(xlsx).size() / 1024 << " KiB)" << Qt::endl;

        std::vector<QString> codes;
        for (const Record &rec : db.select(QStringLiteral("SELECT FIRST ? CODIGO FROM PRODUTOS ORDER BY ID"), {sample}))
            codes.push_back(rec.value(0).toString());
        t.restart();
        for (const QString &c : codes)
            (void)db.scalar(QStringLiteral("SELECT SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)) FROM ESTFIC "
                                           "WHERE CODIGO = ?"),
                            {c});
        const double perProductS = t.nsecsElapsed() / 1e9 * double(sheet.rows.size()) / double(codes.size());
        out << "stock one product at a time: " << QString::number(perProductS, 'f', 1) << " s for " << sheet.rows.size()
            << " products (from " << codes.size() << ")" << Qt::endl;
        out << "export ratio " << QString::number((readS + writeS) / (perProductS + writeS), 'f', 3) << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

TAVRIN_BENCH("export", exportBench)
