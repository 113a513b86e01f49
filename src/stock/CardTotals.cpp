/*
 * Rebuilds the stock card's stored sums, empties the card together with them, and checks them
 * against the card's rows. ESTMES holds sums per product and month, and ESTSALDO holds them per
 * product. A rebuild goes from card rows to month sums, then from those and the undated rows to
 * product sums, so the order of its steps matters. The check groups the card afresh and compares
 * in memory, changing nothing in the tables. Everything runs on the caller's Tx.
 */
#include "stock/CardTotals.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "stock/CardBalance.h"
#include "stock/CardQueries.h"

#include <QHash>

#include <utility>

namespace tavrin {

namespace {

// Card codes and stored codes both pass through here before they become keys, so codes differing
// only in surrounding spaces share one entry. Callers therefore add to an entry instead of
// assigning it.
QString fittedCode(const QVariant &v)
{
    return PadRight(v.toString(), 14).trimmed();
}

// Sums of doubles added in another order carry noise in the last digits.
bool same(double a, double b)
{
    // At six decimals 0.1 + 0.2 equals 0.3, though the raw doubles differ.
    return roundDecimal(a, 6) == roundDecimal(b, 6);
}

// The first three fields cover rows counted from cardStartDate() on; the Fora fields cover earlier
// and undated rows. Month entries leave the Fora fields at 0.
struct Sums {
    double entrada = 0, saida = 0;
    qint64 linhas = 0;
    double entFora = 0, saiFora = 0;
    qint64 linFora = 0;
};

// Row counts are integers and must match exactly; only the quantities get the rounding tolerance.
bool sameSums(const Sums &a, const Sums &b)
{
    return a.linhas == b.linhas && a.linFora == b.linFora && same(a.entrada, b.entrada) && same(a.saida, b.saida) &&
           same(a.entFora, b.entFora) && same(a.saiFora, b.saiFora);
}

// The keys whose sums differ, or that only one side has.
template <typename Key> int differing(const QHash<Key, Sums> &kept, const QHash<Key, Sums> &card)
{
    // With kept A=5, B=2 and card A=5, B=3, C=1 the result is 2: B differs and C is missing. The
    // second loop looks only for absent keys, so B is not counted twice.
    int off = 0;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const auto c = card.find(it.key());
        if (c == card.end() || !sameSums(*it, *c))
            ++off;
    }
    for (auto it = card.begin(); it != card.end(); ++it)
        if (!kept.contains(it.key()))
            ++off;
    return off;
}

} // namespace

// The last insert splits each product's sums at cardStartDate(), the value of all six parameters.
// An undated row has a null MES, for which `MES >= ?` is not true, so IIF sends it to the FORA
// columns along with the earlier months.
void rebuildCardTotals(Tx &tx, const std::function<void(int, int)> &progress)
{
    tx.exec(QStringLiteral("DELETE FROM ESTMES"));
    tx.exec(QStringLiteral("DELETE FROM ESTSALDO"));
    const auto span = tx.select(QStringLiteral("SELECT MIN(DATA), MAX(DATA) FROM ESTFIC"));
    // MIN and MAX skip nulls and give null on an empty card. The date is then invalid and no year
    // is read, yet undated rows still reach ESTSALDO below.
    const QDate first = span.empty() ? QDate() : span.front().value(0).toDate();
    const QDate last = span.empty() ? QDate() : span.front().value(1).toDate();
    // A card from November 2019 to February 2021 gives 3 years.
    const int years = first.isValid() ? last.year() - first.year() + 1 : 0;
    // A year at a time through the date index, so that progress can be told.
    for (int y = 0; y < years; ++y) {
        const QDate from(first.year() + y, 1, 1), to(first.year() + y, 12, 31);
        // Subtracting the day and adding 1 gives the first of the month: 17 March - 17 + 1 is 1
        // March. Whole calendar years keep a month from being split between two inserts.
        tx.exec(QStringLiteral("INSERT INTO ESTMES (CODIGO, MES, ENTRADA, SAIDA, LINHAS) "
                               "SELECT CODIGO, MES, SUM(COALESCE(ENTRADA, 0)), SUM(COALESCE(SAIDA, 0)), COUNT(*) FROM "
                               "(SELECT CODIGO, DATA - EXTRACT(DAY FROM DATA) + 1 AS MES, ENTRADA, SAIDA FROM ESTFIC "
                               "WHERE DATA BETWEEN ? AND ? AND CODIGO IS NOT NULL) GROUP BY CODIGO, MES"),
                {from, to});
        if (progress)
            progress(y + 1, years);
    }
    // The product sums from the month sums, and from the rows without a date.
    tx.exec(
        QStringLiteral("INSERT INTO ESTSALDO (CODIGO, ENTRADA, SAIDA, LINHAS, ENTFORA, SAIFORA, LINFORA) "
                       "SELECT CODIGO, SUM(IIF(MES >= ?, ENTRADA, 0)), SUM(IIF(MES >= ?, SAIDA, 0)), "
                       "SUM(IIF(MES >= ?, LINHAS, 0)), SUM(IIF(MES >= ?, 0, ENTRADA)), SUM(IIF(MES >= ?, 0, SAIDA)), "
                       "SUM(IIF(MES >= ?, 0, LINHAS)) FROM ("
                       "SELECT CODIGO, MES, ENTRADA, SAIDA, LINHAS FROM ESTMES UNION ALL "
                       "SELECT CODIGO, NULL, COALESCE(ENTRADA, 0), COALESCE(SAIDA, 0), 1 FROM ESTFIC "
                       "WHERE DATA IS NULL AND CODIGO IS NOT NULL) GROUP BY CODIGO"),
        QVariantList(6, cardStartDate()));
}

int deleteWholeCard(Tx &tx)
{
    // The trigger leaves deletions of this transaction to it (see db/schema.sql).
    const bool totals = cardq::hasCardTotals(tx);
    // The flag must be set before the DELETE, which is what fires the trigger.
    if (totals)
        tx.scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'ESTFIC_ESVAZIANDO', '1') FROM "
                                 "RDB$DATABASE"));
    const int deleted = tx.exec(QStringLiteral("DELETE FROM ESTFIC"));
    // With the trigger standing aside, the sums still describe the deleted rows and are emptied
    // here. Clearing the flag afterwards lets the trigger count later deletions in the same
    // transaction.
    if (totals) {
        tx.exec(QStringLiteral("DELETE FROM ESTMES"));
        tx.exec(QStringLiteral("DELETE FROM ESTSALDO"));
        tx.scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'ESTFIC_ESVAZIANDO', NULL) FROM "
                                 "RDB$DATABASE"));
    }
    return deleted;
}

CardTotalsCheck checkCardTotals(Tx &tx)
{
    CardTotalsCheck check;
    // The card's own sums, per product and month (no month: rows without a date); with no
    // condition on the card the engine reads it whole and sorts it.
    QHash<std::pair<QString, QDate>, Sums> months;
    QHash<QString, Sums> products;
    tx.forEach(QStringLiteral("SELECT CODIGO, MES, SUM(COALESCE(ENTRADA, 0)), SUM(COALESCE(SAIDA, 0)), COUNT(*) FROM "
                              "(SELECT CODIGO, DATA - EXTRACT(DAY FROM DATA) + 1 AS MES, ENTRADA, SAIDA FROM ESTFIC "
                              "WHERE CODIGO IS NOT NULL) GROUP BY CODIGO, MES"),
               {}, [&](const auto &q) {
                   const QString code = fittedCode(q.value(0));
                   const QDate mes = q.value(1).toDate();
                   const double e = numberOr0(q.value(2)), s = numberOr0(q.value(3));
                   const qint64 n = q.value(4).toLongLong();
                   // This reference stays valid while `months` grows below, because the two hashes
                   // are separate.
                   Sums &p = products[code];
                   // Undated rows get no month entry, just as the rebuild keeps them out of
                   // ESTMES.
                   if (mes.isValid()) {
                       Sums &m = months[{code, mes}];
                       m.entrada += e;
                       m.saida += s;
                       m.linhas += n;
                   }
                   // This is the same split as the rebuild's IIF, decided by the first day of the
                   // month, so a month falls wholly on one side.
                   const bool counted = mes.isValid() && mes >= cardStartDate();
                   (counted ? p.entrada : p.entFora) += e;
                   (counted ? p.saida : p.saiFora) += s;
                   (counted ? p.linhas : p.linFora) += n;
                   return true;
               });
    // What the tables keep, the rows of one key summed.
    QHash<std::pair<QString, QDate>, Sums> keptMonths;
    QHash<QString, Sums> keptProducts;
    tx.forEach(QStringLiteral("SELECT CODIGO, MES, ENTRADA, SAIDA, LINHAS FROM ESTMES"), {}, [&](const auto &q) {
        // A stored row without a month gets an invalid date as its key, which the card side never
        // has, so it counts as a difference.
        Sums &m = keptMonths[{fittedCode(q.value(0)), q.value(1).toDate()}];
        m.entrada += numberOr0(q.value(2));
        m.saida += numberOr0(q.value(3));
        m.linhas += q.value(4).toLongLong();
        return true;
    });
    tx.forEach(QStringLiteral("SELECT CODIGO, ENTRADA, SAIDA, LINHAS, ENTFORA, SAIFORA, LINFORA FROM ESTSALDO"), {},
               [&](const auto &q) {
                   Sums &p = keptProducts[fittedCode(q.value(0))];
                   p.entrada += numberOr0(q.value(1));
                   p.saida += numberOr0(q.value(2));
                   p.linhas += q.value(3).toLongLong();
                   p.entFora += numberOr0(q.value(4));
                   p.saiFora += numberOr0(q.value(5));
                   p.linFora += q.value(6).toLongLong();
                   return true;
               });
    // Both results count keys, not rows: one dated card row missing from both tables gives one
    // month and one product off.
    check.monthsOff = differing(keptMonths, months);
    check.productsOff = differing(keptProducts, products);
    return check;
}

} // namespace tavrin
