#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace tavrin {

class Database;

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
