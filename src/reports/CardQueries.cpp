/*
 * Builds the SQL text that reads ESTFIC with its access plan written in, and runs the bulk updates
 * that set two PRODUTOS quantities from the card. periodPlan() and expiryPlan() choose a CardPlan
 * from dates or counts, and sortedPlan() turns it into a clause. The text builders run nothing:
 * the caller binds the values in the order of the question marks. The setters work in the caller's
 * Tx and do not commit it themselves.
 */
#include "reports/CardQueries.h"

#include "data/Database.h"
#include "reports/ProductLookup.h"
#include "stock/Posting.h"

namespace tavrin::cardq {

CardPlan periodPlan(const QDate &from, const QDate &to)
{
    // The limit is a difference in days: 1 January to 3 April of a common year is 92 and takes the
    // date index, while 4 April makes 93 and takes the scan. An invalid date at either end also
    // means the scan.
    if (from.isValid() && to.isValid() && from.daysTo(to) <= shortPeriodDays)
        return CardPlan::DateIndex;
    return CardPlan::NaturalScan;
}

// The clause names the table as ESTFIC, so a statement using it must not give the table an alias:
// Firebird expects the alias in the plan when there is one.
QString sortedPlan(CardPlan plan)
{
    switch (plan) {
    case CardPlan::NaturalScan:
        break;
    case CardPlan::DateIndex:
        return QStringLiteral("PLAN SORT (ESTFIC INDEX (IX_ESTFIC_DATA))");
    case CardPlan::ProductIndex:
        return QStringLiteral("PLAN SORT (ESTFIC INDEX (IX_ESTFIC_CODIGO_DATA))");
    }
    return QStringLiteral("PLAN SORT (ESTFIC NATURAL)");
}

QString groupedBalanceSql(CardPlan plan)
{
    // Firebird's grammar wants PLAN after GROUP BY and before ORDER BY, which is why the text is
    // joined in this order.
    return QStringLiteral("SELECT CODIGO, SUM(ENTRADA), SUM(SAIDA) FROM ESTFIC WHERE DATA BETWEEN ? AND ? "
                          "GROUP BY CODIGO ") +
           sortedPlan(plan) + QStringLiteral(" ORDER BY CODIGO");
}

QString groupedBalanceSql(const QDate &from, const QDate &to)
{
    return groupedBalanceSql(periodPlan(from, to));
}

QString productRowsSql(const QString &extraConditions)
{
    // The extra conditions land straight after the date range, so they must bring their own
    // leading " AND", and their values are bound after the code and the two dates.
    return QStringLiteral("SELECT CODIGO, DATA, HISTORICO, ENTRADA, SAIDA, NFISCAL, PEDIDO, CLIENTE, CCUSTO "
                          "FROM ESTFIC WHERE CODIGO = ? AND DATA BETWEEN ? AND ?") +
           extraConditions + QLatin1Char(' ') + sortedPlan(CardPlan::ProductIndex) + QStringLiteral(" ORDER BY ID");
}

// Both statements must use the same two dates. With different ranges, a product could fall between
// them and keep its old ESTGERAL.
int setCountersFromCard(Tx &tx, const QDate &ate)
{
    // Only the products without rows in the range are set to 0 here: every other one is
    // written once, by the merge.
    tx.exec(QStringLiteral("UPDATE PRODUTOS P SET ESTGERAL = 0 WHERE NOT EXISTS (SELECT 1 FROM ESTFIC E WHERE "
                           "E.CODIGO = P.CODIGO AND E.DATA BETWEEN ? AND ?)"),
            {cardStartDate(), ate});
    // The zeroing and the merge together write each product once, so the result is the size of the
    // table and not the row count of either statement.
    const int products = tx.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")).toInt();
    // COALESCE is applied to each sum because one null sum would make the whole difference null.
    // Entries of 10 with only null exits give 10. Card rows whose code is not in PRODUTOS are
    // ignored, as the merge has no branch for them.
    tx.exec(QStringLiteral("MERGE INTO PRODUTOS P USING (SELECT CODIGO, COALESCE(SUM(ENTRADA), 0) - "
                           "COALESCE(SUM(SAIDA), 0) AS SALDO FROM ESTFIC WHERE DATA BETWEEN ? AND ? GROUP BY CODIGO ") +
                sortedPlan(periodPlan(cardStartDate(), ate)) +
                QStringLiteral(") S ON P.CODIGO = S.CODIGO WHEN MATCHED THEN UPDATE SET ESTGERAL = S.SALDO"),
            {cardStartDate(), ate});
    return products;
}

// With 1000 products, 49 expired ones give 980, below 1000, and use the index; 50 give exactly
// 1000 and use the scan.
CardPlan expiryPlan(int expiredProducts, int allProducts)
{
    // One index probe per product costs about as much as scanning 1/20 of the products' rows.
    return expiredProducts * 20 < allProducts ? CardPlan::ProductIndex : CardPlan::NaturalScan;
}

int setExpiredStockFromCard(Tx &tx, const QDate &before)
{
    // COUNT(VALIDADE) skips nulls, so the expired products are weighed against those that have an
    // expiry date, not against the whole table. Without any products the SUM is null and reads as
    // 0, which ends the work early.
    const auto counts =
        tx.select(QStringLiteral("SELECT COUNT(VALIDADE), SUM(CASE WHEN VALIDADE < ? THEN 1 ELSE 0 END) "
                                 "FROM PRODUTOS"),
                  {before});
    const int all = counts.empty() ? 0 : counts.front().value(0).toInt();
    const int expired = counts.empty() ? 0 : counts.front().value(1).toInt();
    if (expired == 0)
        return 0;
    return setExpiredStockFromCard(tx, before, expiryPlan(expired, all));
}

int setExpiredStockFromCard(Tx &tx, const QDate &before, CardPlan plan)
{
    // Any plan but NaturalScan comes here. One statement is enough, because the subquery's sums
    // still yield a row when a product has no card rows, and COALESCE turns their nulls into 0.
    if (plan != CardPlan::NaturalScan)
        return tx.exec(QStringLiteral("UPDATE PRODUTOS P SET ESTOQUE = (SELECT COALESCE(SUM(E.ENTRADA), 0) - "
                                      "COALESCE(SUM(E.SAIDA), 0) FROM ESTFIC E WHERE E.CODIGO = P.CODIGO) "
                                      "WHERE P.VALIDADE < ?"),
                       {before});
    // The result is counted separately because the zeroing and the merge each touch only part of
    // the expired products.
    const int set = tx.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE VALIDADE < ?"), {before}).toInt();
    tx.exec(QStringLiteral("UPDATE PRODUTOS P SET ESTOQUE = 0 WHERE VALIDADE < ? AND NOT EXISTS (SELECT 1 FROM "
                           "ESTFIC E WHERE E.CODIGO = P.CODIGO)"),
            {before});
    // The subquery sums the card for all codes in one pass; the expiry test in WHEN MATCHED then
    // keeps the other products' ESTOQUE untouched.
    tx.exec(QStringLiteral("MERGE INTO PRODUTOS P USING (SELECT CODIGO, COALESCE(SUM(ENTRADA), 0) - "
                           "COALESCE(SUM(SAIDA), 0) AS SALDO FROM ESTFIC GROUP BY CODIGO ") +
                sortedPlan(CardPlan::NaturalScan) +
                QStringLiteral(") S ON P.CODIGO = S.CODIGO WHEN MATCHED AND P.VALIDADE < ? THEN UPDATE SET "
                               "ESTOQUE = S.SALDO"),
            {before});
    return set;
}

// ---- card rows and sums of the movement and partner reports ----------------------

QString movementListSql(bool entries, bool byInvoice, CardPlan plan)
{
    QString sql = QStringLiteral("SELECT CODIGO, DATA, ENTRADA, SAIDA, VALOR, NFISCAL, HISTORICO FROM ESTFIC "
                                 "WHERE DATA BETWEEN ? AND ? AND ");
    // Testing for "not zero" lists negative quantities as well, unlike centreExitsSql(), which
    // takes only exits above 0. Null quantities match neither test.
    sql += entries ? QStringLiteral("ENTRADA <> 0") : QStringLiteral("SAIDA <> 0");
    // An invoice number names a handful of rows: its index beats any read of the period.
    if (byInvoice)
        sql += QStringLiteral(" AND NFISCAL = ? PLAN SORT (ESTFIC INDEX (IX_ESTFIC_NFISCAL))");
    else
        sql += u' ' + sortedPlan(plan);
    return sql + QStringLiteral(" ORDER BY DATA, NFISCAL, ID");
}

// A product with no rows in the period yields no result row, so the caller must take a missing
// code as zero. No order is promised either, as there is no ORDER BY.
QString productSumsSql(qsizetype codes)
{
    return QStringLiteral("SELECT CODIGO, SUM(ENTRADA), SUM(SAIDA) FROM ESTFIC WHERE CODIGO IN (") +
           parameterMarks(codes) + QStringLiteral(") AND DATA BETWEEN ? AND ? GROUP BY CODIGO ") +
           sortedPlan(CardPlan::ProductIndex);
}

// The cost centre's mark exists only with `byCentre`, so its value must be bound only then.
// MIN(ID) gives the lowest card row ID among the product's exits in the period.
QString centreExitsSql(bool byCentre, CardPlan plan)
{
    return QStringLiteral("SELECT CODIGO, SUM(SAIDA), MIN(ID) FROM ESTFIC WHERE DATA BETWEEN ? AND ? AND SAIDA > 0") +
           (byCentre ? QStringLiteral(" AND CCUSTO = ?") : QString()) + QStringLiteral(" GROUP BY CODIGO ") +
           sortedPlan(plan);
}

// Only DateIndex adds the second index; either other plan reads through the client index alone.
QString clientRowsSql(CardPlan plan)
{
    // ORDER BY ID alone would walk the whole primary key; the two indexes together read
    // only the client's rows of a short period.
    const QString indexes = plan == CardPlan::DateIndex ? QStringLiteral("IX_ESTFIC_CLIENTE, IX_ESTFIC_DATA")
                                                        : QStringLiteral("IX_ESTFIC_CLIENTE");
    return QStringLiteral(
               "SELECT CODIGO, DATA, HISTORICO, SAIDA FROM ESTFIC WHERE CLIENTE = ? AND DATA BETWEEN ? AND ? "
               "PLAN SORT (ESTFIC INDEX (") +
           indexes + QStringLiteral(")) ORDER BY ID");
}

} // namespace tavrin::cardq
