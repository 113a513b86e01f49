#pragma once
// The one company row (EMPRESA) whose name and address head the reports and labels.
#include <QString>
#include <QVariantMap>

namespace tavrin {

class Database;
struct OperatorSession;

struct CompanyRow {
    QString empresa, endereco, cidade, estado, cnpj, iestadual;
    bool operator==(const CompanyRow &) const = default;
};

// Blank values when the table is empty.
CompanyRow readCompanyRow(Database &db);
// Stores the values, each cut to its column, in the company row, or as the company row when
// the table has none. Throws DbError when the database refuses; nothing is then changed.
void storeCompanyRow(Database &db, const CompanyRow &row);
// Stores only the columns given (by name; a null value is stored empty), leaving the others
// as they are in the database. Nothing given, nothing written.
void storeCompanyChanges(Database &db, const QVariantMap &changed);
// The session's copy, which the activity-log report reads.
void copyToSession(const CompanyRow &row, OperatorSession &session);

} // namespace tavrin
