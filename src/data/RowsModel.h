#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace tavrin {

// Rows read once for a read-only grid: the search dialogs and the link list.
class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QStringList headers, QObject *parent = nullptr);
    void setRows(QVector<QVariantList> rows);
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
