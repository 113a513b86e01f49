#pragma once
// Storing the company row (EMPRESA); data/CompanyRow reads it.
#include "data/CompanyRow.h"

namespace tavrin {

class Database;

// Stores the values, each cut to its column, in the company row, or as the company row when
// the table has none. Throws DbError when the database refuses; nothing is then changed.
void storeCompanyRow(Database &db, const CompanyRow &row);

} // namespace tavrin
