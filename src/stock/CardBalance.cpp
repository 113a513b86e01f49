/*
 * Turns the grouped read of the stock card into one CardBalance per product code. The vector forms
 * all come down to forEachCardBalance(), so rows are converted in one place.
 */
#include "stock/CardBalance.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "stock/CardQueries.h"

namespace tavrin {

QDate cardStartDate()
{
    return QDate(2001, 1, 1);
}

void forEachCardBalance(Tx &tx, const QDate &from, const QDate &to, const std::function<bool(const CardBalance &)> &row)
{
    // The statement also returns a row count as fourth column, which is not used here.
    const cardq::CardStatement read = cardq::groupedBalance(tx, from, to);
    tx.forEach(read.sql, read.params, [&](const auto &q) {
        CardBalance b;
        b.codigo = PadRight(q.value(0).toString(), 14).trimmed();
        b.entradas = numberOr0(q.value(1));
        b.saidas = numberOr0(q.value(2));
        // The callback's answer goes straight back to the read, so false ends it early.
        return row(b);
    });
}

std::vector<CardBalance> cardBalances(Tx &tx, const QDate &from, const QDate &to)
{
    std::vector<CardBalance> out;
    forEachCardBalance(tx, from, to, [&](const CardBalance &b) {
        out.push_back(b);
        return true;
    });
    return out;
}

std::vector<CardBalance> cardBalances(Database &db, const QDate &from, const QDate &to)
{
    return db.unit([&](Tx &tx) { return cardBalances(tx, from, to); });
}

std::vector<CardBalance> cardBalancesAt(Database &db, const QDate &ate)
{
    return cardBalances(db, cardStartDate(), ate);
}

} // namespace tavrin
