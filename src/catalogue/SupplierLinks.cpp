/*
 * Lists the rows of FORNEPROD and deletes one by its ID, which the list carries as its last value
 * so that a caller can hand it back.
 */
#include "catalogue/SupplierLinks.h"

#include "data/Database.h"

#include "data/Row.h"

namespace tavrin {

QVector<QVariantList> listSupplierLinks(Database &db)
{
    QVector<QVariantList> out;
    for (const Record &r :
         db.select(QStringLiteral("SELECT FORNE, PROD, NOME, ID FROM FORNEPROD ORDER BY PROD, FORNE, ID")))
        out << QVariantList{r.value(0), r.value(1), r.value(2), r.value(3)};
    return out;
}

void deleteSupplierLink(Database &db, int id)
{
    db.exec(QStringLiteral("DELETE FROM FORNEPROD WHERE ID = ?"), {id});
}

} // namespace tavrin
