#include "stock/CardQueries.h"

#include "data/Database.h"
#include "stock/Posting.h"

#include <algorithm>

namespace tavrin::cardq {

CardPlan periodPlan(const QDate &from, const QDate &to)
{
    if (from.isValid() && to.isValid() && from.daysTo(to) <= shortPeriodDays)
        return CardPlan::DateIndex;
    return CardPlan::NaturalScan;
}

CardPlan listingPlan(Tx &tx, const QDate &from, const QDate &to)
{
    if (periodPlan(from, to) == CardPlan::DateIndex || !from.isValid() || !to.isValid() || from > to)
        return CardPlan::DateIndex;
    // The first dated row: one step of the date index.
    const QDate first = tx.scalar(QStringLiteral("SELECT MIN(DATA) FROM ESTFIC WHERE DATA IS NOT NULL")).toDate();
    if (!first.isValid())
        return CardPlan::DateIndex; // an empty card
    const qint64 span = first.daysTo(std::max(to, QDate::currentDate()));
    return from.daysTo(to) * 2 <= span ? CardPlan::DateIndex : CardPlan::NaturalScan;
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

QString streamPlan(CardPlan plan, const QString &alias)
{
    switch (plan) {
    case CardPlan::NaturalScan:
        break;
    case CardPlan::DateIndex:
        return alias + QStringLiteral(" INDEX (IX_ESTFIC_DATA)");
    case CardPlan::ProductIndex:
        return alias + QStringLiteral(" INDEX (IX_ESTFIC_CODIGO_DATA)");
    }
    return alias + QStringLiteral(" NATURAL");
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

// ---- the card's sums -----------------------------------------------------------

namespace {

// ", P.NOME, P.CLASSE ..." for the product columns of a joined statement.
QString productSelect(const QStringList &productColumns)
{
    QString list;
    for (const QString &c : productColumns)
        list += QStringLiteral(", P.") + c;
    return list;
}

QDate monthOf(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate monthEnd(const QDate &d)
{
    return monthOf(d).addMonths(1).addDays(-1);
}

int monthsBetween(const QDate &a, const QDate &b) // months from a's to b's
{
    return (b.year() - a.year()) * 12 + (b.month() - a.month());
}

// One part of a figure: a signed read of ESTSALDO, of ESTMES over a range of months
// (`to` invalid: every month from `from` on) or of the card rows of a range of days. Each
// gives CODIGO, ENT, SAI, N.
struct Part {
    enum Kind { Totals, Months, Rows, Zeros } kind;
    bool subtract = false;
    QDate from, to;
};

std::vector<Part> parts(TotalsRoute route, const QDate &from, const QDate &to)
{
    std::vector<Part> out;
    if (!from.isValid() || !to.isValid() || from > to) {
        out.push_back({Part::Rows, false, from, to}); // reads nothing, as the card would
        return out;
    }
    if (route == TotalsRoute::Backward) {
        out.push_back({Part::Totals, false, {}, {}});
        if (to == monthEnd(to)) {
            out.push_back({Part::Months, true, monthOf(to).addMonths(1), {}});
        } else {
            out.push_back({Part::Months, true, monthOf(to).addMonths(1), {}});
            out.push_back({Part::Rows, true, to.addDays(1), monthEnd(to)});
        }
        return out;
    }
    const QDate fm = monthOf(from), tm = monthOf(to);
    if (fm == tm) {
        if (from == fm && to == monthEnd(to))
            out.push_back({Part::Months, false, fm, fm});
        else
            out.push_back({Part::Rows, false, from, to});
        return out;
    }
    QDate firstWhole = fm, lastWhole = tm;
    if (from != fm) {
        out.push_back({Part::Rows, false, from, monthEnd(from)});
        firstWhole = fm.addMonths(1);
    }
    if (to != monthEnd(to)) {
        out.push_back({Part::Rows, false, tm, to});
        lastWhole = tm.addMonths(-1);
    }
    if (firstWhole <= lastWhole)
        out.push_back({Part::Months, false, firstWhole, lastWhole});
    return out;
}

// The parts as one UNION ALL, of one product (`codigo` not null) or of all. Each part has
// one index that fits (ESTMES by MES or by its key, the card by DATA or by CODIGO and DATA,
// ESTSALDO read whole or by its key) and the engine takes it; a PLAN clause cannot name the
// tables of a derived union part by part.
CardStatement unionOf(const std::vector<Part> &ps, const QVariant &codigo)
{
    const bool one = !codigo.isNull();
    CardStatement st;
    QStringList selects;
    for (const Part &p : ps) {
        const QString sign = p.subtract ? QStringLiteral("-") : QString();
        QString sql = QStringLiteral("SELECT CODIGO, ") + sign + QStringLiteral("ENTRADA AS ENT, ") + sign +
                      QStringLiteral("SAIDA AS SAI, ");
        switch (p.kind) {
        case Part::Zeros:
            sql = QStringLiteral("SELECT CODIGO, 0e0 AS ENT, 0e0 AS SAI, 0 AS N FROM ESTSALDO");
            break;
        case Part::Totals:
            sql += sign + QStringLiteral("LINHAS AS N FROM ESTSALDO");
            if (one)
                sql += QStringLiteral(" WHERE CODIGO = ?");
            break;
        case Part::Months:
            sql += sign + QStringLiteral("LINHAS AS N FROM ESTMES WHERE ");
            if (one)
                sql += QStringLiteral("CODIGO = ? AND ");
            sql += p.to.isValid() ? QStringLiteral("MES BETWEEN ? AND ?") : QStringLiteral("MES >= ?");
            break;
        case Part::Rows:
            sql += sign + QStringLiteral("1 AS N FROM ESTFIC WHERE ");
            if (one)
                sql += QStringLiteral("CODIGO = ? AND ");
            sql += QStringLiteral("DATA BETWEEN ? AND ?");
            break;
        }
        if (one)
            st.params << codigo;
        if (p.kind != Part::Totals && p.kind != Part::Zeros)
            st.params << p.from;
        if (p.kind == Part::Rows || (p.kind == Part::Months && p.to.isValid()))
            st.params << p.to;
        selects << sql;
    }
    st.sql = selects.join(QStringLiteral(" UNION ALL "));
    return st;
}

} // namespace

TotalsRoute totalsRoute(const QDate &from, const QDate &to, const QDate &today)
{
    if (from != cardStartDate() || !to.isValid() || to < from)
        return TotalsRoute::Forward;
    const int after = qMax(0, monthsBetween(to, today));
    const int before = monthsBetween(from, to);
    return after <= before ? TotalsRoute::Backward : TotalsRoute::Forward;
}

bool hasCardTotals(Tx &tx)
{
    // The sums are right only while the trigger keeps them: a database being upgraded (or
    // loaded with the trigger off) reads the card.
    return tx.database().hasColumn(QStringLiteral("ESTSALDO"), QStringLiteral("LINFORA")) &&
           tx.database().hasColumn(QStringLiteral("ESTMES"), QStringLiteral("LINHAS")) &&
           tx.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'ESTFIC_SALDOS' AND "
                                    "COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"))
                   .toInt() > 0;
}

namespace {

// The grouped balance without its order.
CardStatement unorderedBalance(TotalsRoute route, const QDate &from, const QDate &to, bool everyProductWithTotals)
{
    std::vector<Part> ps = parts(route, from, to);
    // Forward reads no ESTSALDO: every product with card rows is named by a row of zeros.
    if (everyProductWithTotals && route == TotalsRoute::Forward)
        ps.push_back({Part::Zeros, false, {}, {}});
    CardStatement st = unionOf(ps, QVariant());
    st.sql = QStringLiteral("SELECT CODIGO, SUM(ENT), SUM(SAI), SUM(N) FROM (") + st.sql +
             QStringLiteral(") GROUP BY CODIGO") +
             (everyProductWithTotals ? QString() : QStringLiteral(" HAVING SUM(N) > 0"));
    return st;
}

CardStatement unorderedBalance(Tx &tx, const QDate &from, const QDate &to, bool everyProductWithTotals)
{
    if (hasCardTotals(tx))
        return unorderedBalance(totalsRoute(from, to), from, to, everyProductWithTotals);
    // COUNT(*) for LINHAS; a product without rows in the period is simply absent.
    return {QStringLiteral("SELECT CODIGO, SUM(ENTRADA), SUM(SAIDA), COUNT(*) FROM ESTFIC WHERE DATA BETWEEN ? AND ? "
                           "GROUP BY CODIGO ") +
                sortedPlan(periodPlan(from, to)),
            {from, to}};
}

CardStatement inCodeOrder(CardStatement st)
{
    st.sql += QStringLiteral(" ORDER BY CODIGO");
    return st;
}

} // namespace

CardStatement groupedBalance(TotalsRoute route, const QDate &from, const QDate &to, bool everyProductWithTotals)
{
    return inCodeOrder(unorderedBalance(route, from, to, everyProductWithTotals));
}

CardStatement groupedBalance(Tx &tx, const QDate &from, const QDate &to, bool everyProductWithTotals)
{
    return inCodeOrder(unorderedBalance(tx, from, to, everyProductWithTotals));
}

CardStatement groupedBalanceWithProducts(Tx &tx, const QDate &from, const QDate &to, const QStringList &productColumns)
{
    // Reading the products apart (every product, then a look-up by code) costs the report
    // more than the sums themselves; the join walks the product code index once per code.
    // The sums' own sort gives the order: the left side of an outer join is the outer loop,
    // read in its order. Sorting the joined rows again (wide, with the product's texts)
    // would cost a third of the read.
    CardStatement st = inCodeOrder(unorderedBalance(tx, from, to, false));
    st.sql = QStringLiteral("SELECT B.CODIGO, B.ENT, B.SAI, P.ID") + productSelect(productColumns) +
             QStringLiteral(" FROM (") + st.sql +
             QStringLiteral(") B (CODIGO, ENT, SAI, N) LEFT JOIN PRODUTOS P ON P.CODIGO = B.CODIGO");
    return st;
}

CardStatement twoPeriodsWithProducts(Tx &tx, const QDate &from1, const QDate &to1, const QDate &from2, const QDate &to2,
                                     const QStringList &productColumns)
{
    const QString sums = QStringLiteral("SUM(IIF(T = 0, ENT, 0)), SUM(IIF(T = 0, SAI, 0)), SUM(IIF(T = 0, N, 0)), "
                                        "SUM(IIF(T = 1, ENT, 0)), SUM(IIF(T = 1, SAI, 0)), SUM(IIF(T = 1, N, 0))");
    CardStatement st;
    if (hasCardTotals(tx)) {
        const CardStatement first = unionOf(parts(totalsRoute(from1, to1), from1, to1), QVariant());
        const CardStatement second = unionOf(parts(totalsRoute(from2, to2), from2, to2), QVariant());
        st.sql = QStringLiteral("SELECT CODIGO, ") + sums +
                 QStringLiteral(" FROM (SELECT 0 AS T, CODIGO, ENT, SAI, N FROM (") + first.sql +
                 QStringLiteral(") UNION ALL SELECT 1, CODIGO, ENT, SAI, N FROM (") + second.sql +
                 QStringLiteral(")) GROUP BY CODIGO HAVING SUM(IIF(T = 0, N, 0)) > 0 OR SUM(IIF(T = 1, N, 0)) > 0");
        st.params = first.params + second.params;
    } else {
        // One read of the card for both periods, with the plan of the span they cover.
        const CardPlan plan = periodPlan(std::min(from1, from2), std::max(to1, to2));
        st.sql = QStringLiteral("SELECT CODIGO, ") + sums +
                 QStringLiteral(" FROM (SELECT CODIGO, IIF(DATA BETWEEN ? AND ?, 0, 1) AS T, ENTRADA AS ENT, SAIDA AS "
                                "SAI, 1 AS N FROM ESTFIC WHERE DATA BETWEEN ? AND ? OR DATA BETWEEN ? AND ? PLAN (") +
                 streamPlan(plan, QStringLiteral("ESTFIC")) + QStringLiteral(")) GROUP BY CODIGO");
        st.params = {from1, to1, from1, to1, from2, to2};
    }
    st.sql = QStringLiteral("SELECT B.CODIGO, B.ENT0, B.SAI0, B.N0, B.ENT1, B.SAI1, B.N1, P.ID") +
             productSelect(productColumns) + QStringLiteral(" FROM (") + inCodeOrder(st).sql +
             QStringLiteral(") B (CODIGO, ENT0, SAI0, N0, ENT1, SAI1, N1) LEFT JOIN PRODUTOS P ON P.CODIGO = B.CODIGO");
    return st;
}

CardStatement productBalance(TotalsRoute route, const QString &codigo, const QDate &from, const QDate &to)
{
    CardStatement st = unionOf(parts(route, from, to), codigo);
    st.sql = QStringLiteral("SELECT SUM(ENT), SUM(SAI) FROM (") + st.sql + u')';
    return st;
}

CardStatement productBalance(Tx &tx, const QString &codigo, const QDate &from, const QDate &to)
{
    if (hasCardTotals(tx))
        return productBalance(totalsRoute(from, to), codigo, from, to);
    return {QStringLiteral("SELECT SUM(ENTRADA), SUM(SAIDA) FROM ESTFIC WHERE CODIGO = ? AND DATA BETWEEN ? AND ?"),
            {codigo, from, to}};
}

CardStatement productWholeCard(Tx &tx, const QString &codigo)
{
    if (hasCardTotals(tx))
        return {QStringLiteral("SELECT SUM(ENTRADA + ENTFORA), SUM(SAIDA + SAIFORA) FROM ESTSALDO WHERE CODIGO = ?"),
                {codigo}};
    return {QStringLiteral("SELECT SUM(ENTRADA), SUM(SAIDA) FROM ESTFIC WHERE CODIGO = ?"), {codigo}};
}

CardStatement wholeCardBalances(Tx &tx)
{
    if (hasCardTotals(tx))
        return {QStringLiteral("SELECT CODIGO, SUM((ENTRADA + ENTFORA) - (SAIDA + SAIFORA)) FROM ESTSALDO GROUP BY "
                               "CODIGO"),
                {}};
    return {
        QStringLiteral("SELECT CODIGO, SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)) FROM ESTFIC GROUP BY CODIGO ") +
            sortedPlan(CardPlan::NaturalScan),
        {}};
}

int setCountersFromCard(Tx &tx, const QDate &ate)
{
    if (hasCardTotals(tx)) {
        // Every product with card rows at all comes out of the read (0 when none fall in the
        // range); the others are set to 0 first. A counter that already holds its figure is
        // not written again.
        tx.exec(QStringLiteral("UPDATE PRODUTOS P SET ESTGERAL = 0 WHERE ESTGERAL IS DISTINCT FROM 0 AND NOT EXISTS "
                               "(SELECT 1 FROM ESTSALDO S WHERE S.CODIGO = P.CODIGO)"));
        const CardStatement read = groupedBalance(tx, cardStartDate(), ate, true);
        tx.exec(QStringLiteral("MERGE INTO PRODUTOS P USING (SELECT B.CODIGO, IIF(B.N > 0, COALESCE(B.ENT, 0) - "
                               "COALESCE(B.SAI, 0), 0) AS SALDO "
                               "FROM (") +
                    read.sql +
                    QStringLiteral(") B (CODIGO, ENT, SAI, N)) S ON P.CODIGO = S.CODIGO WHEN MATCHED AND P.ESTGERAL IS "
                                   "DISTINCT FROM S.SALDO THEN UPDATE SET ESTGERAL = S.SALDO"),
                read.params);
        return tx.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")).toInt();
    }

    // Only the products without rows in the range are set to 0 here: every other one is
    // written once, by the merge.
    // A counter that already holds its figure is not written again.
    tx.exec(QStringLiteral("UPDATE PRODUTOS P SET ESTGERAL = 0 WHERE ESTGERAL IS DISTINCT FROM 0 AND NOT EXISTS "
                           "(SELECT 1 FROM ESTFIC E WHERE E.CODIGO = P.CODIGO AND E.DATA BETWEEN ? AND ?)"),
            {cardStartDate(), ate});
    const int products = tx.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")).toInt();
    tx.exec(QStringLiteral("MERGE INTO PRODUTOS P USING (SELECT CODIGO, COALESCE(SUM(ENTRADA), 0) - "
                           "COALESCE(SUM(SAIDA), 0) AS SALDO FROM ESTFIC WHERE DATA BETWEEN ? AND ? GROUP BY CODIGO ") +
                sortedPlan(periodPlan(cardStartDate(), ate)) +
                QStringLiteral(") S ON P.CODIGO = S.CODIGO WHEN MATCHED AND P.ESTGERAL IS DISTINCT FROM S.SALDO "
                               "THEN UPDATE SET ESTGERAL = S.SALDO"),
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
    if (hasCardTotals(tx)) {
        // Each expired product reads its own ESTSALDO row through the key.
        const QString whole = QStringLiteral("COALESCE((SELECT SUM((S.ENTRADA + S.ENTFORA) - (S.SAIDA + S.SAIFORA)) "
                                             "FROM ESTSALDO S WHERE S.CODIGO = P.CODIGO), 0)");
        const int set = tx.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE VALIDADE < ?"), {before}).toInt();
        tx.exec(QStringLiteral("UPDATE PRODUTOS P SET ESTOQUE = ") + whole +
                    QStringLiteral(" WHERE P.VALIDADE < ? AND P.ESTOQUE IS DISTINCT FROM ") + whole,
                {before});
        return set;
    }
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
    const int set = tx.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE VALIDADE < ?"), {before}).toInt();
    // A product whose stored figure is already right is not written again: the same result,
    // without a new version of every expired product at each run.
    tx.exec(QStringLiteral("UPDATE PRODUTOS P SET ESTOQUE = 0 WHERE VALIDADE < ? AND ESTOQUE IS DISTINCT FROM 0 "
                           "AND NOT EXISTS (SELECT 1 FROM ESTFIC E WHERE E.CODIGO = P.CODIGO)"),
            {before});
    tx.exec(QStringLiteral("MERGE INTO PRODUTOS P USING (SELECT CODIGO, COALESCE(SUM(ENTRADA), 0) - "
                           "COALESCE(SUM(SAIDA), 0) AS SALDO FROM ESTFIC GROUP BY CODIGO ") +
                sortedPlan(CardPlan::NaturalScan) +
                QStringLiteral(") S ON P.CODIGO = S.CODIGO WHEN MATCHED AND P.VALIDADE < ? AND P.ESTOQUE IS "
                               "DISTINCT FROM S.SALDO THEN UPDATE SET ESTOQUE = S.SALDO"),
            {before});
    return set;
}

// ---- card rows and sums of the movement and partner reports ----------------------

QString withFirstProduct(const QString &cardColumns, const QString &where, const QString &cardStream,
                         const QString &order, const QStringList &productColumns)
{
    return QStringLiteral("SELECT E.ID, ") + cardColumns + productSelect(productColumns) +
           QStringLiteral(" FROM ESTFIC E LEFT JOIN PRODUTOS P ON P.CODIGO = E.CODIGO WHERE ") + where +
           QStringLiteral(" PLAN SORT (JOIN (") + cardStream + QStringLiteral(", P INDEX (IX_PRODUTOS_CODIGO))) ") +
           QStringLiteral("ORDER BY ") + order + QStringLiteral(", P.ID");
}

void forEachWithFirstProduct(Tx &tx, const QString &sql, const QVariantList &params,
                             const std::function<void(const RowView &)> &row)
{
    // A code stored twice joins its card row twice, the lowest product ID first.
    QVariant previous;
    tx.forEach(sql, params, [&](const RowView &q) {
        const QVariant id = q.value(0);
        if (previous.isValid() && id == previous)
            return true;
        previous = id;
        row(q);
        return true;
    });
}

QString movementListSql(bool entries, bool byInvoice, CardPlan plan, bool invoiceIndex,
                        const QStringList &productColumns)
{
    QString where = QStringLiteral("E.DATA BETWEEN ? AND ? AND ");
    where += entries ? QStringLiteral("E.ENTRADA <> 0") : QStringLiteral("E.SAIDA <> 0");
    if (byInvoice)
        where += QStringLiteral(" AND E.NFISCAL = ?");
    // An invoice number names a handful of rows: its index beats any read of the period.
    const QString stream = byInvoice && invoiceIndex ? QStringLiteral("E INDEX (") + kInvoiceIndex + u')'
                                                     : streamPlan(plan, QStringLiteral("E"));
    return withFirstProduct(QStringLiteral("E.CODIGO, E.DATA, E.ENTRADA, E.SAIDA, E.VALOR, E.NFISCAL, E.HISTORICO"),
                            where, stream, QStringLiteral("E.DATA, E.NFISCAL, E.ID"), productColumns);
}

QString supplierSumsSql()
{
    // The optimizer reads the links through IX_FORNEPROD_FORNE and each product's rows
    // through IX_ESTFIC_CODIGO_DATA; the plan is left to it, as a database made before the
    // link index has none to name.
    return QStringLiteral("SELECT E.CODIGO, SUM(E.ENTRADA), SUM(E.SAIDA) FROM (SELECT DISTINCT PROD FROM FORNEPROD "
                          "WHERE FORNE = ?) F JOIN ESTFIC E ON E.CODIGO = F.PROD WHERE E.DATA BETWEEN ? AND ? "
                          "GROUP BY E.CODIGO");
}

QString centreExitsSql(bool byCentre, CardPlan plan, const QStringList &productColumns)
{
    return QStringLiteral("SELECT S.FIRST_ID, S.CODIGO, S.SAIDA") + productSelect(productColumns) +
           QStringLiteral(" FROM (SELECT CODIGO, SUM(SAIDA) AS SAIDA, MIN(ID) AS FIRST_ID FROM ESTFIC WHERE DATA "
                          "BETWEEN ? AND ? AND SAIDA > 0") +
           (byCentre ? QStringLiteral(" AND CCUSTO = ?") : QString()) + QStringLiteral(" GROUP BY CODIGO ") +
           sortedPlan(plan) +
           QStringLiteral(") S LEFT JOIN PRODUTOS P ON P.CODIGO = S.CODIGO ORDER BY S.FIRST_ID, P.ID");
}

QString clientRowsSql(const QDate &from, const QDate &to, bool clientIndex, const QStringList &productColumns)
{
    // ORDER BY ID alone would walk the whole primary key. Up to a year the client and date
    // indexes together read only the client's rows of the period (a million-row card over five
    // years, a year: 50 ms against 72 ms through the client index alone); over longer
    // periods the date index costs more than it saves (two years: 92 ms against 78 ms).
    QString stream = streamPlan(periodPlan(from, to), QStringLiteral("E"));
    if (clientIndex)
        stream = QStringLiteral("E INDEX (") + kClientIndex +
                 (from.isValid() && to.isValid() && from.daysTo(to) <= clientWithDatePeriodDays
                      ? QStringLiteral(", IX_ESTFIC_DATA")
                      : QString()) +
                 u')';
    return withFirstProduct(QStringLiteral("E.CODIGO, E.DATA, E.HISTORICO, E.SAIDA"),
                            QStringLiteral("E.CLIENTE = ? AND E.DATA BETWEEN ? AND ?"), stream, QStringLiteral("E.ID"),
                            productColumns);
}

bool indexExists(Tx &tx, const QString &name)
{
    return tx.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), {name}).toInt() > 0;
}

} // namespace tavrin::cardq
