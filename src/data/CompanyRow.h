#pragma once
// The one company row (EMPRESA): its name and address head the reports, sheets and order
// forms, and the login copies it into the operator session. Every layer reads it here.
#include <QString>

namespace tavrin {

class Database;

struct CompanyRow {
    QString empresa, endereco, cidade, estado, cnpj, iestadual;
    bool operator==(const CompanyRow &) const = default;
};

// The table's first row; every value blank when the table is empty.
CompanyRow readCompanyRow(Database &db);

} // namespace tavrin
