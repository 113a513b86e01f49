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
    const QStringList values{row.empresa, row.endereco, row.cidade, row.estado, row.cnpj, row.iestadual};
    db.unit([&](Tx &tx) {
        QVariantMap fitted;
        QVariantList params;
        for (int i = 0; i < columns().size(); ++i) {
            fitted.insert(columns().at(i), values.at(i));
            params << db.fitted(QStringLiteral("EMPRESA"), columns().at(i), values.at(i));
        }
        // The table holds one row; a new database has it, an emptied one gets it back.
        if (tx.exec(QStringLiteral("UPDATE EMPRESA SET EMPRESA = ?, ENDERECO = ?, CIDADE = ?, ESTADO = ?, CNPJ = ?, "
                                   "IESTADUAL = ?"),
                    params) == 0)
            tx.insert(QStringLiteral("EMPRESA"), fitted);
    });
}

} // namespace tavrin
