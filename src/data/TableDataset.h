#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace tavrin {

class Database;
class Tx;

// A whole-table dataset as the screens use it: rows loaded in table order (or sorted, or
// only those of one key), one current row, edits on the current row, and the record hooks
// every table shares:
//  - after insert: the identifier is drawn from the table's generator into ID before
//    anything is typed (no generator: the database numbers the row itself);
//  - after post: the change is applied to the database at once, in its own transaction, or
//    in the caller's unit of work when one is running;
//  - `reloadAfterPost`: the dataset is then reloaded and stands on the first row again.
// The rows in memory follow what the database holds: when the unit a post, insert or remove
// ran in is rolled back (or rerun after a conflict), the dataset returns to where it stood
// before, the edit still pending, so a rerun stores it again. A new row nothing was typed
// into is discarded, never stored with only its ID. An update or delete that finds its row
// gone (another station deleted it) is refused with a message and the rows are read again.
// It is also the model of a read-only grid showing `displayColumns`.
class TableDataset : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Closed, Browse, Edit, Insert };

    TableDataset(Database &db, QString table, QString generator, QString orderBy = QStringLiteral("ID"),
                 QObject *parent = nullptr);

    const QString &table() const { return table_; }
    void setDisplayColumns(const QStringList &columns, const QStringList &headers = {});
    // Reads only these columns (and ID) of every row when the rows are loaded; a row's other
    // columns are read, the whole row at once, when they are first asked for (the row shown,
    // edited or stored). A wide table opens at the cost of its list. Empty: every column up
    // front. Takes effect at the next load.
    void setListColumns(const QStringList &columns);
    bool reloadAfterPost = false;

    // Only the rows whose `column` equals `value` (the components of one kit: KITPROD by
    // CODIGO). A new row gets the value in that column. Reloads when open. A text longer than
    // its column matches no row.
    void setFilter(const QString &column, const QVariant &value);
    void clearFilter();
    bool isFiltered() const { return !filterColumn_.isEmpty(); }
    const QString &filterColumn() const { return filterColumn_; }
    const QVariant &filterValue() const { return filterValue_; }
    // The order of the rows: columns, each optionally followed by " DESC"; ID breaks ties.
    // Reloads when open.
    void setSort(const QStringList &columns);
    QStringList sortColumns() const { return sort_; }
    // Reads the rows again, staying on the row with the same ID when it is still there.
    void refresh();

    void open();
    void close();
    bool isOpen() const { return state_ != State::Closed; }
    State state() const { return state_; }

    int count() const { return rows_.size(); }
    int current() const { return current_; }
    bool isEmpty() const { return rows_.isEmpty(); }
    // Moving away from a row with pending edits posts them first.
    void setCurrent(int row);
    void first() { setCurrent(0); }
    void last() { setCurrent(rows_.size() - 1); }
    void next() { setCurrent(current_ + 1); }
    void prior() { setCurrent(current_ - 1); }
    // The first row whose column equals the value; becomes current. False when none.
    bool locate(const QString &column, const QVariant &value);

    QVariant value(const QString &column) const;
    QVariant valueAt(int row, const QString &column) const;
    void setValue(const QString &column, const QVariant &value); // enters edit mode

    void insert(); // appends a new current row
    void edit();
    void post();   // applies the insert or update; throws DbError
    void cancel(); // forgets the pending insert or edit
    void remove(); // deletes the current row at once

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    // Sorts by the grid column (a header click).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void currentChanged(int row);

private:
    struct Memory {
        QVector<QVariantList> rows;
        QVector<bool> complete;
        QVariantList pending;
        int current = -1;
        State state = State::Closed;
        bool touched = false;
    };
    int columnIndex(const QString &column) const;
    void load(const QVariant &stayOnId = {});
    bool deferring() const { return !listColumns_.isEmpty() && columns_.contains(QStringLiteral("ID")); }
    bool isDeferred(int column) const;
    void markDeferred();
    // Reads the rest of a row whose deferred columns were not read yet.
    void completeRow(int row) const;
    void completeAll() const;
    QString selectStatement(QVariantList &params) const;
    bool write(Tx &tx);
    // Within a unit of work, remembers how the dataset stood before its first change there,
    // to return to it if the unit is rolled back.
    void guardMemory();
    void restore(const Memory &memory);
    [[noreturn]] void rowGone(const QString &what);
    void reloadIfGone();

    Database &db_;
    QString table_;
    QString generator_;
    QString orderBy_;
    QStringList sort_;
    QString filterColumn_;
    QVariant filterValue_;
    QStringList columns_;
    QStringList display_;
    QStringList headers_;
    QStringList listColumns_;
    // Rows as read; with list columns, the deferred ones are filled on demand (complete_).
    mutable QVector<QVariantList> rows_;
    mutable QVector<bool> complete_;
    QVector<bool> deferred_; // per column: not read with the list
    QVariantList pending_;   // the current row as edited
    int current_ = -1;
    State state_ = State::Closed;
    bool touched_ = false; // something was typed into the new row
    quint64 guardedTransaction_ = 0;
    bool reloadAfterRollback_ = false;
};

} // namespace tavrin
