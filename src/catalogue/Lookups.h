#pragma once
#include "data/RowsModel.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace tavrin {

class Database;

// The LIKE pattern of "contains the text": the text's own % and _ stand for themselves
// (escaped with '\'), a wildcard goes before and after. Used with ESCAPE '\'.
QString containsPattern(const QString &text);

// Product search: CODIGO, NOME, REFERENCIA, COR of every product, by CODIGO or by NOME;
// with a non-empty filter, only the names containing it.
QVector<QVariantList> searchProducts(Database &db, bool byName, const QString &filter);
// Client search: CODIGO, NOME, CNPJ of every client, by CODIGO.
QVector<QVariantList> listClients(Database &db);
// Supplier search: CODIGO, NOME, CNPJ of every supplier, by NOME.
QVector<QVariantList> listSuppliers(Database &db);

// The first row, in order, whose name (column `nameColumn`) begins with the text as typed
// in upper case; -1 when none does or the text is empty.
int firstNameStartingWith(const QVector<QVariantList> &rows, int nameColumn, const QString &typed);

} // namespace tavrin
