/*
 * Fetches the company row through Database::select and turns its columns into text, a NULL
 * becoming blank.
 */
#include "data/CompanyRow.h"

#include "data/Database.h"

namespace tavrin {

CompanyRow readCompanyRow(Database &db)
{
    const auto rows =
        db.select(QStringLiteral("SELECT FIRST 1 EMPRESA, ENDERECO, CIDADE, ESTADO, CNPJ, IESTADUAL FROM EMPRESA"));
    if (rows.empty())
        return {};
    const auto v = [&](int i) { return rows.front().value(i).toString(); };
    // Filled by position: the SELECT must list its columns in the order CompanyRow declares its
    // fields.
    return {v(0), v(1), v(2), v(3), v(4), v(5)};
}

} // namespace tavrin
