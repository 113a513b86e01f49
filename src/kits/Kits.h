#pragma once
// Kits (KITMASTER) and their components (KITPROD): a named recipe of products with the
// quantity of each that goes into one kit. A kit is never a stock item; its rows are
// numbered by the database itself.
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

namespace tavrin {

class Database;

// The kit's cost: the sum over its components of QUANT × the product's current CUSTO. A
// component whose product no longer exists adds nothing.
double kitCost(Database &db, const QString &kit);
// The cost as the kit screen shows it: "0.00", left-padded to 12.
QString kitCostText(double cost);

inline constexpr char kKitCodeInUse[] = "  Codigo ja em Uso....  ";
inline constexpr char kComponentNotFound[] = "         Produto não localizado          ";

// The new-kit panel's "Confirmar": the code trimmed and cut to its 10 characters; an empty
// code creates nothing (none is returned); a code another kit has, also one another station
// has just created, is refused with CodeInUse(kKitCodeInUse) and nothing is stored. A value
// that does not read as a number is 0; one beyond the figure limit is refused with
// ConversionError. Returns the code stored.
std::optional<QString> createKit(Database &db, const QString &codeBox, const QString &nameBox, const QString &valueBox);

struct KitRow {
    int id = 0;
    QString codigo, nome;
    double valot = 0;
};
std::vector<KitRow> listKits(Database &db, bool byName = false); // by CODIGO, or by NOME

// Stores the name and value boxes of the kit with this ID (an empty value box is 0). A value
// that does not read as a number, or lies beyond the figure limit, is refused with
// ConversionError and nothing is stored: the kit keeps its value.
void storeKit(Database &db, int kitId, const QString &nome, const QString &valueBox);

// Deletes the kit and every component row with its code, together.
void deleteKit(Database &db, int kitId, const QString &codigo);

// "Confirma" on the component boxes: nothing is added (false) when there is no kit on screen,
// the product box is empty or the quantity does not read as a number; a quantity beyond the
// figure limit is refused with ConversionError. The name is cut to the column (20).
bool addComponent(Database &db, const QString &kit, const QString &productBox, const QString &nameBox,
                  const QString &quantityBox);
void deleteComponent(Database &db, int componentId);

// The component product box when it is left: the code normalised as product codes are and
// the product's NOME; no name when no product has the code.
struct ComponentProduct {
    QString codigo;
    std::optional<QString> nome;
};
ComponentProduct lookUpComponent(Database &db, const QString &productBox);

} // namespace tavrin
