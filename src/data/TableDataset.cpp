#include "data/TableDataset.h"

#include "data/Database.h"
#include "data/Helpers.h"

#include <QDate>
#include <QSqlField>

namespace tavrin {

TableDataset::TableDataset(Database &db, QString table, QString generator, QString orderBy, QObject *parent)
    : QAbstractTableModel(parent), db_(db), table_(std::move(table).toUpper()), generator_(std::move(generator)),
      orderBy_(std::move(orderBy))
{
}

void TableDataset::setDisplayColumns(const QStringList &columns, const QStringList &headers)
{
    beginResetModel();
    display_ = columns;
    headers_ = headers.isEmpty() ? columns : headers;
    endResetModel();
}

void TableDataset::load()
{
    columns_ = db_.columns(table_);
    if (columns_.isEmpty())
        throw DbError(QStringLiteral("Tabela %1 não encontrada no banco de dados.").arg(table_));
    QString sql = QStringLiteral("SELECT * FROM ") + table_;
    if (!orderBy_.isEmpty() && db_.hasColumn(table_, orderBy_))
        sql += QStringLiteral(" ORDER BY ") + orderBy_;
    QVector<QVariantList> rows;
    db_.unit([&](Tx &tx) {
        tx.forEach(sql, {}, [&](const QSqlQuery &q) {
            QVariantList r;
            r.reserve(columns_.size());
            for (int i = 0; i < columns_.size(); ++i)
                r << q.value(i);
            rows << r;
            return true;
        });
    });
    beginResetModel();
    rows_ = std::move(rows);
    current_ = rows_.isEmpty() ? -1 : 0;
    state_ = State::Browse;
    pending_.clear();
    endResetModel();
    emit currentChanged(current_);
}

void TableDataset::open()
{
    load();
}

void TableDataset::close()
{
    beginResetModel();
    rows_.clear();
    pending_.clear();
    current_ = -1;
    state_ = State::Closed;
    endResetModel();
}

int TableDataset::columnIndex(const QString &column) const
{
    const int i = columns_.indexOf(column.toUpper());
    if (i < 0)
        throw DbError(QStringLiteral("Coluna %1 não existe na tabela %2.").arg(column, table_));
    return i;
}

void TableDataset::setCurrent(int row)
{
    if (rows_.isEmpty())
        return;
    row = qBound(0, row, static_cast<int>(rows_.size()) - 1);
    if (row == current_ && state_ == State::Browse)
        return;
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    current_ = row;
    emit currentChanged(current_);
}

bool TableDataset::locate(const QString &column, const QVariant &value)
{
    const int c = columnIndex(column);
    for (int r = 0; r < rows_.size(); ++r) {
        const QVariant &v = rows_[r][c];
        const bool same = (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
                              ? v.toString() == value.toString()
                              : v == value;
        if (same && !v.isNull()) {
            setCurrent(r);
            return true;
        }
    }
    return false;
}

QVariant TableDataset::value(const QString &column) const
{
    if (current_ < 0)
        return QVariant();
    if (state_ == State::Edit || state_ == State::Insert)
        return pending_.value(columnIndex(column));
    return rows_[current_].value(columnIndex(column));
}

QVariant TableDataset::valueAt(int row, const QString &column) const
{
    if (row < 0 || row >= rows_.size())
        return QVariant();
    if (row == current_ && (state_ == State::Edit || state_ == State::Insert))
        return pending_.value(columnIndex(column));
    return rows_[row].value(columnIndex(column));
}

void TableDataset::edit()
{
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (current_ < 0)
        throw DbError(QStringLiteral("Não há registro para alterar."));
    pending_ = rows_[current_];
    state_ = State::Edit;
}

void TableDataset::setValue(const QString &column, const QVariant &value)
{
    edit();
    pending_[columnIndex(column)] = db_.fitted(table_, column, value);
}

void TableDataset::insert()
{
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    QVariantList row;
    for (int i = 0; i < columns_.size(); ++i)
        row << QVariant();
    if (!generator_.isEmpty())
        row[columnIndex(QStringLiteral("ID"))] = db_.nextId(generator_);
    beginInsertRows({}, rows_.size(), rows_.size());
    rows_ << row;
    endInsertRows();
    current_ = rows_.size() - 1;
    pending_ = row;
    state_ = State::Insert;
    emit currentChanged(current_);
}

void TableDataset::post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const bool hasId = columns_.contains(QStringLiteral("ID"));
    const int idCol = hasId ? columnIndex(QStringLiteral("ID")) : -1;
    db_.unit([&](Tx &tx) {
        QVariantMap values;
        if (state_ == State::Insert) {
            for (int i = 0; i < columns_.size(); ++i)
                if (!pending_[i].isNull())
                    values.insert(columns_[i], pending_[i]);
            if (hasId && pending_[idCol].isNull())
                pending_[idCol] = tx.insertReturning(table_, values, QStringLiteral("ID"));
            else
                tx.insert(table_, values);
        } else {
            const QVariantList &before = rows_[current_];
            for (int i = 0; i < columns_.size(); ++i)
                if (i != idCol && (pending_[i] != before[i] || pending_[i].isNull() != before[i].isNull()))
                    values.insert(columns_[i], pending_[i]);
            if (values.isEmpty())
                return;
            if (hasId)
                tx.update(table_, values, QStringLiteral("ID"), before[idCol]);
            else {
                // A table without a key (the company row) holds a single row.
                QStringList sets;
                QVariantList params;
                for (auto it = values.begin(); it != values.end(); ++it) {
                    sets << it.key() + QStringLiteral(" = ?");
                    params << db_.fitted(table_, it.key(), it.value());
                }
                tx.exec(QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET ") + sets.join(u','), params);
            }
        }
    });
    rows_[current_] = pending_;
    pending_.clear();
    state_ = State::Browse;
    emit dataChanged(index(current_, 0), index(current_, qMax(0, columnCount() - 1)));
    if (reloadAfterPost)
        load();
}

void TableDataset::cancel()
{
    if (state_ == State::Insert) {
        beginRemoveRows({}, current_, current_);
        rows_.removeAt(current_);
        endRemoveRows();
        current_ = rows_.isEmpty() ? -1 : qMin(current_, static_cast<int>(rows_.size()) - 1);
        emit currentChanged(current_);
    }
    if (state_ == State::Edit || state_ == State::Insert)
        state_ = State::Browse;
    pending_.clear();
}

void TableDataset::remove()
{
    if (current_ < 0)
        return;
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    state_ = State::Browse;
    pending_.clear();
    if (columns_.contains(QStringLiteral("ID"))) {
        const QVariant id = rows_[current_][columnIndex(QStringLiteral("ID"))];
        db_.exec(QStringLiteral("DELETE FROM ") + table_ + QStringLiteral(" WHERE ID = ?"), {id});
    } else {
        db_.exec(QStringLiteral("DELETE FROM ") + table_);
    }
    beginRemoveRows({}, current_, current_);
    rows_.removeAt(current_);
    endRemoveRows();
    current_ = rows_.isEmpty() ? -1 : qMin(current_, static_cast<int>(rows_.size()) - 1);
    emit currentChanged(current_);
}

int TableDataset::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

int TableDataset::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (display_.isEmpty() ? columns_.size() : display_.size());
}

QVariant TableDataset::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const QString col = display_.isEmpty() ? columns_.value(idx.column()) : display_.value(idx.column());
    const QVariant v = valueAt(idx.row(), col);
    if (v.typeId() == QMetaType::QDate)
        return formatDate(v.toDate());
    return v;
}

QVariant TableDataset::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || o != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, o, role);
    return display_.isEmpty() ? columns_.value(section) : headers_.value(section);
}

} // namespace tavrin
