/*
 * Presents one database table as an editable grid model with a current row. load() fills rows_,
 * and pending_ holds the values of the one row in Edit or Insert until post() has written them in
 * a database unit and copies them back. When deferring() holds, load() leaves columns out, and
 * completeRow() or completeAll() fetch them on first need. complete_ runs parallel to rows_, so
 * the two must grow and shrink together. Inside a caller's unit, guardMemory() takes a snapshot
 * before a change, so that a rollback takes back the memory as well as the database.
 */
#include "data/TableDataset.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>

namespace tavrin {

namespace {
const QString kId = QStringLiteral("ID");

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Nullness is compared as well as the value, so a change between NULL and an empty text or
    // zero still counts as a change and is written.
    return a == b && a.isNull() == b.isNull();
}
} // namespace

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

void TableDataset::setListColumns(const QStringList &columns)
{
    listColumns_.clear();
    for (const QString &c : columns)
        listColumns_ << c.toUpper();
}

bool TableDataset::isDeferred(int column) const
{
    // The bounds check makes any column count as read while deferred_ is still empty, before the
    // first load.
    return column >= 0 && column < deferred_.size() && deferred_[column];
}

void TableDataset::markDeferred()
{
    // Asked for every column of every row read: worked out once per load.
    deferred_.fill(false, columns_.size());
    if (!deferring())
        return;
    const int idCol = int(columns_.indexOf(kId));
    // ID is read even when it is not a list column, because completeRow() and completeAll() need
    // it to find the row again.
    for (int i = 0; i < columns_.size(); ++i)
        deferred_[i] = i != idCol && !listColumns_.contains(columns_[i]);
}

// Const because reading a value can trigger it: it fills in the row's missing columns in place.
// Rows already complete and positions out of range return without a query.
void TableDataset::completeRow(int row) const
{
    if (row < 0 || row >= rows_.size() || complete_.value(row, true))
        return;
    const QVariant id = rows_[row][columns_.indexOf(kId)];
    const auto found = db_.select(QStringLiteral("SELECT * FROM ") + table_ + QStringLiteral(" WHERE ID = ?"), {id});
    // A row another station deleted keeps its list values; storing it is refused as gone.
    if (!found.empty())
        for (int i = 0; i < columns_.size(); ++i)
            if (isDeferred(i))
                rows_[row][i] = found.front().value(i);
    // Also set when the row was not found, so a deleted row is not asked for again at each read.
    complete_[row] = true;
}

// Completes all rows with one pass over the table instead of a query per row, as locate() needs
// when it searches a deferred column. Values are matched by position, so this relies on SELECT *
// giving the columns in the order of columns_.
void TableDataset::completeAll() const
{
    if (!complete_.contains(false))
        return;
    QHash<qlonglong, int> byId; // IDs are integers
    const int idCol = columns_.indexOf(kId);
    // Only incomplete rows enter the map, so rows completed or posted earlier keep the values they
    // have in memory.
    for (int r = 0; r < rows_.size(); ++r)
        if (!complete_[r])
            byId.insert(rows_[r][idCol].toLongLong(), r);
    db_.unit([&](Tx &tx) {
        tx.forEach(QStringLiteral("SELECT * FROM ") + table_, {}, [&](const auto &q) {
            const auto it = byId.constFind(q.value(idCol).toLongLong());
            if (it != byId.constEnd())
                for (int i = 0; i < columns_.size(); ++i)
                    if (isDeferred(i))
                        rows_[*it][i] = q.value(i);
            return true;
        });
    });
    complete_.fill(true);
}

void TableDataset::setFilter(const QString &column, const QVariant &value)
{
    filterColumn_ = column.toUpper();
    filterValue_ = value;
    if (isOpen())
        load();
}

void TableDataset::clearFilter()
{
    filterColumn_.clear();
    filterValue_ = QVariant();
    if (isOpen())
        load();
}

void TableDataset::setSort(const QStringList &columns)
{
    // The terms go into ORDER BY as text and cannot be parameters, so only a plain column name
    // with an optional ASC or DESC is accepted. " nome desc" becomes "NOME DESC" and "nome asc"
    // becomes "NOME".
    static const QRegularExpression term(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_$]*)(\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList checked;
    for (const QString &c : columns) {
        const auto m = term.match(c);
        // While the database reports no columns for the table, only the form of the term is
        // checked, not whether the column exists.
        if (!m.hasMatch() || (!db_.columns(table_).isEmpty() && !db_.hasColumn(table_, m.captured(1))))
            throw DbError(QStringLiteral("Coluna %1 não existe na tabela %2.").arg(c.trimmed(), table_));
        checked << m.captured(1).toUpper() + (m.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                                                  ? QStringLiteral(" DESC")
                                                  : QString());
    }
    // Replaced only after the whole list has passed, so a refused term leaves the earlier order in
    // force.
    sort_ = checked;
    if (isOpen())
        load();
}

void TableDataset::sort(int column, Qt::SortOrder order)
{
    // The view's column number counts display columns when they are set, otherwise table columns.
    // A number out of range gives an empty name and is ignored.
    const QString name = display_.isEmpty() ? columns_.value(column) : display_.value(column);
    if (name.isEmpty())
        return;
    setSort({name + (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString())});
}

// Builds the SELECT from the columns to read, the filter and the order, and appends the filter
// value to `params`. It depends on columns_ and deferred_ being current, so load() refreshes both
// first.
QString TableDataset::selectStatement(QVariantList &params) const
{
    QString sql = QStringLiteral("SELECT * FROM ") + table_;
    if (deferring()) {
        // Names the table's own columns, read from its metadata, in stored order.
        QStringList read;
        for (int i = 0; i < columns_.size(); ++i)
            if (!isDeferred(i))
                read << columns_[i];
        sql = QStringLiteral("SELECT ") + read.join(u',') + QStringLiteral(" FROM ") + table_;
    }
    if (!filterColumn_.isEmpty()) {
        if (!db_.hasColumn(table_, filterColumn_))
            throw DbError(QStringLiteral("Coluna %1 não existe na tabela %2.").arg(filterColumn_, table_));
        sql += QStringLiteral(" WHERE ") + filterColumn_ + QStringLiteral(" = ?");
        params << filterValue_;
    }
    // An order set by setSort() replaces the default column; with neither, there is no ORDER BY.
    QStringList order = sort_;
    if (order.isEmpty() && !orderBy_.isEmpty() && db_.hasColumn(table_, orderBy_))
        order << orderBy_;
    // ID as the last term settles ties, so rows with equal sort values keep the same order from
    // one load to the next: "NOME DESC" becomes "NOME DESC,ID".
    if (!order.isEmpty() && db_.hasColumn(table_, kId) && !order.contains(kId) &&
        !order.contains(kId + QStringLiteral(" DESC")))
        order << kId;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(u',');
    return sql;
}

// Replaces the rows and ends in Browse, dropping any pending edit. The current row becomes the one
// whose ID is `stayOnId`, or the first when none is given or it is gone, or -1 when there are no
// rows.
void TableDataset::load(const QVariant &stayOnId)
{
    columns_ = db_.columns(table_);
    if (columns_.isEmpty())
        throw DbError(QStringLiteral("Tabela %1 não encontrada no banco de dados.").arg(table_));
    markDeferred();
    QVariantList params;
    const QString sql = selectStatement(params);
    // A key longer than its column matches nothing; the database would refuse it instead.
    const bool matchesNothing = !filterColumn_.isEmpty() && filterValue_.typeId() == QMetaType::QString &&
                                db_.columnWidth(table_, filterColumn_) > 0 &&
                                filterValue_.toString().size() > db_.columnWidth(table_, filterColumn_);
    // The rows are gathered apart from rows_, so a read that fails leaves the rows in memory as
    // they were.
    QVector<QVariantList> rows;
    if (!matchesNothing) {
        db_.unit([&](Tx &tx) {
            rows.clear(); // a rerun starts over
            tx.forEach(sql, params, [&](const auto &q) {
                QVariantList r(columns_.size());
                int read = 0;
                // The statement returns only the columns that are not deferred, so `read` counts
                // separately from `i`. With the second of three columns deferred, result 0 goes to
                // r[0] and result 1 to r[2], while r[1] stays invalid.
                for (int i = 0; i < columns_.size(); ++i)
                    if (!deferred_[i])
                        r[i] = q.at(read++);
                rows << std::move(r);
                return true;
            });
        });
    }
    beginResetModel();
    rows_ = std::move(rows);
    complete_ = QVector<bool>(rows_.size(), !deferring());
    current_ = rows_.isEmpty() ? -1 : 0;
    if (stayOnId.isValid() && columns_.contains(kId)) {
        const int idCol = columns_.indexOf(kId);
        for (int r = 0; r < rows_.size(); ++r)
            if (rows_[r][idCol] == stayOnId) {
                current_ = r;
                break;
            }
    }
    state_ = State::Browse;
    pending_.clear();
    touched_ = false;
    endResetModel();
    emit currentChanged(current_);
}

void TableDataset::open()
{
    load();
}

void TableDataset::refresh()
{
    const QVariant id = (current_ >= 0 && columns_.contains(kId)) ? rows_[current_][columns_.indexOf(kId)] : QVariant();
    load(id);
}

void TableDataset::close()
{
    beginResetModel();
    rows_.clear();
    complete_.clear();
    pending_.clear();
    current_ = -1;
    state_ = State::Closed;
    touched_ = false;
    endResetModel();
}

int TableDataset::columnIndex(const QString &column) const
{
    const int i = columns_.indexOf(column.toUpper());
    if (i < 0)
        throw DbError(QStringLiteral("Coluna %1 não existe na tabela %2.").arg(column, table_));
    return i;
}

// Registers a snapshot to be put back if the caller's unit rolls back. It must run before the
// change it protects, and does nothing outside a unit. One snapshot per transaction is enough,
// since the first holds the state before any of that transaction's guarded changes.
void TableDataset::guardMemory()
{
    if (!db_.inUnit() || guardedTransaction_ == db_.transactionSerial())
        return;
    guardedTransaction_ = db_.transactionSerial();
    reloadAfterRollback_ = false;
    const Memory before{rows_, complete_, pending_, current_, state_, touched_};
    // The dataset may be destroyed before the rollback happens; the QPointer is then null and the
    // callback does nothing.
    QPointer<TableDataset> self(this);
    db_.onRollback([self, before] {
        if (self)
            self->restore(before);
    });
}

void TableDataset::restore(const Memory &memory)
{
    // Forgets the serial, so the next unit takes a new snapshot.
    guardedTransaction_ = 0;
    beginResetModel();
    rows_ = memory.rows;
    complete_ = memory.complete;
    pending_ = memory.pending;
    current_ = memory.current;
    state_ = memory.state;
    touched_ = memory.touched;
    endResetModel();
    emit currentChanged(current_);
    // Comes last, because the reload replaces the restored rows with what the database now holds.
    reloadIfGone();
}

void TableDataset::reloadIfGone()
{
    if (!reloadAfterRollback_)
        return;
    reloadAfterRollback_ = false;
    try {
        refresh();
    } catch (const DbError &) {
        // The refusal is what the operator reads; the rows are read again at the next open.
    }
}

// Refuses a change to a row that is no longer there. The flag is set before the throw because the
// reload must wait for the rollback: restore() does it inside a caller's unit, and post() or
// remove() do it when the unit was their own.
void TableDataset::rowGone(const QString &what)
{
    reloadAfterRollback_ = true;
    throw DbError(QStringLiteral("Este registro não existe mais no banco de dados (foi excluído em outro terminal); "
                                 "%1 Os dados foram lidos novamente.")
                      .arg(what));
}

void TableDataset::setCurrent(int row)
{
    if (rows_.isEmpty())
        return;
    row = qBound(0, row, static_cast<int>(rows_.size()) - 1);
    if (row == current_ && state_ == State::Browse)
        return;
    // Leaving a row stores its edit. If post() throws, the move does not happen and the current
    // row stays.
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    // post() can drop an untouched new row or reload the table, so emptiness and bounds are
    // checked again.
    if (rows_.isEmpty())
        return;
    current_ = qBound(0, row, static_cast<int>(rows_.size()) - 1);
    emit currentChanged(current_);
}

// Moves to the first row whose stored value matches, which also posts an open edit through
// setCurrent(). The search reads rows_, so values typed but not yet posted are not seen.
bool TableDataset::locate(const QString &column, const QVariant &value)
{
    const int c = columnIndex(column);
    if (isDeferred(c))
        completeAll();
    for (int r = 0; r < rows_.size(); ++r) {
        const QVariant &v = rows_[r][c];
        // When either side is text both are compared as text, so the text "15" finds the integer
        // 15. NULL matches nothing, not even an empty text.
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
    // During an edit the typed values are in pending_ alone; rows_ still holds the stored ones.
    if (state_ == State::Edit || state_ == State::Insert)
        return pending_.value(columnIndex(column));
    const int c = columnIndex(column);
    if (isDeferred(c))
        completeRow(current_);
    return rows_[current_].value(c);
}

QVariant TableDataset::valueAt(int row, const QString &column) const
{
    if (row < 0 || row >= rows_.size())
        return QVariant();
    if (row == current_ && (state_ == State::Edit || state_ == State::Insert))
        return pending_.value(columnIndex(column));
    const int c = columnIndex(column);
    if (isDeferred(c))
        completeRow(row);
    return rows_[row].value(c);
}

void TableDataset::edit()
{
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (current_ < 0)
        throw DbError(QStringLiteral("Não há registro para alterar."));
    // Completed before the copy, so that pending_ starts with the real values of deferred columns
    // instead of empty ones.
    completeRow(current_);
    pending_ = rows_[current_];
    state_ = State::Edit;
}

void TableDataset::setValue(const QString &column, const QVariant &value)
{
    // Starts an edit when none is open, so callers need not call edit() first; in an insert it
    // changes nothing.
    edit();
    pending_[columnIndex(column)] = db_.fitted(table_, column, value);
    // Only values set here count as typed. The ID and filter value that insert() fills in do not,
    // so post() discards a row that holds nothing else.
    if (state_ == State::Insert)
        touched_ = true;
}

// Appends a row to the model and makes it current; the database sees it only at post(). The row
// goes to the end whatever the sort order, until the next load.
void TableDataset::insert()
{
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    // Taken before the row is added, so a rollback of the caller's unit removes it again.
    if (db_.inUnit())
        guardMemory();
    QVariantList row;
    for (int i = 0; i < columns_.size(); ++i)
        row << QVariant();
    if (!generator_.isEmpty())
        row[columnIndex(kId)] = db_.nextId(generator_);
    // Gives the new row the filtered value, so that it belongs to the set being shown.
    if (!filterColumn_.isEmpty())
        row[columnIndex(filterColumn_)] = db_.fitted(table_, filterColumn_, filterValue_);
    beginInsertRows({}, rows_.size(), rows_.size());
    rows_ << row;
    complete_ << true;
    endInsertRows();
    current_ = rows_.size() - 1;
    pending_ = row;
    state_ = State::Insert;
    touched_ = false;
    emit currentChanged(current_);
}

// Stores the pending row; false when an update found no row to change.
bool TableDataset::write(Tx &tx)
{
    const bool hasId = columns_.contains(kId);
    const int idCol = hasId ? columnIndex(kId) : -1;
    QVariantMap values;
    if (state_ == State::Insert) {
        // NULL columns are left out of the INSERT, so the database can apply its own defaults to
        // them.
        for (int i = 0; i < columns_.size(); ++i)
            if (!pending_[i].isNull())
                values.insert(columns_[i], pending_[i]);
        // Without a drawn ID the database assigns one, which is read back so that later updates
        // can find the row.
        if (hasId && pending_[idCol].isNull())
            pending_[idCol] = tx.insertReturning(table_, values, kId);
        else
            tx.insert(table_, values);
        return true;
    }
    const QVariantList &before = rows_[current_];
    // Only changed columns are sent, so another station's changes to the other columns survive. A
    // change to ID is ignored, and with nothing changed no statement runs.
    for (int i = 0; i < columns_.size(); ++i)
        if (i != idCol && !sameValue(pending_[i], before[i]))
            values.insert(columns_[i], pending_[i]);
    if (values.isEmpty())
        return true;
    if (hasId)
        return tx.update(table_, values, kId, before[idCol]) > 0;
    // A table without a key (the company row) holds a single row.
    QStringList sets;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        params << db_.fitted(table_, it.key(), it.value());
    }
    return tx.exec(QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET ") + sets.join(u','), params) > 0;
}

// Writes the pending row, and copies it into rows_ only after the unit has succeeded. On failure
// the typed values and the editing state are kept for another try, unless a rollback has restored
// an earlier state.
void TableDataset::post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    if (state_ == State::Insert && !touched_) {
        cancel(); // nothing was typed into it
        return;
    }
    // write() may put a returned ID into pending_, so the typed values are kept for a rerun or a
    // failure.
    const QVariantList before = pending_;
    const bool nested = db_.inUnit();
    try {
        db_.unit([&](Tx &tx) {
            // In a caller's unit the rollback can come long after this post has returned, so the
            // snapshot has to be registered here.
            if (nested)
                guardMemory();
            pending_ = before; // a rerun starts from what was typed
            if (!write(tx))
                rowGone(QStringLiteral("a alteração não foi gravada."));
        });
    } catch (const DbError &) {
        // A rollback may already have restored a Browse state, and its pending_ must not be
        // overwritten.
        if (state_ == State::Edit || state_ == State::Insert)
            pending_ = before;
        if (!nested)
            reloadIfGone();
        throw;
    }
    rows_[current_] = pending_;
    complete_[current_] = true;
    pending_.clear();
    state_ = State::Browse;
    touched_ = false;
    emit dataChanged(index(current_, 0), index(current_, qMax(0, columnCount() - 1)));
    if (reloadAfterPost)
        load();
}

// Drops what was typed. An edit needs only that, as rows_ was never changed; a new row is also
// taken out of the model, and the last remaining row becomes current.
void TableDataset::cancel()
{
    if (state_ == State::Insert) {
        beginRemoveRows({}, current_, current_);
        rows_.removeAt(current_);
        complete_.removeAt(current_);
        endRemoveRows();
        current_ = rows_.isEmpty() ? -1 : qMin(current_, static_cast<int>(rows_.size()) - 1);
        emit currentChanged(current_);
    }
    if (state_ == State::Edit || state_ == State::Insert)
        state_ = State::Browse;
    pending_.clear();
    touched_ = false;
}

void TableDataset::remove()
{
    if (current_ < 0)
        return;
    // A new row was never sent to the database, so removing it is the same as cancelling it.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    const QVariant id = columns_.contains(kId) ? rows_[current_][columnIndex(kId)] : QVariant();
    const bool nested = db_.inUnit();
    try {
        db_.unit([&](Tx &tx) {
            if (nested)
                guardMemory();
            const int removed =
                id.isValid() ? tx.exec(QStringLiteral("DELETE FROM ") + table_ + QStringLiteral(" WHERE ID = ?"), {id})
                             : tx.exec(QStringLiteral("DELETE FROM ") + table_);
            if (removed == 0)
                rowGone(QStringLiteral("nada foi excluído."));
        });
    } catch (const DbError &) {
        if (!nested)
            reloadIfGone();
        throw;
    }
    // Memory changes only after the DELETE has succeeded, so a refusal leaves the row and any open
    // edit in place.
    state_ = State::Browse;
    pending_.clear();
    touched_ = false;
    beginRemoveRows({}, current_, current_);
    rows_.removeAt(current_);
    complete_.removeAt(current_);
    endRemoveRows();
    // The following row moves up into the same position; after removing the last of 5 rows,
    // current_ goes from 4 to 3.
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
    if (!idx.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QString col = display_.isEmpty() ? columns_.value(idx.column()) : display_.value(idx.column());
    // Reading through valueAt() shows the pending values of a row being edited. A display column
    // that is deferred costs a query for each incomplete row shown, so displayed columns belong in
    // the list columns too.
    const QVariant v = valueAt(idx.row(), col);
    // EditRole: the stored value itself, for a delegate that formats it by its own pattern.
    if (role == Qt::EditRole)
        return v;
    if (v.typeId() == QMetaType::QDate)
        return formatDate(v.toDate());
    // Numbers with decimals as the operator reads them: the regional decimal comma.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return formatGeneral(v.toDouble());
    return v;
}

QVariant TableDataset::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || o != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, o, role);
    return display_.isEmpty() ? columns_.value(section) : headers_.value(section);
}

} // namespace tavrin
