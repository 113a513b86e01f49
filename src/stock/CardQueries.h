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
#include <QStringList>
#include <QVariantList>

#include <functional>

#include "data/Row.h"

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

// The plan for the card rows of a period that a report lists (one line per row, or per
// product of the rows it lists): the date index unless the period covers more than half of
// the card's dated span (its first dated row to the later of `to` and today). Through the
// date index a report reads only the rows it lists, and its time follows them, not the
// card's length; near the whole card a natural scan reads the same rows for less.
CardPlan listingPlan(Tx &tx, const QDate &from, const QDate &to);

// The PLAN clause of a statement over ESTFIC alone that groups or orders (a sort follows
// the read): "PLAN SORT (ESTFIC NATURAL)", "PLAN SORT (ESTFIC INDEX (IX_ESTFIC_DATA))", ...
QString sortedPlan(CardPlan plan);
// The same plan for the card read under `alias` in a join: "E NATURAL", "E INDEX (...)".
QString streamPlan(CardPlan plan, const QString &alias);

// The card balance of every product over a period straight from the card: CODIGO,
// SUM(ENTRADA), SUM(SAIDA), in code order, of the rows whose DATA lies between the two
// parameters (both included). Serves a database without the card's sums (ESTMES, ESTSALDO),
// and the checks of those sums.
QString groupedBalanceSql(CardPlan plan);
// The same with the plan for the period.
QString groupedBalanceSql(const QDate &from, const QDate &to);

// ---- the card's sums kept by the database (ESTMES, ESTSALDO) ----------------------
//
// A figure over a period is the sums of its whole months (ESTMES) plus the rows of its
// partial months read through the date index, or, for a balance from the card's first
// day, the product's sums (ESTSALDO) less the months after the date and the rest of the
// date's month: whichever reads fewer months. Either way the read does not grow with the
// card's years, only with the number of products.

// A statement with its values.
struct CardStatement {
    QString sql;
    QVariantList params;
};

enum class TotalsRoute {
    Forward,  // the period's whole months plus the rows of its partial months
    Backward, // from the card's first day: ESTSALDO less what lies after the date
};

// The cheaper route for a period: Backward when it starts on the card's first day and
// fewer months lie after it (up to the current month) than before it.
TotalsRoute totalsRoute(const QDate &from, const QDate &to, const QDate &today = QDate::currentDate());

// Whether the database keeps the card's sums: the tables and their trigger, active (made
// before them and not upgraded, or loaded with the trigger off: no).
bool hasCardTotals(Tx &tx);

// The card balance of every product over a period (rows dated from `from` to `to`, both
// included): CODIGO, SUM(ENTRADA), SUM(SAIDA), LINHAS (the rows counted), in code order,
// only the products with rows in the period, or with `everyProductWithTotals` every
// product that has card rows at all (LINHAS 0 and sums of 0 when none fall in the
// period). Read from the card's sums where the database keeps them.
CardStatement groupedBalance(Tx &tx, const QDate &from, const QDate &to, bool everyProductWithTotals = false);
// The same by the given route (the card's sums must exist).
CardStatement groupedBalance(TotalsRoute route, const QDate &from, const QDate &to,
                             bool everyProductWithTotals = false);
// The same (without `everyProductWithTotals`) with each product's row beside its sums, in
// one read: CODIGO, SUM(ENTRADA), SUM(SAIDA), P.ID, then the product columns
// (`productColumns`: constant column names of PRODUTOS), in code order. A code no product has
// gives one line with a null ID; a code stored twice one line per product, next to each
// other, in no given order.
CardStatement groupedBalanceWithProducts(Tx &tx, const QDate &from, const QDate &to, const QStringList &productColumns);
// Two periods in one read, with each product's row, for a report that shows a balance
// beside a period's movements: CODIGO, then SUM(ENTRADA), SUM(SAIDA) and LINHAS of the first
// period, the same of the second (sums of 0 where none fall), P.ID and the product columns,
// in code order, only the products with rows in either period. The periods must not
// overlap. Codes stored twice as in groupedBalanceWithProducts().
CardStatement twoPeriodsWithProducts(Tx &tx, const QDate &from1, const QDate &to1, const QDate &from2, const QDate &to2,
                                     const QStringList &productColumns);
// One product's SUM(ENTRADA), SUM(SAIDA) over a period (one row; empty sums null).
CardStatement productBalance(Tx &tx, const QString &codigo, const QDate &from, const QDate &to);
CardStatement productBalance(TotalsRoute route, const QString &codigo, const QDate &from, const QDate &to);
// One product's SUM(ENTRADA), SUM(SAIDA) over every card row, whatever its date.
CardStatement productWholeCard(Tx &tx, const QString &codigo);
// Every product's entries less exits over all its card rows, whatever their date: CODIGO,
// balance, one row per product that has card rows.
CardStatement wholeCardBalances(Tx &tx);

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
// 0; no rows: 0), inside the caller's unit. With the card's sums each product reads its
// ESTSALDO row; without them few such products read their own rows through the product
// index and many read the whole card once (the plan). Returns the number of products set.
CardPlan expiryPlan(int expiredProducts, int allProducts);
int setExpiredStockFromCard(Tx &tx, const QDate &before);
int setExpiredStockFromCard(Tx &tx, const QDate &before, CardPlan plan); // the plan given

// ---- card rows and sums of the movement and partner reports ----------------------
//
// A report that lists card rows reads each row's product in the same statement: a left join
// on CODIGO through the product code index, which costs the read next to nothing (a second
// read of the products for the codes the rows name costs more than the rows themselves).
// Such a statement gives E.ID first, then the card columns, then the product columns
// (`productColumns`: constant column names of PRODUTOS; null when no product has the
// code). A code stored twice joins its card row twice, in product ID order:
// forEachWithFirstProduct() passes on the first, the lowest product ID, as a look-up
// walking the products in their order finds it.

// SELECT E.ID, `cardColumns`, P.`productColumns`... FROM ESTFIC E LEFT JOIN PRODUTOS P ...
// WHERE `where` with `cardStream` (the card's part of the plan), ordered by `order`, P.ID.
QString withFirstProduct(const QString &cardColumns, const QString &where, const QString &cardStream,
                         const QString &order, const QStringList &productColumns);
// The rows of such a statement, one per value of its first column.
void forEachWithFirstProduct(Tx &tx, const QString &sql, const QVariantList &params,
                             const std::function<void(const RowView &)> &row);

// The card rows of a period (from, to) with an entry (`entries`) or an exit quantity:
// E.ID, CODIGO, DATA, ENTRADA, SAIDA, VALOR, NFISCAL, HISTORICO and the product columns, in
// DATA, NFISCAL, ID order.
// `byInvoice`: of one invoice number too (a third parameter), read through the invoice
// index whatever the period; otherwise the period's plan.
// `invoiceIndex` false: the database has no invoice index yet (made before it, not upgraded),
// and the period's plan serves.
QString movementListSql(bool entries, bool byInvoice, CardPlan plan, bool invoiceIndex,
                        const QStringList &productColumns);

// CODIGO, SUM(ENTRADA), SUM(SAIDA) over a period of the products linked to a supplier
// (supplier, from, to), each product once however often it is linked.
QString supplierSumsSql();

// The exits (SAIDA > 0) of a period (from, to) summed by product: FIRST_ID (MIN(ID)), CODIGO,
// SUM(SAIDA) and the product columns, in the order of each product's first exit;
// `byCentre`: of one cost centre (a third parameter). Its first column is unique per
// product code, as forEachWithFirstProduct() needs.
QString centreExitsSql(bool byCentre, CardPlan plan, const QStringList &productColumns);

// Up to this many days a client's rows of a period read through the client and date
// indexes together; past it through the client index alone.
inline constexpr int clientWithDatePeriodDays = 366;

// One client's card rows of a period (client, from, to): E.ID, CODIGO, DATA, HISTORICO,
// SAIDA and the product columns in ID order, sorted after the filter, through the client
// index (with the date index too for a period of up to clientWithDatePeriodDays).
// `clientIndex` false: the database has no client index yet, and the period's plan serves.
QString clientRowsSql(const QDate &from, const QDate &to, bool clientIndex, const QStringList &productColumns);

// Whether the database has the index of that name. A plan that names an index the database
// lacks is refused by it, and a database made before an index was added keeps working
// until `tavrin-admin upgrade-database` adds it.
bool indexExists(Tx &tx, const QString &name);
inline const QString kInvoiceIndex = QStringLiteral("IX_ESTFIC_NFISCAL");
inline const QString kClientIndex = QStringLiteral("IX_ESTFIC_CLIENTE");

} // namespace tavrin::cardq
