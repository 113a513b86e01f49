#pragma once
// The card balance of every product at once: one aggregate over the stock card for a
// period, grouped and ordered by product code. (One product alone: SaldoEstoque.)
#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace tavrin {

class Database;
class Tx;

// The card balance counts rows dated from this day on.
QDate cardStartDate(); // 1 January 2001

struct CardBalance {
    QString codigo; // padded to 14 and trimmed, ready for an exact look-up in PRODUTOS
    double entradas = 0;
    double saidas = 0;
    double saldo() const { return entradas - saidas; }
};

// The sums of ENTRADA and SAIDA per CODIGO over the rows dated from `from` to `to`, both
// included, in code order. Rows without a date never count; an empty sum is 0.
std::vector<CardBalance> cardBalances(Database &db, const QDate &from, const QDate &to);
std::vector<CardBalance> cardBalances(Tx &tx, const QDate &from, const QDate &to);
// Streams the same rows, for reports over many products; return false to stop.
void forEachCardBalance(Tx &tx, const QDate &from, const QDate &to,
                        const std::function<bool(const CardBalance &)> &row);

// The balance as at `ate`: from the card's first counted day (1 January 2001).
std::vector<CardBalance> cardBalancesAt(Database &db, const QDate &ate);

} // namespace tavrin
