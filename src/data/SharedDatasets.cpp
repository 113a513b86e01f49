/*
 * Sets up five table datasets on one database with their tables, generators and sort columns, and
 * narrows the kit components through a filter.
 */
#include "data/SharedDatasets.h"

namespace tavrin {

SharedDatasets::SharedDatasets(Database &db)
    : TabProd(db, QStringLiteral("PRODUTOS"), QStringLiteral("PRODUTO")),
      TabSenha(db, QStringLiteral("BRENVIK"), QStringLiteral("SENHA")),
      TabEmpresa(db, QStringLiteral("EMPRESA"), QString(), QString()),
      TabkitMaster(db, QStringLiteral("KITMASTER"), QString(), QStringLiteral("CODIGO")),
      TabKitProd(db, QStringLiteral("KITPROD"), QString())
{
    TabProd.reloadAfterPost = true;
}

void SharedDatasets::filterKitComponents(const QString &kitCode)
{
    // Rereads at once when the table is open; otherwise the filter waits for open().
    TabKitProd.setFilter(QStringLiteral("CODIGO"), kitCode.trimmed());
}

} // namespace tavrin
