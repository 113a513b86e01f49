#include "catalogue/Lookups.h"

#include "data/Database.h"
#include "data/Helpers.h"

#include <QSqlRecord>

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

QVariant RowsModel::cell(int row, int column) const
{
    if (row < 0 || row >= rows_.size())
        return QVariant();
    return rows_[row].value(column);
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}
int RowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : headers_.size();
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const QVariant v = cell(index.row(), index.column());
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

QString containsPattern(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

namespace {
QVector<QVariantList> rowsOf(const std::vector<QSqlRecord> &records)
{
    QVector<QVariantList> out;
    out.reserve(int(records.size()));
    for (const QSqlRecord &r : records) {
        QVariantList row;
        for (int i = 0; i < r.count(); ++i)
            row << r.value(i);
        out << row;
    }
    return out;
}
} // namespace

QVector<QVariantList> searchProducts(Database &db, bool byName, const QString &filter)
{
    QString sql = QStringLiteral("SELECT CODIGO, NOME, REFERENCIA, COR FROM PRODUTOS");
    QVariantList params;
    const QString text = filter.trimmed();
    if (!text.isEmpty()) {
        sql += QStringLiteral(" WHERE NOME LIKE ? ESCAPE '\\'");
        params << containsPattern(text);
    }
    sql += byName ? QStringLiteral(" ORDER BY NOME, CODIGO") : QStringLiteral(" ORDER BY CODIGO, ID");
    return rowsOf(db.select(sql, params));
}

QVector<QVariantList> listClients(Database &db)
{
    return rowsOf(db.select(QStringLiteral("SELECT CODIGO, NOME, CNPJ FROM CLIENTES ORDER BY CODIGO, ID")));
}

QVector<QVariantList> listSuppliers(Database &db)
{
    return rowsOf(db.select(QStringLiteral("SELECT CODIGO, NOME, CNPJ FROM FORNECEDOR ORDER BY NOME, ID")));
}

int firstNameStartingWith(const QVector<QVariantList> &rows, int nameColumn, const QString &typed)
{
    const QString text = typed.toUpper();
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].value(nameColumn).toString().startsWith(text))
            return i;
    return -1;
}

} // namespace tavrin
