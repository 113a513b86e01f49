#pragma once
// Storing the company row (EMPRESA); data/CompanyRow reads it.
#include "data/CompanyRow.h"

#include <QVariantMap>

namespace tavrin {

class Database;

// Stores the values, each cut to its column, in the company row, or as the company row when
// the table has none. Throws DbError when the database refuses; nothing is then changed.
void storeCompanyRow(Database &db, const CompanyRow &row);
// Stores only the columns given (by name; a null value is stored empty), leaving the others
// as they are in the database. Nothing given, nothing written.
void storeCompanyChanges(Database &db, const QVariantMap &changed);

} // namespace tavrin
