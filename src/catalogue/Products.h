#pragma once
#include "data/Row.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tavrin {

class Database;

// The product catalogue (PRODUTOS) as the product registry works on it.

// How many products exist.
int productCount(Database &db);
// "Prod Cadastrado.:" with the count, at least three digits.
QString productCountText(int count);

// The next free numeric code: the greatest code that reads as a whole number, plus one,
// without leading zeros; "1" when no code is a number. Codes with letters are ignored.
QString nextAutomaticCode(Database &db);

// The NOME of the product with exactly this code.
std::optional<QString> productName(Database &db, const QString &codigo);

// The product row whose CODIGO equals the code, if any.
std::optional<Record> findProduct(Database &db, const QString &codigo);

// Creates a product holding only its ID (generator PRODUTO) and its code; returns the ID.
int createProduct(Database &db, const QString &codigo);

// Deletes the product and every card row of its code (compared trimmed), together. Its
// photo and its supplier links stay. Returns the number of card rows deleted.
int deleteProduct(Database &db, int productId, const QString &codigo);

// Removes rows left without a code by a creation that was interrupted.
int deleteProductsWithoutCode(Database &db);

// The margin of the sale price over the cost: VALOR / CUSTO × 100 − 100 as "0.0%";
// a cost of 0 shows the fixed text "0.0%".
QString marginText(double valor, double custo);

// The values a clone copies from another product: the texts as they stand, the numbers
// and the date only where the source has them. MINIMO, MAXIMO, IPI, NCM, EXTENDIDA and
// MEMO are never copied.
QVariantMap cloneValues(const Record &source);

// The family entries of the product screen, TIPOS in table order: "000001 NAME".
QStringList familyEntries(Database &db);
// What a family entry stores in CLASSE: its first six characters.
QString familyCodeOf(const QString &entry);

// The names of the suppliers linked to the product (FORNEPROD), in link order.
QStringList linkedSupplierNames(Database &db, const QString &codigo);

// The supplier list of the supplier choice: every supplier by name.
struct SupplierRow {
    int codigo = 0;
    QString nome;
};
std::vector<SupplierRow> suppliersByName(Database &db);

// Links the supplier to the product unless they are linked already (DATA left empty).
// Returns whether a link was made.
bool linkSupplierToProduct(Database &db, const QString &codigo, int fornecedor, const QString &nome);

// The stored photo of the product, empty when it has none.
QByteArray productPhoto(Database &db, const QString &codigo);

} // namespace tavrin
