// The stock reports on a large card: each report's working table built and laid out
// beside the report's raw aggregate query alone (the best plan for that figure), at two
// sizes of card, and the inventory run beside a loop of one balance read and one counter
// write per product, each stored at once.
// The raw query of a report that lists card rows or sums per product reads the product
// columns it shows in the same statement (a join on the product code, which the engine
// does at no measurable cost), in the order the document prints them: the figure is the
// rows with their products. The raw queries are written out here, not taken from the
// reports, so that a report whose plan goes wrong shows in its ratio.
//
//   tavrin-bench reports --small FILE --large FILE [--only NAME] [--skip-loop] [--loop-products N]
//
// --only NAME runs the reports whose name contains NAME.
//
// --loop-products N walks the loop over the first N products only and scales its time to
// every product (each product costs the loop the same two units).
// FILE: databases made by `tavrin-admin build-bench-database` (e.g. 250,000 and
// 1,000,000 card rows); each is copied first, as the inventory and expiry runs write.
#include "Bench.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "reports/CountSheetReport.h"
#include "reports/EntryExitReport.h"
#include "reports/InventoryReport.h"
#include "reports/MinimumExpiryReports.h"
#include "reports/MonthlyBalanceReport.h"
#include "reports/PartnerMovementReports.h"
#include "reports/StockPositionReport.h"
#include "stock/CardQueries.h"
#include "stock/Posting.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <map>

namespace {

using namespace tavrin;
using bench::bestMs;
using bench::out;
using namespace tavrin::report;

// Reads every row of a statement, as a report's query alone would.
void readAll(Database &db, const QString &sql, const QVariantList &params)
{
    db.unit([&](Tx &tx) {
        double sink = 0;
        tx.forEach(sql, params, [&](const RowView &q) {
            sink += numberOr0(q.value(1));
            return true;
        });
        return sink;
    });
}

struct Case {
    QString name;
    std::function<void(Database &)> raw;   // the aggregate query alone
    std::function<int(Database &)> report; // working table and layout; returns pages
};

struct Timing {
    double reportMs = 0, rawMs = 0;
    int pages = 0;
};

std::vector<Case> cases(const CompanyData &company)
{
    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1), monthEnd = monthStart.addMonths(1).addDays(-1);
    const QDate yearAgo = today.addDays(-365), expiryDate = today.addDays(-200);
    // The counters are right only when the products without card rows are 0 too: the raw
    // figure is that statement and the merge.
    const QString zeroCounters = QStringLiteral(
        "UPDATE PRODUTOS P SET ESTGERAL = 0 WHERE ESTGERAL IS DISTINCT FROM 0 AND NOT EXISTS (SELECT 1 FROM ESTFIC E "
        "WHERE E.CODIGO = P.CODIGO AND E.DATA BETWEEN ? AND ?)");
    const QString zeroExpired =
        QStringLiteral("UPDATE PRODUTOS P SET ESTOQUE = 0 WHERE VALIDADE < ? AND ESTOQUE IS DISTINCT FROM 0 AND NOT "
                       "EXISTS (SELECT 1 FROM ESTFIC E WHERE E.CODIGO = P.CODIGO)");
    const QString mergeCounters = QStringLiteral(
        "MERGE INTO PRODUTOS P USING (SELECT CODIGO, COALESCE(SUM(ENTRADA), 0) - COALESCE(SUM(SAIDA), 0) AS SALDO "
        "FROM ESTFIC WHERE DATA BETWEEN ? AND ? GROUP BY CODIGO PLAN SORT (ESTFIC NATURAL)) S "
        "ON P.CODIGO = S.CODIGO WHEN MATCHED AND P.ESTGERAL IS DISTINCT FROM S.SALDO THEN UPDATE SET ESTGERAL = "
        "S.SALDO");
    const QString mergeExpired = QStringLiteral(
        "MERGE INTO PRODUTOS P USING (SELECT CODIGO, COALESCE(SUM(ENTRADA), 0) - COALESCE(SUM(SAIDA), 0) AS SALDO "
        "FROM ESTFIC GROUP BY CODIGO PLAN SORT (ESTFIC NATURAL)) S ON P.CODIGO = S.CODIGO "
        "WHEN MATCHED AND P.VALIDADE < ? AND P.ESTOQUE IS DISTINCT FROM S.SALDO THEN UPDATE SET ESTOQUE = S.SALDO");
    // Every product's balance over a period with the product columns a document prints.
    const auto wholeCard = [](const QString &productColumns) {
        return QStringLiteral("SELECT S.CODIGO, S.ENT, S.SAI, ") + productColumns +
               QStringLiteral(" FROM (SELECT CODIGO, SUM(ENTRADA) AS ENT, SUM(SAIDA) AS SAI FROM ESTFIC WHERE DATA "
                              "BETWEEN ? AND ? GROUP BY CODIGO PLAN SORT (ESTFIC NATURAL)) S LEFT JOIN PRODUTOS P ON "
                              "P.CODIGO = S.CODIGO");
    };

    std::vector<Case> all;
    all.push_back({QStringLiteral("stock position"),
                   [=](Database &db) {
                       readAll(db,
                               wholeCard(QStringLiteral("P.REFERENCIA, P.NOME, P.COR, P.CLASSE, P.IMPFISCAL, P.NCM, "
                                                        "P.UNIDADE, P.VALOR")),
                               {cardStartDate(), today});
                   },
                   [=](Database &db) {
                       WorkingTable rela = makeStockPositionTable();
                       fillStockPosition(db, {today}, rela);
                       TFormRapQui doc(rela, company, readFamilyNames(db));
                       doc.setChoices(formatDate(today), Valuation::Venda);
                       return doc.layout().pageCount();
                   }});
    all.push_back({QStringLiteral("monthly balance"),
                   [=](Database &db) {
                       readAll(db,
                               wholeCard(QStringLiteral("P.NOME, P.CLASSE, P.FORNECEDOR, P.UNIDADE, P.NCM, "
                                                        "P.IMPFISCAL, P.CUSTO")),
                               {cardStartDate(), monthStart.addDays(-1)});
                       readAll(db, cardq::groupedBalanceSql(cardq::CardPlan::DateIndex), {monthStart, monthEnd});
                   },
                   [=](Database &db) {
                       WorkingTable rela = makeMonthlyBalanceTable();
                       fillMonthlyBalance(
                           db, {monthStart, monthEnd, QStringLiteral("000000-Todos"), Valuation::Custo, false}, rela);
                       TFormBal doc(rela, company);
                       doc.setChoices(formatDate(monthStart), formatDate(monthEnd), Valuation::Custo);
                       return doc.layout().pageCount();
                   }});
    all.push_back({QStringLiteral("inventory"),
                   [=](Database &db) {
                       db.unit([&](Tx &tx) {
                           tx.exec(zeroCounters, {cardStartDate(), today});
                           tx.exec(mergeCounters, {cardStartDate(), today});
                       });
                   },
                   [=](Database &db) {
                       recomputeCounters(db, today);
                       const QueryResult rows = inventorySelection(db, QStringLiteral("000000"));
                       TFormInvQui doc(rows, company, formatDate(today), InventoryValue::Custo);
                       return doc.layout().pageCount();
                   }});
    all.push_back({QStringLiteral("count sheet"),
                   [=](Database &db) {
                       readAll(db,
                               wholeCard(QStringLiteral("P.REFERENCIA, P.NOME, P.COR, P.CUSTO, P.CLASSE, "
                                                        "P.FORNECEDOR, P.MINIMO, P.LOCACAO, P.UNIDADE")),
                               {cardStartDate(), today});
                   },
                   [=](Database &db) {
                       WorkingTable rela = makeCountSheetTable();
                       fillCountSheet(db, {}, rela);
                       TFormConQui doc(rela, company);
                       return doc.layout().pageCount();
                   }});
    all.push_back({QStringLiteral("expiry"),
                   [=](Database &db) {
                       db.unit([&](Tx &tx) {
                           tx.exec(zeroExpired, {expiryDate});
                           tx.exec(mergeExpired, {expiryDate});
                       });
                   },
                   [=](Database &db) {
                       recomputeExpiredStock(db, expiryDate);
                       const QueryResult rows = expiredRows(db, expiryDate);
                       TFormDatValidQ doc(rows, company);
                       return doc.layout().pageCount();
                   }});
    all.push_back({QStringLiteral("exits by cost centre"),
                   [=](Database &db) {
                       readAll(
                           db,
                           QStringLiteral("SELECT S.CODIGO, S.SAIDA, P.NOME, P.CLASSE, P.CUSTO FROM (SELECT CODIGO, "
                                          "SUM(SAIDA) AS SAIDA, MIN(ID) AS FIRST_ID FROM ESTFIC WHERE DATA BETWEEN ? "
                                          "AND ? AND SAIDA > 0 GROUP BY CODIGO PLAN SORT (ESTFIC NATURAL)) S LEFT "
                                          "JOIN PRODUTOS P ON P.CODIGO = S.CODIGO ORDER BY S.FIRST_ID"),
                           {yearAgo, today});
                   },
                   [=](Database &db) {
                       WorkingTable table = makeCostCentreTable();
                       buildCostCentre(db, {0, yearAgo, today, Valuation::Custo}, table);
                       TFormBalCenQui doc(table, company, readFamilyNames(db), QStringLiteral("000000 - Todos"),
                                          periodDeText(formatDate(yearAgo), formatDate(today)), Valuation::Custo);
                       return doc.layout().pageCount();
                   }});
    all.push_back({QStringLiteral("movement by client"),
                   [=](Database &db) {
                       readAll(db,
                               QStringLiteral("SELECT E.CODIGO, E.SAIDA, E.DATA, E.HISTORICO, P.NOME, P.UNIDADE, "
                                              "P.LOCACAO, P.CLASSE, P.CUSTO FROM ESTFIC E LEFT JOIN PRODUTOS P ON "
                                              "P.CODIGO = E.CODIGO WHERE E.CLIENTE = ? AND E.DATA BETWEEN ? AND ? "
                                              "PLAN SORT (JOIN (E INDEX (IX_ESTFIC_CLIENTE, IX_ESTFIC_DATA), P INDEX "
                                              "(IX_PRODUTOS_CODIGO))) ORDER BY E.ID"),
                               {1, yearAgo, today});
                   },
                   [=](Database &db) {
                       WorkingTable table = makeClientMovementTable();
                       buildClientMovement(db, {1, yearAgo, today, Valuation::Custo}, table);
                       TFormBalCliQui doc(table, company, QStringLiteral("000001 - CLIENTE 1"),
                                          periodDeText(formatDate(yearAgo), formatDate(today)), Valuation::Custo);
                       return doc.layout().pageCount();
                   }});
    for (const CardMovement kind : {CardMovement::Entries, CardMovement::Exits}) {
        const bool entries = kind == CardMovement::Entries;
        const QString quantity = entries ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA");
        all.push_back(
            {entries ? QStringLiteral("entries of the month") : QStringLiteral("exits of the month"),
             [=](Database &db) {
                 // The column name is one of two constants.
                 readAll(db,
                         QStringLiteral("SELECT E.CODIGO, E.") + quantity +
                             QStringLiteral(", E.DATA, E.NFISCAL, E.VALOR, E.HISTORICO, P.NOME, P.LOCACAO FROM ESTFIC "
                                            "E LEFT JOIN PRODUTOS P ON P.CODIGO = E.CODIGO WHERE E.DATA BETWEEN ? "
                                            "AND ? AND E.") +
                             quantity + QStringLiteral(" > 0 ORDER BY E.DATA, E.NFISCAL, E.ID"),
                         {monthStart, monthEnd});
             },
             [=](Database &db) {
                 const QueryResult rows = buildMovementList(db, {kind, monthStart, monthEnd, {}});
                 MovementListDocument doc(kind, rows, company,
                                          movementPeriodText(kind, formatDate(monthStart), formatDate(monthEnd)));
                 return doc.layout().pageCount();
             }});
    }
    all.push_back({QStringLiteral("movement by supplier"),
                   [=](Database &db) {
                       readAll(
                           db,
                           QStringLiteral("SELECT F.PROD, P.CUSTO, P.NOME, P.UNIDADE, P.CLASSE FROM FORNEPROD F "
                                          "LEFT JOIN PRODUTOS P ON P.CODIGO = F.PROD WHERE F.FORNE = ? ORDER BY F.ID"),
                           {1});
                       readAll(db,
                               QStringLiteral("SELECT E.CODIGO, SUM(E.ENTRADA), SUM(E.SAIDA) FROM (SELECT DISTINCT "
                                              "PROD FROM FORNEPROD WHERE FORNE = ?) F JOIN ESTFIC E ON E.CODIGO = "
                                              "F.PROD WHERE E.DATA BETWEEN ? AND ? GROUP BY E.CODIGO"),
                               {1, yearAgo, today});
                   },
                   [=](Database &db) {
                       WorkingTable table = makeSupplierMovementTable();
                       buildSupplierMovement(db, {1, yearAgo, today, Valuation::Custo}, table);
                       TFormBalFor doc(table, company, QStringLiteral("00001 - FORNECEDOR 1 LTDA"), Valuation::Custo);
                       return doc.layout().pageCount();
                   }});
    return all;
}

// The inventory as a loop: every counter set to 0 and stored at once, then one balance
// read and one counter write per product, each in a unit of its own.
// With `limit` > 0 only the first `limit` products are walked (the time is then that
// of those alone).
double perProductLoopMs(Database &db, const QDate &ate, int limit, int *walked)
{
    QElapsedTimer t;
    t.start();
    std::vector<std::pair<int, QString>> products;
    for (const Record &r : db.select(QStringLiteral("SELECT ID, CODIGO FROM PRODUTOS ORDER BY ID")))
        if (limit <= 0 || int(products.size()) < limit)
            products.emplace_back(r.value(0).toInt(), r.value(1).toString());
    *walked = int(products.size());
    for (const auto &[id, codigo] : products)
        db.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 0 WHERE ID = ?"), {id});
    for (const auto &[id, codigo] : products)
        db.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = ? WHERE ID = ?"), {SaldoEstoque(db, codigo, ate), id});
    return t.nsecsElapsed() / 1e6;
}

int runReports(const QStringList &args)
{
    const QString small = bench::option(args, QStringLiteral("--small"));
    const QString large = bench::option(args, QStringLiteral("--large"));
    if (small.isEmpty() || large.isEmpty()) {
        QTextStream(stderr)
            << "uso: tavrin-bench reports --small ARQUIVO --large ARQUIVO [--skip-loop] [--loop-products N]\n";
        return 2;
    }
    QTemporaryDir dir;
    std::map<QString, std::pair<Timing, Timing>> results; // small, large
    std::vector<QString> order;
    std::pair<qint64, qint64> cardRows{0, 0};
    double inventoryMs = 0, loopMs = 0;
    const QString only = bench::option(args, QStringLiteral("--only"));
    const int loopLimit = bench::option(args, QStringLiteral("--loop-products"), QStringLiteral("0")).toInt();
    int walked = 0, allProducts = 0;
    try {
        for (int size = 0; size < 2; ++size) {
            const QString file = dir.filePath(size == 0 ? QStringLiteral("small.fdb") : QStringLiteral("large.fdb"));
            if (!bench::prepareDatabase(size == 0 ? small : large, file, 0, 0))
                return 1;
            Database db;
            db.open(file, QStringLiteral("SYSDBA"), QString());
            // Validity dates spread over the last 400 days: about half expired 200 days ago.
            db.exec(QStringLiteral("UPDATE PRODUTOS SET VALIDADE = CURRENT_DATE - MOD(ID, 400)"));
            (size == 0 ? cardRows.first : cardRows.second) =
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTFIC")).toLongLong();
            const CompanyData company = readCompany(db);
            for (const Case &c : cases(company)) {
                if (!only.isEmpty() && !c.name.contains(only))
                    continue;
                Timing t;
                // The best of several runs, taken in turns so that a slow moment of the
                // machine falls on neither side alone: at least five, and for the quick
                // reports as many as fit in two seconds (at most 25).
                t.rawMs = t.reportMs = 1e300;
                double spentMs = 0;
                for (int run = 0; run < 25 && (run < 5 || spentMs < 2000); ++run) {
                    const double raw = bestMs(1, [&] { c.raw(db); });
                    const double report = bestMs(1, [&] { t.pages = c.report(db); });
                    t.rawMs = std::min(t.rawMs, raw);
                    t.reportMs = std::min(t.reportMs, report);
                    spentMs += raw + report;
                }
                QTextStream(stderr) << c.name << " (" << (size == 0 ? "small" : "large") << "): report " << t.reportMs
                                    << " ms, raw " << t.rawMs << " ms\n";
                if (size == 0) {
                    results[c.name].first = t;
                    order.push_back(c.name);
                } else {
                    results[c.name].second = t;
                }
            }
            if (size == 1) {
                inventoryMs = bestMs(2, [&] { recomputeCounters(db, QDate::currentDate()); });
                allProducts = db.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")).toInt();
                if (!args.contains(QStringLiteral("--skip-loop")))
                    loopMs = perProductLoopMs(db, QDate::currentDate(), loopLimit, &walked);
            }
        }
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }

    const auto ms = [](double v) { return QString::number(v, 'f', 0) + QStringLiteral(" ms"); };
    double worst = 0;
    for (const QString &name : order) {
        const auto &[s, l] = results[name];
        const double ratio = l.reportMs / std::max(1e-9, l.rawMs);
        worst = std::max(worst, ratio);
        out() << name << ": " << cardRows.first << " card rows " << ms(s.reportMs) << " (raw " << ms(s.rawMs) << "), "
              << cardRows.second << " card rows " << ms(l.reportMs) << " (raw " << ms(l.rawMs) << ", " << l.pages
              << " pages), growth " << QString::number(l.reportMs / std::max(1e-9, s.reportMs), 'f', 2) << "x for "
              << QString::number(double(cardRows.second) / std::max<qint64>(1, cardRows.first), 'f', 1)
              << "x the rows; ratio " << QString::number(ratio, 'f', 2) << Qt::endl;
    }
    if (loopMs > 0) {
        // A partial loop is scaled to every product: its cost is one unit per product.
        const double wholeLoopMs = loopMs * allProducts / std::max(1, walked);
        out() << "inventory run " << ms(inventoryMs) << " for " << allProducts << " products; per-product loop "
              << ms(loopMs) << " for " << walked << " products";
        if (walked < allProducts)
            out() << " (" << ms(wholeLoopMs) << " for all, scaled)";
        out() << Qt::endl
              << "inventory speedup " << QString::number(wholeLoopMs / std::max(1e-9, inventoryMs), 'f', 1) << Qt::endl;
    }
    out() << "reports ratio " << QString::number(worst, 'f', 2) << Qt::endl;
    return 0;
}

} // namespace

TAVRIN_BENCH("reports", runReports)
