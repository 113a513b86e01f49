#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace tavrin {

class Database;

// A whole-table dataset as the screens use it: rows loaded in table order (or sorted), one
// current row, edits on the current row, and the record hooks every table shares:
//  - after insert: the identifier is drawn from the table's generator into ID before
//    anything is typed (no generator: the database numbers the row itself);
//  - after post: the change is applied to the database at once, in its own transaction;
//  - `reloadAfterPost`: the dataset is then reloaded and stands on the first row again.
// It is also the model of a read-only grid showing `displayColumns`.
class TableDataset : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Closed, Browse, Edit, Insert };

    TableDataset(Database &db, QString table, QString generator, QString orderBy = QStringLiteral("ID"),
                 QObject *parent = nullptr);

    const QString &table() const { return table_; }
    void setDisplayColumns(const QStringList &columns, const QStringList &headers = {});
    bool reloadAfterPost = false;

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

signals:
    void currentChanged(int row);

private:
    int columnIndex(const QString &column) const;
    void load();

    Database &db_;
    QString table_;
    QString generator_;
    QString orderBy_;
    QStringList columns_;
    QStringList display_;
    QStringList headers_;
    QVector<QVariantList> rows_;
    QVariantList pending_; // the current row as edited
    int current_ = -1;
    State state_ = State::Closed;
};

} // namespace tavrin
