#pragma once
#include <QList>
#include <QStringList>
#include <QVariantList>

namespace tavrin {

// The rows of a SELECT as plain values: the column names, then one list per row. Cheaper
// than records for large reads (a record copies its field descriptions into every row).
struct RowTable {
    QStringList columns;
    QList<QVariantList> rows;
};

} // namespace tavrin
