#pragma once
#include <QVariantList>
#include <QVector>

namespace tavrin {

class Database;

// Every supplier-product link as the maintenance list shows it: FORNE, PROD, NOME and,
// last, the row's ID; ordered by PROD and then FORNE.
QVector<QVariantList> listSupplierLinks(Database &db);
// Deletes one link; nothing else changes.
void deleteSupplierLink(Database &db, int id);

} // namespace tavrin
