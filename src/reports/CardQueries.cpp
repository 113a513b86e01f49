#include "reports/CardQueries.h"

#include "data/Database.h"
#include "stock/Posting.h"

namespace tavrin::cardq {

CardPlan periodPlan(const QDate &from, const QDate &to)
{
    if (from.isValid() && to.isValid() && from.daysTo(to) <= shortPeriodDays)
        return CardPlan::DateIndex;
    return CardPlan::NaturalScan;
}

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
    return QStringLiteral("SELECT CODIGO, DATA, HISTORICO, ENTRADA, SAIDA, NFISCAL, PEDIDO, CLIENTE, CCUSTO "
                          "FROM ESTFIC WHERE CODIGO = ? AND DATA BETWEEN ? AND ?") +
           extraConditions + QLatin1Char(' ') + sortedPlan(CardPlan::ProductIndex) + QStringLiteral(" ORDER BY ID");
}

int setCountersFromCard(Tx &tx, const QDate &ate)
{
    const int products = tx.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 0"));
    tx.exec(QStringLiteral("MERGE INTO PRODUTOS P USING (SELECT CODIGO, COALESCE(SUM(ENTRADA), 0) - "
                           "COALESCE(SUM(SAIDA), 0) AS SALDO FROM ESTFIC WHERE DATA BETWEEN ? AND ? GROUP BY CODIGO ") +
                sortedPlan(periodPlan(cardStartDate(), ate)) +
                QStringLiteral(") S ON P.CODIGO = S.CODIGO WHEN MATCHED THEN UPDATE SET ESTGERAL = S.SALDO"),
            {cardStartDate(), ate});
    return products;
}

CardPlan expiryPlan(int expiredProducts, int allProducts)
{
    // One index probe per product costs about as much as scanning 1/20 of the products' rows.
    return expiredProducts * 20 < allProducts ? CardPlan::ProductIndex : CardPlan::NaturalScan;
}

int setExpiredStockFromCard(Tx &tx, const QDate &before)
{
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
    if (plan != CardPlan::NaturalScan)
        return tx.exec(QStringLiteral("UPDATE PRODUTOS P SET ESTOQUE = (SELECT COALESCE(SUM(E.ENTRADA), 0) - "
                                      "COALESCE(SUM(E.SAIDA), 0) FROM ESTFIC E WHERE E.CODIGO = P.CODIGO) "
                                      "WHERE P.VALIDADE < ?"),
                       {before});
    const int set = tx.exec(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = 0 WHERE VALIDADE < ?"), {before});
    tx.exec(QStringLiteral("MERGE INTO PRODUTOS P USING (SELECT CODIGO, COALESCE(SUM(ENTRADA), 0) - "
                           "COALESCE(SUM(SAIDA), 0) AS SALDO FROM ESTFIC GROUP BY CODIGO ") +
                sortedPlan(CardPlan::NaturalScan) +
                QStringLiteral(") S ON P.CODIGO = S.CODIGO WHEN MATCHED AND P.VALIDADE < ? THEN UPDATE SET "
                               "ESTOQUE = S.SALDO"),
            {before});
    return set;
}

} // namespace tavrin::cardq
