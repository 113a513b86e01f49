#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace tavrin {

// Rows for a read-only grid: the search dialogs, the link list, the count's lines.
class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QStringList headers, QObject *parent = nullptr);
    void setRows(QVector<QVariantList> rows);
    // One row changed, put in or taken out, without resetting the grid (its selection and
    // scroll stay).
    void setRow(int row, QVariantList values);
    void insertRowAt(int row, QVariantList values);
    void removeRowAt(int row);
    const QVector<QVariantList> &rows() const { return rows_; }
    QVariant cell(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    QStringList headers_;
    QVector<QVariantList> rows_;
};

} // namespace tavrin
