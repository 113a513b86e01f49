/*
 * Feeds in-memory rows to a Qt view, with the headers given at construction fixing the column
 * count. Changes to rows_ are wrapped in the matching Qt begin and end calls or followed by
 * dataChanged, so that an attached view stays in step. A row may be shorter than the headers,
 * since cell() gives an invalid value past its end.
 */
#include "data/RowsModel.h"

#include "data/Helpers.h"

namespace tavrin {

RowsModel::RowsModel(QStringList headers, QObject *parent) : QAbstractTableModel(parent), headers_(std::move(headers))
{
}

void RowsModel::setRows(QVector<QVariantList> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void RowsModel::setRow(int row, QVariantList values)
{
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row] = std::move(values);
    emit dataChanged(index(row, 0), index(row, int(headers_.size()) - 1));
}

void RowsModel::insertRowAt(int row, QVariantList values)
{
    // Clamps where setRow() and removeRowAt() refuse: with 3 rows, position 9 becomes 3 and
    // appends, and -2 becomes 0.
    row = qBound(0, row, int(rows_.size()));
    beginInsertRows({}, row, row);
    rows_.insert(row, std::move(values));
    endInsertRows();
}

void RowsModel::removeRowAt(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

QVariant RowsModel::cell(int row, int column) const
{
    if (row < 0 || row >= rows_.size())
        return QVariant();
    return rows_[row].value(column);
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    // The cells of a table have no children, so a valid parent reports zero.
    return parent.isValid() ? 0 : rows_.size();
}
int RowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : headers_.size();
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariant v = cell(index.row(), index.column());
    if (role == Qt::EditRole)
        return v; // the value itself, for a delegate that formats it
    if (v.typeId() == QMetaType::QDate)
        return formatDate(v.toDate());
    return v;
}

QVariant RowsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || o != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, o, role);
    return headers_.value(section);
}

} // namespace tavrin
