#include "catalogue/PriceUpdate.h"

#include "data/Database.h"
#include "data/Helpers.h"

#include "data/Row.h"

namespace tavrin {

QStringList priceFamilyEntries(Database &db)
{
    QStringList out{QStringLiteral("000000 - Todos")};
    for (const Record &r : db.select(QStringLiteral("SELECT CODIGO, NOME FROM TIPOS ORDER BY ID")))
        out << QStringLiteral("%1 - %2").arg(intOr0(r.value(0)), 6, 10, QChar(u'0')).arg(r.value(1).toString());
    return out;
}

int updatePrices(Database &db, PriceColumn column, const QString &familyEntry, const QString &percentText)
{
    const auto p = parseNumber(percentText.trimmed());
    if (!p)
        return -1;
    const double factor = *p / 100 + 1;
    const QString family = familyEntry.left(6);
    // Both statements are constants: the column is chosen here, never from typed text.
    QString sql = column == PriceColumn::Venda ? QStringLiteral("UPDATE PRODUTOS SET VALOR = COALESCE(VALOR, 0) * ?")
                                               : QStringLiteral("UPDATE PRODUTOS SET CUSTO = COALESCE(CUSTO, 0) * ?");
    QVariantList params{factor};
    if (family != QLatin1String("000000")) {
        sql += QStringLiteral(" WHERE CLASSE = ?");
        params << family;
    }
    // One statement: the whole family changes together or not at all.
    return db.exec(sql, params);
}

} // namespace tavrin
