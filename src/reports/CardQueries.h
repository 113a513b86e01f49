#pragma once
// The statements that read the stock card (ESTFIC) in bulk, each with the plan it runs
// with. Every choice of plan over the card is made here, so that the reasons sit in one
// place:
// - every product over the whole card (or a long period): a natural scan and one sort.
//   For GROUP BY CODIGO Firebird 3 picks a walk of IX_ESTFIC_CODIGO_DATA, row by row in
//   code order, four times slower on a million rows;
// - every product over a short period (a month): the date index, which reads only the
//   period's rows;
// - one product: the (CODIGO, DATA) index, with the order taken after the filter (an
//   ORDER BY ID alone would walk the whole primary key).
//
// A report adds what it needs: a function that returns its statement text, built only from
// constants, with its values passed as parameters.
#include <QDate>
#include <QString>

namespace tavrin {
class Tx;
}

namespace tavrin::cardq {

enum class CardPlan {
    NaturalScan,  // every row, then sorted
    DateIndex,    // IX_ESTFIC_DATA: the rows of a short period
    ProductIndex, // IX_ESTFIC_CODIGO_DATA: the rows of one product
};

// Up to this many days a period of every product reads through the date index.
inline constexpr int shortPeriodDays = 92;

// The plan for the rows of every product dated from `from` to `to`.
CardPlan periodPlan(const QDate &from, const QDate &to);

// The PLAN clause of a statement over ESTFIC alone that groups or orders (a sort follows
// the read): "PLAN SORT (ESTFIC NATURAL)", "PLAN SORT (ESTFIC INDEX (IX_ESTFIC_DATA))", ...
QString sortedPlan(CardPlan plan);

// The card balance of every product over a period: CODIGO, SUM(ENTRADA), SUM(SAIDA), in
// code order, of the rows whose DATA lies between the two parameters (both included).
QString groupedBalanceSql(CardPlan plan);
// The same with the plan for the period.
QString groupedBalanceSql(const QDate &from, const QDate &to);

// The card rows of one product over a period (parameters CODIGO, from, to), with the
// columns CODIGO, DATA, HISTORICO, ENTRADA, SAIDA, NFISCAL, PEDIDO, CLIENTE, CCUSTO;
// `extraConditions` (constant text such as " AND PEDIDO = ?") narrow it further. In ID
// order, sorted after the filter.
QString productRowsSql(const QString &extraConditions = QString());

// Sets ESTGERAL of every product to its card balance as at `ate` (rows dated from
// cardStartDate() to `ate`; 0 for a product without such rows): one grouped read merged
// into the counters, inside the caller's unit. Returns the number of products set.
int setCountersFromCard(Tx &tx, const QDate &ate);

// Sets ESTOQUE of the products whose VALIDADE is before `before` (strictly) to the sum of
// ENTRADA minus SAIDA over all their card rows, whatever the date (empty values count as
// 0; no rows: 0), inside the caller's unit. Few such products read their own rows through
// the product index; many read the whole card once. Returns the number of products set.
CardPlan expiryPlan(int expiredProducts, int allProducts);
int setExpiredStockFromCard(Tx &tx, const QDate &before);
int setExpiredStockFromCard(Tx &tx, const QDate &before, CardPlan plan); // the plan given

// ---- card rows and sums of the movement and partner reports ----------------------

// The card rows of a period (from, to) with an entry (`entries`) or an exit quantity:
// CODIGO, DATA, ENTRADA, SAIDA, VALOR, NFISCAL, HISTORICO in DATA, NFISCAL, ID order.
// `byInvoice`: of one invoice number too (a third parameter), read through the invoice
// index whatever the period; otherwise the period's plan.
QString movementListSql(bool entries, bool byInvoice, CardPlan plan);

// CODIGO, SUM(ENTRADA), SUM(SAIDA) of the rows of `codes` products dated in a period
// (the codes, then from and to, as parameters), through the product index.
QString productSumsSql(qsizetype codes);

// CODIGO, SUM(SAIDA), MIN(ID) of the exits (SAIDA > 0) of a period (from, to); `byCentre`:
// of one cost centre (a third parameter).
QString centreExitsSql(bool byCentre, CardPlan plan);

// One client's card rows of a period (client, from, to): CODIGO, DATA, HISTORICO, SAIDA in
// ID order, sorted after the filter, through the client index (with the date index too for
// a short period).
QString clientRowsSql(CardPlan plan);

} // namespace tavrin::cardq
