#pragma once
// Suppliers (FORNECEDOR) and clients (CLIENTES) as their registers work on them. Both are
// identified in the rest of the system by their numeric CODIGO, one row per code.
#include "data/Row.h"
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tavrin {

class Database;

enum class PartnerType { Supplier, Client };

QString partnerTable(PartnerType kind);     // FORNECEDOR, CLIENTES
QString partnerGenerator(PartnerType kind); // Forne, Cliente
// The columns the register's boxes edit, in the order the Enter key walks them.
QStringList partnerEditedColumns(PartnerType kind);

// A code as the code box shows it: six digits, zero-filled.
QString sixDigitCode(int code);

// The code "Novo" proposes on the supplier register: the highest code + 1, 1 when there is none.
int nextSupplierCode(Database &db);

// What the supplier code box holds when it is left: a whole number other than 0, or none
// (the box then shows the current supplier's code again).
std::optional<int> typedSupplierCode(const QString &text);

// The client code box: whether its text reads as a number at all (an empty box does not;
// the screen then closes), and the code that number makes. A number with decimals is no
// code: codeOf() throws ConversionError with a message naming it, and nothing is stored.
struct TypedClientCode {
    std::optional<double> number;
    bool readsAsNumber() const { return number.has_value(); }
    bool isWhole() const;
    int codeOf() const; // throws ConversionError when not whole
};
TypedClientCode typedClientCode(const QString &text);

// The ID of the row with this code, if any (the first one by ID).
std::optional<int> findPartner(Database &db, PartnerType kind, int code);

// Creates the row of a new code, holding only its ID (from the table's generator) and its
// CODIGO; returns the ID. A code that another row has, also one another station has just
// created, is refused with CodeInUse and nothing is stored.
int createPartner(Database &db, PartnerType kind, int code);
// The refusal's text, e.g. "O código 000009 já está cadastrado (outro terminal acabou de cadastrá-lo)."
QString codeInUseMessage(int code);

// Stores the boxes' texts into the row with this ID, one transaction. Texts are kept in the
// case the register forces (suppliers' e-mail and homepage lower case, everything else upper
// case) and cut to their columns. A supplier also records who stored it last in OPERADOR.
// A refusal by the database is thrown as DbError with nothing changed.
void storePartner(Database &db, PartnerType kind, int id, const QVariantMap &texts, const QString &operatorName);

// Deletes the row with this ID and nothing else: products, orders, card rows and supplier
// links that name its code still name it.
void deletePartner(Database &db, PartnerType kind, int id);

int clientCount(Database &db);
QString clientCountText(int count); // "Quant Clientes.: 12"

} // namespace tavrin
