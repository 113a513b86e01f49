#pragma once
#include <QString>
#include <QStringList>

namespace tavrin {

class Database;

// The family entries of the price update: "000000 - Todos", then TIPOS in table order as
// "000001 - NAME".
QStringList priceFamilyEntries(Database &db);

enum class PriceColumn { Venda, Custo };

// Multiplies VALOR or CUSTO of every product of the family (the entry's first six
// characters; "000000" is every product) by p / 100 + 1, unrounded; an empty value counts
// as 0. A percentage that is not a number changes nothing and answers -1; otherwise the
// answer is the number of products rewritten.
int updatePrices(Database &db, PriceColumn column, const QString &familyEntry, const QString &percentText);

} // namespace tavrin
