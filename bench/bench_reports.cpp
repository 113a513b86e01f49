// The stock reports on a large card: each report's working table built and laid out
// beside the report's raw query alone, at two or three sizes of card, and the inventory run
// beside a loop of one balance read and one counter write per product, each stored at once.
// The raw side is the read the report itself makes, written out here as plain statements
// (not taken from the reports, so that a report whose plan goes wrong shows in its ratio),
// each row read through the data layer as the report reads it, every column of it; what the
// report adds on top (its working table, its document) is the difference. A report is timed
// until its document is laid out, when the screen shows it; freeing the document and the
// rows, which the screen does once the preview closes, is timed apart ("freed after in"):
// - stock position, count sheet: the card's sums per product to today (ESTSALDO less the
//   later months of ESTMES and the rest of the current month's card rows, through the date
//   index) joined with the product columns the document prints, in code order;
// - monthly balance: the balance before the month and the month's movements in one
//   statement (both from the sums), with the product columns;
// - inventory: the counter update (products without card rows to 0, the others merged
//   from the sums), then the products it lists read in its order (class, Brazilian name);
// - expiry: the expired products' counters set from their sums, then the expired products
//   with stock read in class order;
// - the listing reports: their card rows with the product columns they show, in the order
//   the document prints them (the cost centre's sums per product over a year).
// For the reports that sum the card per product the query that sums the whole card, as they
// read it before the sums were kept, is timed beside it ("whole-card").
// Databases built with `build-bench-database --card-rows N` spread their rows over the same
// five years whatever their size, so a month holds sixteen times the rows at sixteen times
// the card: a listing's time follows the rows it lists (its pages, printed at each size).
// Built with `--years Y --rows-per-month R` the card grows in years at a constant density,
// and a listing of a month or a year should take about the same at every size ("listing
// growth", the worst of the listing reports' time on the largest over the smallest).
// On the large database each report that sums the card per product is also built with the
// sums switched off (their trigger inactive: the reports then read the card itself, as
// before), and its figures must be the same; a difference fails the benchmark.
//
//   tavrin-bench reports --small FILE --large FILE [--huge FILE] [--only NAME] [--skip-loop]
//                        [--loop-products N]
//
// --only NAME runs the reports whose name contains NAME.
//
// --loop-products N walks the loop over the first N products only and scales its time to
// every product (each product costs the loop the same two units).
// FILE: databases made by `tavrin-admin build-bench-database` (e.g. 250,000, 1,000,000 and
// 4,000,000 card rows); each is copied first, as the inventory and expiry runs write.
// "growth" is the worst ratio of a grouped report's time on the largest database over its
// time on the small one; "worst at 1M" the slowest grouped report on the large one.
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
#include <memory>
#include <set>

namespace {

using namespace tavrin;
using bench::bestMs;
using bench::out;
using namespace tavrin::report;

// Reads every row of a statement in a read-only unit, as a report's query alone would:
// every column of every row is taken out (a column is converted only when it is read, and
// each report reads every column it selects).
void readAll(Database &db, const QString &sql, const QVariantList &params)
{
    db.readUnit([&](Tx &tx) {
        qint64 sink = 0;
        tx.forEach(sql, params, [&](const RowView &q) {
            for (int i = 0; i < q.count(); ++i)
                sink += q.at(i).metaType().id();
            return true;
        });
        return sink;
    });
}

// What a report run built: its document and the rows it laid out. The screens free them when
// the preview closes, after the operator has the report, so they are freed here once the
// report's timer has stopped, and that freeing is timed apart.
using Kept = std::vector<std::shared_ptr<void>>;
template <class... Parts> int keep(Kept &kept, Document &&doc, Parts &&...parts)
{
    const int pages = doc.pageCount();
    kept.push_back(std::make_shared<Document>(std::move(doc)));
    (kept.push_back(std::make_shared<std::decay_t<Parts>>(std::forward<Parts>(parts))), ...);
    return pages;
}

struct Case {
    QString name;
    std::function<void(Database &)> raw;           // the aggregate query alone
    std::function<int(Database &, Kept &)> report; // working table and layout; returns pages
    // Reports that sum the card per product: the query over the whole card, and the
    // figures the report computes (its working table, or the counters its run stores).
    std::function<void(Database &)> wholeCard = {};
    std::function<QStringList(Database &)> figures = {};
};

struct Timing {
    double reportMs = 0, rawMs = 0, wholeCardMs = 0, freeMs = 0;
    double ratio = 0; // the median of the runs' own ratios
    int pages = 0;
};

// Every visible row of a working table, field by field.
QStringList rowsOf(const Source &table)
{
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList fields;
        for (int f = 0; f < table.fieldNames().size(); ++f)
            fields << table.value(r, f).toString();
        rows << fields.join(u'|');
    }
    return rows;
}

// The stored figure of every product, in ID order.
QStringList productFigures(Database &db, const QString &column)
{
    QStringList rows;
    // The column is one of two constants of the cases.
    for (const auto &r :
         db.select(QStringLiteral("SELECT CODIGO, ") + column + QStringLiteral(" FROM PRODUTOS ORDER BY ID")))
        rows << r.value(0).toString() + u'|' + r.value(1).toString();
    return rows;
}

// The card's sums per product over a period, the way the reports read them: a product's
// sums from the card's first day to a date are its ESTSALDO row less the months after the
// date's month (ESTMES) and the rest of the date's month (card rows through the date index);
// a whole month is its ESTMES rows. N counts the rows.
QString sumsToDateParts()
{
    return QStringLiteral(
        "SELECT CODIGO, ENTRADA AS ENT, SAIDA AS SAI, LINHAS AS N FROM ESTSALDO UNION ALL SELECT "
        "CODIGO, -ENTRADA AS ENT, -SAIDA AS SAI, -LINHAS AS N FROM ESTMES WHERE MES >= ? UNION ALL "
        "SELECT CODIGO, -ENTRADA AS ENT, -SAIDA AS SAI, -1 AS N FROM ESTFIC WHERE DATA BETWEEN ? AND ?");
}
// Per product in code order: CODIGO, ENT, SAI, N; only the products with rows in the period
// unless `everyProduct`.
QString sumsToDate(bool everyProduct = false)
{
    return QStringLiteral("SELECT CODIGO, SUM(ENT), SUM(SAI), SUM(N) FROM (") + sumsToDateParts() +
           QStringLiteral(") GROUP BY CODIGO") + (everyProduct ? QString() : QStringLiteral(" HAVING SUM(N) > 0")) +
           QStringLiteral(" ORDER BY CODIGO");
}
QVariantList sumsToDateParams(const QDate &date)
{
    const QDate nextMonth = QDate(date.year(), date.month(), 1).addMonths(1);
    return {nextMonth, date.addDays(1), nextMonth.addDays(-1)};
}

std::vector<Case> cases(const CompanyRow &company)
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
    // The same from the card's sums, with the product's ID (of a code stored twice the
    // lowest is kept), in code order: the statement the reports run.
    const auto fromSums = [](const QString &productColumns) {
        return QStringLiteral("SELECT B.CODIGO, B.ENT, B.SAI, P.ID, ") + productColumns + QStringLiteral(" FROM (") +
               sumsToDate() + QStringLiteral(") B (CODIGO, ENT, SAI, N) LEFT JOIN PRODUTOS P ON P.CODIGO = B.CODIGO");
    };
    // The balance before a month and the month's movements, each product once.
    const auto beforeAndMonth = [](const QString &productColumns) {
        const QString sums = QStringLiteral(
            "SELECT CODIGO, ENTRADA AS ENT, SAIDA AS SAI, LINHAS AS N FROM ESTSALDO UNION ALL SELECT CODIGO, -ENTRADA "
            "AS ENT, -SAIDA AS SAI, -LINHAS AS N FROM ESTMES WHERE MES >= ?");
        const QString month = QStringLiteral(
            "SELECT CODIGO, ENTRADA AS ENT, SAIDA AS SAI, LINHAS AS N FROM ESTMES WHERE MES BETWEEN ? AND ?");
        return QStringLiteral("SELECT B.CODIGO, B.ENT0, B.SAI0, B.N0, B.ENT1, B.SAI1, B.N1, P.ID, ") + productColumns +
               QStringLiteral(" FROM (SELECT CODIGO, SUM(IIF(T = 0, ENT, 0)), SUM(IIF(T = 0, SAI, 0)), SUM(IIF(T = 0, "
                              "N, 0)), SUM(IIF(T = 1, ENT, 0)), SUM(IIF(T = 1, SAI, 0)), SUM(IIF(T = 1, N, 0)) FROM "
                              "(SELECT 0 AS T, CODIGO, ENT, SAI, N FROM (") +
               sums + QStringLiteral(") UNION ALL SELECT 1, CODIGO, ENT, SAI, N FROM (") + month +
               QStringLiteral(")) GROUP BY CODIGO HAVING SUM(IIF(T = 0, N, 0)) > 0 OR SUM(IIF(T = 1, N, 0)) > 0 ORDER "
                              "BY CODIGO) B (CODIGO, ENT0, SAI0, N0, ENT1, SAI1, N1) LEFT JOIN PRODUTOS P ON P.CODIGO "
                              "= B.CODIGO");
    };
    const QString positionColumns =
        QStringLiteral("P.REFERENCIA, P.NOME, P.COR, P.CLASSE, P.IMPFISCAL, P.NCM, P.UNIDADE, P.VALOR");
    const QString balanceColumns =
        QStringLiteral("P.CUSTO, P.MEDIO, P.VALOR, P.CLASSE, P.FORNECEDOR, P.UNIDADE, P.NOME, P.NCM, P.IMPFISCAL");
    const QString countColumns =
        QStringLiteral("P.REFERENCIA, P.NOME, P.COR, P.CUSTO, P.CLASSE, P.FORNECEDOR, P.MINIMO, P.LOCACAO, P.UNIDADE");

    const auto stockPosition = [=](Database &db, WorkingTable &rela) { fillStockPosition(db, {today}, rela); };
    const auto monthlyBalance = [=](Database &db, WorkingTable &rela) {
        fillMonthlyBalance(db, {monthStart, monthEnd, QStringLiteral("000000-Todos"), Valuation::Custo, false}, rela);
    };
    std::vector<Case> all;
    all.push_back({QStringLiteral("stock position"),
                   [=](Database &db) { readAll(db, fromSums(positionColumns), sumsToDateParams(today)); },
                   [=](Database &db, Kept &kept) {
                       WorkingTable rela = makeStockPositionTable();
                       stockPosition(db, rela);
                       TFormRapQui doc(rela, company, readFamilyNames(db));
                       doc.setChoices(formatDate(today), Valuation::Venda);
                       return keep(kept, doc.layout(), std::move(rela));
                   },
                   [=](Database &db) {
                       readAll(db, wholeCard(positionColumns), {cardStartDate(), today});
                   },
                   [=](Database &db) {
                       WorkingTable rela = makeStockPositionTable();
                       stockPosition(db, rela);
                       return rowsOf(rela);
                   }});
    all.push_back({QStringLiteral("monthly balance"),
                   [=](Database &db) {
                       // The opening balance ends with the month before: no partial month.
                       readAll(db, beforeAndMonth(balanceColumns), {monthStart, monthStart, monthStart});
                   },
                   [=](Database &db, Kept &kept) {
                       WorkingTable rela = makeMonthlyBalanceTable();
                       monthlyBalance(db, rela);
                       TFormBal doc(rela, company);
                       doc.setChoices(formatDate(monthStart), formatDate(monthEnd), Valuation::Custo);
                       return keep(kept, doc.layout(), std::move(rela));
                   },
                   [=](Database &db) {
                       readAll(db, wholeCard(balanceColumns), {cardStartDate(), monthStart.addDays(-1)});
                       readAll(db, cardq::groupedBalanceSql(cardq::CardPlan::DateIndex), {monthStart, monthEnd});
                   },
                   [=](Database &db) {
                       WorkingTable rela = makeMonthlyBalanceTable();
                       monthlyBalance(db, rela);
                       return rowsOf(rela);
                   }});
    all.push_back({QStringLiteral("inventory"),
                   [=](Database &db) {
                       db.unit([&](Tx &tx) {
                           tx.exec(QStringLiteral("UPDATE PRODUTOS P SET ESTGERAL = 0 WHERE ESTGERAL IS DISTINCT FROM "
                                                  "0 AND NOT EXISTS (SELECT 1 FROM ESTSALDO S WHERE S.CODIGO = "
                                                  "P.CODIGO)"));
                           tx.exec(QStringLiteral("MERGE INTO PRODUTOS P USING (SELECT B.CODIGO, IIF(B.N > 0, "
                                                  "COALESCE(B.ENT, 0) - COALESCE(B.SAI, 0), 0) AS SALDO FROM (") +
                                       sumsToDate(true) +
                                       QStringLiteral(") B (CODIGO, ENT, SAI, N)) S ON P.CODIGO = S.CODIGO WHEN "
                                                      "MATCHED AND P.ESTGERAL IS DISTINCT FROM S.SALDO THEN UPDATE "
                                                      "SET ESTGERAL = S.SALDO"),
                                   sumsToDateParams(today));
                           return tx.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")).toInt();
                       });
                       // The products the document lists, in its order.
                       readAll(db,
                               QStringLiteral("SELECT CODIGO, NOME, ENTRADA, COR, NUMERO, MEDIO, UNIDADE, CUSTO, "
                                              "CLASSE, FORNECEDOR, VALOR, IMPFISCAL, ESTGERAL FROM PRODUTOS WHERE "
                                              "ESTGERAL <> 0 ORDER BY CLASSE, NOME COLLATE WIN_PTBR, ID"),
                               {});
                   },
                   [=](Database &db, Kept &kept) {
                       recomputeCounters(db, today);
                       const QueryResult rows = inventorySelection(db, QStringLiteral("000000"));
                       TFormInvQui doc(rows, company, formatDate(today), InventoryValue::Custo);
                       return keep(kept, doc.layout(), std::move(rows));
                   },
                   [=](Database &db) {
                       db.unit([&](Tx &tx) {
                           tx.exec(zeroCounters, {cardStartDate(), today});
                           tx.exec(mergeCounters, {cardStartDate(), today});
                       });
                   },
                   [=](Database &db) {
                       db.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = -1"));
                       recomputeCounters(db, today);
                       return productFigures(db, QStringLiteral("ESTGERAL")) +
                              rowsOf(inventorySelection(db, QStringLiteral("000000")));
                   }});
    all.push_back({QStringLiteral("count sheet"),
                   [=](Database &db) { readAll(db, fromSums(countColumns), sumsToDateParams(today)); },
                   [=](Database &db, Kept &kept) {
                       WorkingTable rela = makeCountSheetTable();
                       fillCountSheet(db, {}, rela);
                       TFormConQui doc(rela, company);
                       return keep(kept, doc.layout(), std::move(rela));
                   },
                   [=](Database &db) {
                       readAll(db, wholeCard(countColumns), {cardStartDate(), today});
                   },
                   [=](Database &db) {
                       WorkingTable rela = makeCountSheetTable();
                       fillCountSheet(db, {}, rela);
                       return rowsOf(rela);
                   }});
    all.push_back(
        {QStringLiteral("expiry"),
         [=](Database &db) {
             const QString whole =
                 QStringLiteral("COALESCE((SELECT SUM((S.ENTRADA + S.ENTFORA) - (S.SAIDA + S.SAIFORA)) FROM ESTSALDO S "
                                "WHERE S.CODIGO = P.CODIGO), 0)");
             db.unit([&](Tx &tx) {
                 tx.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE VALIDADE < ?"), {expiryDate});
                 return tx.exec(QStringLiteral("UPDATE PRODUTOS P SET ESTOQUE = ") + whole +
                                    QStringLiteral(" WHERE P.VALIDADE < ? AND P.ESTOQUE IS DISTINCT FROM ") + whole,
                                {expiryDate});
             });
             // The expired products the document lists, in its order.
             readAll(db,
                     QStringLiteral("SELECT CODIGO, ESTOQUE, CONTROLE, UNIDADE, NOME, SAIDA, ENTRADA, COR, "
                                    "NUMERO, CUSTO, CLASSE, FORNECEDOR, VALOR, VALIDADE FROM PRODUTOS WHERE "
                                    "VALIDADE < ? AND ESTOQUE <> 0 ORDER BY CLASSE, ID"),
                     {expiryDate});
         },
         [=](Database &db, Kept &kept) {
             recomputeExpiredStock(db, expiryDate);
             const QueryResult rows = expiredRows(db, expiryDate);
             TFormDatValidQ doc(rows, company);
             return keep(kept, doc.layout(), std::move(rows));
         },
         [=](Database &db) {
             db.unit([&](Tx &tx) {
                 tx.exec(zeroExpired, {expiryDate});
                 tx.exec(mergeExpired, {expiryDate});
             });
         },
         [=](Database &db) {
             db.exec(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = -1"));
             recomputeExpiredStock(db, expiryDate);
             return productFigures(db, QStringLiteral("ESTOQUE")) + rowsOf(expiredRows(db, expiryDate));
         }});
    all.push_back({QStringLiteral("exits by cost centre"),
                   [=](Database &db) {
                       readAll(
                           db,
                           QStringLiteral("SELECT S.FIRST_ID, S.CODIGO, S.SAIDA, P.CODIGO, P.NOME, P.CLASSE, P.CUSTO "
                                          "FROM (SELECT CODIGO, SUM(SAIDA) AS SAIDA, MIN(ID) AS FIRST_ID FROM ESTFIC "
                                          "WHERE DATA BETWEEN ? AND ? AND SAIDA > 0 GROUP BY CODIGO PLAN SORT (ESTFIC "
                                          "INDEX (IX_ESTFIC_DATA))) S LEFT JOIN PRODUTOS P ON P.CODIGO = S.CODIGO "
                                          "ORDER BY S.FIRST_ID, P.ID"),
                           {yearAgo, today});
                   },
                   [=](Database &db, Kept &kept) {
                       WorkingTable table = makeCostCentreTable();
                       buildCostCentre(db, {0, yearAgo, today, Valuation::Custo}, table);
                       TFormBalCenQui doc(table, company, readFamilyNames(db), QStringLiteral("000000 - Todos"),
                                          periodDeText(formatDate(yearAgo), formatDate(today)), Valuation::Custo);
                       return keep(kept, doc.layout(), std::move(table));
                   }});
    all.push_back({QStringLiteral("movement by client"),
                   [=](Database &db) {
                       readAll(db,
                               QStringLiteral("SELECT E.ID, E.CODIGO, E.DATA, E.HISTORICO, E.SAIDA, P.NOME, "
                                              "P.UNIDADE, P.LOCACAO, P.CLASSE, P.CUSTO FROM ESTFIC E LEFT JOIN "
                                              "PRODUTOS P ON P.CODIGO = E.CODIGO WHERE E.CLIENTE = ? AND E.DATA "
                                              "BETWEEN ? AND ? PLAN SORT (JOIN (E INDEX (IX_ESTFIC_CLIENTE, "
                                              "IX_ESTFIC_DATA), P INDEX (IX_PRODUTOS_CODIGO))) ORDER BY E.ID, P.ID"),
                               {1, yearAgo, today});
                   },
                   [=](Database &db, Kept &kept) {
                       WorkingTable table = makeClientMovementTable();
                       buildClientMovement(db, {1, yearAgo, today, Valuation::Custo}, table);
                       TFormBalCliQui doc(table, company, QStringLiteral("000001 - CLIENTE 1"),
                                          periodDeText(formatDate(yearAgo), formatDate(today)), Valuation::Custo);
                       return keep(kept, doc.layout(), std::move(table));
                   }});
    for (const CardMovement kind : {CardMovement::Entries, CardMovement::Exits}) {
        const bool entries = kind == CardMovement::Entries;
        const QString quantity = entries ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA");
        all.push_back(
            {entries ? QStringLiteral("entries of the month") : QStringLiteral("exits of the month"),
             [=](Database &db) {
                 // The column name is one of two constants.
                 readAll(db,
                         QStringLiteral("SELECT E.ID, E.CODIGO, E.DATA, E.ENTRADA, E.SAIDA, E.VALOR, E.NFISCAL, "
                                        "E.HISTORICO, P.NOME, P.LOCACAO FROM ESTFIC E LEFT JOIN PRODUTOS P ON P.CODIGO "
                                        "= E.CODIGO WHERE E.DATA BETWEEN ? AND ? AND E.") +
                             quantity +
                             QStringLiteral(" <> 0 PLAN SORT (JOIN (E INDEX (IX_ESTFIC_DATA), P INDEX "
                                            "(IX_PRODUTOS_CODIGO))) ORDER BY E.DATA, E.NFISCAL, E.ID, P.ID"),
                         {monthStart, monthEnd});
             },
             [=](Database &db, Kept &kept) {
                 const QueryResult rows = buildMovementList(db, {kind, monthStart, monthEnd, {}});
                 MovementListDocument doc(kind, rows, company,
                                          movementPeriodText(kind, formatDate(monthStart), formatDate(monthEnd)));
                 return keep(kept, doc.layout(), std::move(rows));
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
                   [=](Database &db, Kept &kept) {
                       WorkingTable table = makeSupplierMovementTable();
                       buildSupplierMovement(db, {1, yearAgo, today, Valuation::Custo}, table);
                       TFormBalFor doc(table, company, QStringLiteral("00001 - FORNECEDOR 1 LTDA"), Valuation::Custo);
                       return keep(kept, doc.layout(), std::move(table));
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

// Builds every figure of the cases that have them twice, from the card's sums and from the
// card itself (the sums' trigger inactive, so that the reports read the card); returns the
// names of the cases whose figures differ, with the first difference.
QStringList differingFigures(Database &db, const std::vector<Case> &all, const QString &only)
{
    QStringList differ;
    const auto setTrigger = [&db](bool active) {
        db.exec(active ? QStringLiteral("ALTER TRIGGER ESTFIC_SALDOS ACTIVE")
                       : QStringLiteral("ALTER TRIGGER ESTFIC_SALDOS INACTIVE"));
    };
    for (const Case &c : all) {
        if (!c.figures || (!only.isEmpty() && !c.name.contains(only)))
            continue;
        const QStringList sums = c.figures(db);
        setTrigger(false);
        QStringList card;
        try {
            card = c.figures(db);
        } catch (...) {
            setTrigger(true);
            throw;
        }
        setTrigger(true);
        if (sums == card) {
            QTextStream(stderr) << c.name << ": " << sums.size() << " rows, the same figures\n";
            continue;
        }
        QString first;
        for (qsizetype i = 0; i < std::max(sums.size(), card.size()) && first.isEmpty(); ++i)
            if (sums.value(i) != card.value(i))
                first = QStringLiteral("sums \"%1\", card \"%2\"").arg(sums.value(i), card.value(i));
        differ << c.name + QStringLiteral(": ") + first;
    }
    return differ;
}

int runReports(const QStringList &args)
{
    QStringList files{bench::option(args, QStringLiteral("--small")), bench::option(args, QStringLiteral("--large"))};
    if (!bench::option(args, QStringLiteral("--huge")).isEmpty())
        files << bench::option(args, QStringLiteral("--huge"));
    if (files[0].isEmpty() || files[1].isEmpty()) {
        QTextStream(stderr) << "uso: tavrin-bench reports --small ARQUIVO --large ARQUIVO [--huge ARQUIVO] "
                               "[--skip-loop] [--loop-products N]\n";
        return 2;
    }
    const int sizes = int(files.size());
    QTemporaryDir dir;
    std::map<QString, std::vector<Timing>> results; // per size
    std::vector<QString> order;
    std::vector<qint64> cardRows(sizes, 0);
    double inventoryMs = 0, loopMs = 0;
    const QString only = bench::option(args, QStringLiteral("--only"));
    const int loopLimit = bench::option(args, QStringLiteral("--loop-products"), QStringLiteral("0")).toInt();
    int walked = 0, allProducts = 0;
    QStringList differ;
    std::set<QString> grouped;
    try {
        for (int size = 0; size < sizes; ++size) {
            const QString file = dir.filePath(QStringLiteral("bench%1.fdb").arg(size));
            if (!bench::prepareDatabase(files[size], file, 0, 0))
                return 1;
            Database db;
            db.open(file, QStringLiteral("SYSDBA"), QString());
            // Validity dates spread over the last 400 days: about half expired 200 days ago.
            db.exec(QStringLiteral("UPDATE PRODUTOS SET VALIDADE = CURRENT_DATE - MOD(ID, 400)"));
            cardRows[size] = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTFIC")).toLongLong();
            const CompanyRow company = readCompanyRow(db);
            const std::vector<Case> all = cases(company);
            for (const Case &c : all) {
                if (!only.isEmpty() && !c.name.contains(only))
                    continue;
                Timing t;
                // Several runs, the two sides taking turns (each run in the other order than
                // the run before) so that a slow moment of the machine falls on no side alone:
                // at least eight, and as many as fit in four seconds (at most 40). The times
                // shown are each side's best; the ratio is the median of the runs' own ratios,
                // each taken from two reads made one after the other: on a shared machine whose
                // speed swings by a half from one second to the next, the best of each side
                // apart can come from moments of different speed.
                t.rawMs = t.reportMs = t.wholeCardMs = 1e300;
                std::vector<double> ratios;
                double spentMs = 0;
                for (int run = 0; run < 40 && (run < 8 || spentMs < 4000); ++run) {
                    Kept kept;
                    double raw = 0, report = 0;
                    const auto rawRun = [&] { raw = bestMs(1, [&] { c.raw(db); }); };
                    const auto reportRun = [&] { report = bestMs(1, [&] { t.pages = c.report(db, kept); }); };
                    if (run % 2 == 0) {
                        rawRun();
                        reportRun();
                    } else {
                        reportRun();
                        rawRun();
                    }
                    const double freeing = bestMs(1, [&] { kept.clear(); });
                    t.rawMs = std::min(t.rawMs, raw);
                    if (report < t.reportMs) {
                        t.reportMs = report;
                        t.freeMs = freeing;
                    }
                    ratios.push_back(report / std::max(1e-9, raw));
                    spentMs += raw + report + freeing;
                }
                std::sort(ratios.begin(), ratios.end());
                const size_t mid = ratios.size() / 2;
                t.ratio = ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
                // The whole card is slow and only shown beside: the best of two.
                if (c.wholeCard) {
                    t.wholeCardMs = bestMs(2, [&] { c.wholeCard(db); });
                    grouped.insert(c.name);
                }
                QTextStream(stderr) << c.name << " (" << cardRows[size] << " rows): report " << t.reportMs
                                    << " ms, raw " << t.rawMs << " ms\n";
                if (size == 0)
                    order.push_back(c.name);
                results[c.name].resize(sizes);
                results[c.name][size] = t;
            }
            if (size == 1) {
                differ = differingFigures(db, all, only);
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
    double worst = 0, growth = 0, worstLarge = 0, listingGrowth = 0;
    for (const QString &name : order) {
        const std::vector<Timing> &t = results[name];
        const Timing &l = t[1];
        const double ratio = l.ratio;
        worst = std::max(worst, ratio);
        QString line = name + QStringLiteral(":");
        for (int size = 0; size < sizes; ++size) {
            line += QStringLiteral(" %1 card rows %2 (raw %3, freed after in %4")
                        .arg(cardRows[size])
                        .arg(ms(t[size].reportMs), ms(t[size].rawMs), ms(t[size].freeMs));
            if (grouped.count(name))
                line += QStringLiteral(", whole-card ") + ms(t[size].wholeCardMs);
            line += QStringLiteral(", %1 pages").arg(t[size].pages);
            line += QStringLiteral(")") + (size + 1 < sizes ? QStringLiteral(",") : QString());
        }
        const double g = t[sizes - 1].reportMs / std::max(1e-9, t[0].reportMs);
        line += QStringLiteral("; growth %1x for %2x the rows; ratio %3")
                    .arg(QString::number(g, 'f', 2),
                         QString::number(double(cardRows[sizes - 1]) / std::max<qint64>(1, cardRows[0]), 'f', 1),
                         QString::number(ratio, 'f', 2));
        out() << line << Qt::endl;
        if (grouped.count(name)) {
            growth = std::max(growth, g);
            worstLarge = std::max(worstLarge, l.reportMs);
        } else {
            listingGrowth = std::max(listingGrowth, g);
        }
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
    for (const QString &d : differ)
        out() << "figures differ: " << d << Qt::endl;
    out() << "listing growth " << QString::number(listingGrowth, 'f', 2) << Qt::endl;
    out() << "growth " << QString::number(growth, 'f', 2) << Qt::endl;
    out() << "worst at "
          << (cardRows[1] >= 1000000 ? QString::number(cardRows[1] / 1000000) + u'M' : QString::number(cardRows[1]))
          << ' ' << ms(worstLarge) << Qt::endl;
    out() << "reports ratio " << QString::number(worst, 'f', 2) << Qt::endl;
    return differ.isEmpty() ? 0 : 1;
}

} // namespace

TAVRIN_BENCH("reports", runReports)
