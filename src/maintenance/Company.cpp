/*
 * Writes the company row through one UPDATE assembled from the columns present in a map, falling
 * back to an insert when no row was there; storing a whole row just fills the map with all six
 * columns.
 */
#include "maintenance/Company.h"

#include "data/Database.h"

namespace tavrin {

namespace {
const QStringList &columns()
{
    static const QStringList c{QStringLiteral("EMPRESA"), QStringLiteral("ENDERECO"), QStringLiteral("CIDADE"),
                               QStringLiteral("ESTADO"),  QStringLiteral("CNPJ"),     QStringLiteral("IESTADUAL")};
    return c;
}
} // namespace

void storeCompanyRow(Database &db, const CompanyRow &row)
{
    // Paired with columns() by position, so both lists must keep the same order and length.
    const QStringList values{row.empresa, row.endereco, row.cidade, row.estado, row.cnpj, row.iestadual};
    QVariantMap all;
    for (int i = 0; i < columns().size(); ++i)
        all.insert(columns().at(i), values.at(i));
    storeCompanyChanges(db, all);
}

void storeCompanyChanges(Database &db, const QVariantMap &changed)
{
    QString set;
    QVariantList params;
    QVariantMap fitted;
    for (const QString &c : columns()) {
        if (!changed.contains(c))
            continue;
        // Text and parameter grow in the same pass: CIDADE and CNPJ given yield "CIDADE = ?, CNPJ
        // = ?" with two params in that order.
        set += (set.isEmpty() ? QString() : QStringLiteral(", ")) + c + QStringLiteral(" = ?");
        const QString text = changed.value(c).toString();
        params << db.fitted(QStringLiteral("EMPRESA"), c, text);
        fitted.insert(c, text);
    }
    if (set.isEmpty())
        return;
    db.unit([&](Tx &tx) {
        // The table holds one row; a new database has it, an emptied one gets it back.
        // The column names come from the list above.
        if (tx.exec(QStringLiteral("UPDATE EMPRESA SET ") + set, params) == 0)
            tx.insert(QStringLiteral("EMPRESA"), fitted);
    });
}

} // namespace tavrin
