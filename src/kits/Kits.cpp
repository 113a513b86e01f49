/*
 * Creates, lists, edits and deletes kits and their components directly in the database, and prices
 * a kit from the current product costs. A component row points to its kit by CODIGO, while updates
 * and single deletions go by ID, so the code is the link that must stay consistent between
 * KITMASTER and KITPROD. Text from the screen is parsed and checked against the figure limit
 * before a transaction opens, so a refused value leaves nothing half written.
 */
#include "kits/Kits.h"

#include "catalogue/Products.h"
#include "data/Collation.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "partners/UniqueCode.h"

namespace tavrin {

// SUM over a kit without components is NULL, which numberOr0 turns into 0. With components of 2 ×
// 3.50 and 1 × 4.00 the result is 11.00. VALOT plays no part here: it is the stored figure, this
// one is worked out on every call.
double kitCost(Database &db, const QString &kit)
{
    // A sub-select per component: a product code stored twice must not count it twice.
    return numberOr0(db.scalar(
        QStringLiteral("SELECT SUM(K.QUANT * (SELECT FIRST 1 P.CUSTO FROM PRODUTOS P WHERE P.CODIGO = K.CODPROD "
                       "ORDER BY P.ID)) FROM KITPROD K WHERE K.CODIGO = ?"),
        {kit}));
}

QString kitCostText(double cost)
{
    return FormatRight(QStringLiteral("0.00"), 12, cost);
}

std::optional<QString> createKit(Database &db, const QString &codeBox, const QString &nameBox, const QString &valueBox)
{
    // There is no stored value to lose yet, so unreadable text may become 0 here, unlike in
    // storeKit.
    const double value = toNumberOr0(valueBox.trimmed());
    if (const QString tooLarge = figureLimitError({{QStringLiteral("Valor"), value}}); !tooLarge.isEmpty())
        throw ConversionError(tooLarge);
    // The lower bound of 1 matters because left() with a negative count returns the whole string
    // and with 0 an empty one.
    const QString codigo = codeBox.trimmed().toUpper().left(
        qMax(1, db.columnWidth(QStringLiteral("KITMASTER"), QStringLiteral("CODIGO"))));
    if (codigo.isEmpty())
        return std::nullopt;
    try {
        db.unit([&](Tx &tx) {
            // The claim and the insert share one transaction, so a refused code leaves no row
            // behind.
            claimNewCode(tx, QStringLiteral("KITMASTER"), QStringLiteral("CODIGO"), codigo,
                         QString::fromUtf8(kKitCodeInUse));
            tx.insert(QStringLiteral("KITMASTER"), {{QStringLiteral("CODIGO"), codigo},
                                                    {QStringLiteral("NOME"), nameBox.toUpper()},
                                                    {QStringLiteral("VALOT"), value}});
        });
    } catch (const DbError &e) {
        // An insert that hits the unique key gives the same CodeInUse as the claim, so the caller
        // handles one exception for both. Other database errors pass on unchanged.
        if (isDuplicateKey(e))
            throw CodeInUse(QString::fromUtf8(kKitCodeInUse));
        throw;
    }
    return codigo;
}

std::vector<KitRow> listKits(Database &db, bool byName)
{
    std::vector<KitRow> out;
    // Kits with the same NOME fall back to CODIGO, which keeps their order stable.
    const auto rows =
        db.select(byName ? QStringLiteral("SELECT ID, CODIGO, NOME, VALOT FROM KITMASTER ORDER BY ") +
                               brazilianOrder(QStringLiteral("NOME")) + QStringLiteral(", CODIGO")
                         : QStringLiteral("SELECT ID, CODIGO, NOME, VALOT FROM KITMASTER ORDER BY CODIGO"));
    for (const Record &r : rows)
        out.push_back({intOr0(r.value(0)), r.value(1).toString(), r.value(2).toString(), numberOr0(r.value(3))});
    return out;
}

void storeKit(Database &db, int kitId, const QString &nome, const QString &valueBox)
{
    // VALOT is the cost an entry of the kit takes: a slip must not replace it with 0.
    const QString typed = valueBox.trimmed();
    // An emptied box means 0, while text that does not parse leaves the optional empty and is
    // refused below.
    const auto value = typed.isEmpty() ? std::optional<double>(0.0) : parseNumber(typed);
    if (!value)
        throw ConversionError(QStringLiteral("Valor: '%1' não é um número; o valor gravado foi mantido.").arg(typed));
    if (const QString tooLarge = figureLimitError({{QStringLiteral("Valor"), *value}}); !tooLarge.isEmpty())
        throw ConversionError(tooLarge);
    db.unit([&](Tx &tx) {
        // CODIGO is not among the updated columns, so the kit keeps its components.
        tx.update(QStringLiteral("KITMASTER"),
                  {{QStringLiteral("NOME"), nome.toUpper()}, {QStringLiteral("VALOT"), *value}}, QStringLiteral("ID"),
                  kitId);
    });
}

void deleteKit(Database &db, int kitId, const QString &codigo)
{
    // Both deletions stand or fall together. Component rows left behind would reappear under a
    // later kit created with the same code.
    db.unit([&](Tx &tx) {
        tx.exec(QStringLiteral("DELETE FROM KITMASTER WHERE ID = ?"), {kitId});
        tx.exec(QStringLiteral("DELETE FROM KITPROD WHERE CODIGO = ?"), {codigo});
    });
}

bool addComponent(Database &db, const QString &kit, const QString &productBox, const QString &nameBox,
                  const QString &quantityBox)
{
    const auto quant = parseNumber(quantityBox.trimmed());
    if (kit.isEmpty() || productBox.trimmed().isEmpty() || !quant)
        return false;
    if (const QString tooLarge = figureLimitError({{QStringLiteral("Quantidade"), *quant}}); !tooLarge.isEmpty())
        throw ConversionError(tooLarge);
    db.unit([&](Tx &tx) {
        tx.insert(QStringLiteral("KITPROD"), {{QStringLiteral("CODIGO"), kit},
                                              {QStringLiteral("CODPROD"), productBox.trimmed()},
                                              {QStringLiteral("NOME"), nameBox},
                                              {QStringLiteral("QUANT"), *quant}});
    });
    return true;
}

void deleteComponent(Database &db, int componentId)
{
    db.exec(QStringLiteral("DELETE FROM KITPROD WHERE ID = ?"), {componentId});
}

ComponentProduct lookUpComponent(Database &db, const QString &productBox)
{
    ComponentProduct c;
    c.codigo = normaliseProductCode(productBox);
    // A code longer than its column is no product's code.
    const int width = db.columnWidth(QStringLiteral("PRODUTOS"), QStringLiteral("CODIGO"));
    // The normalised code is returned even when the lookup is skipped or finds nothing; only nome
    // tells the caller whether a product exists.
    if (!c.codigo.isEmpty() && (width <= 0 || c.codigo.size() <= width))
        c.nome = productName(db, c.codigo);
    return c;
}

} // namespace tavrin
