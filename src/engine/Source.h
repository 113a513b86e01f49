#pragma once
#include "data/RowTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin::report {

// The text of a value, without the conversion machinery when it already holds one (the
// common case of every text a report reads).
inline QString textOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    return v.toString();
}

// What a report walks: rows of named fields. Row numbers run 0..rowCount()-1 in the
// order the report prints them.
class Source {
public:
    virtual ~Source() = default;
    virtual int rowCount() const = 0;
    virtual const QStringList &fieldNames() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // The value held in the source itself, without a copy (a report reads every value of
    // every row at least once); none when out of range or when the source holds no such
    // object, and value() serves then.
    virtual const QVariant *valueRef(int row, int field) const;
    // A hint that `row` is read soon: a source whose rows lie apart in memory starts
    // fetching them (the layout walks rows in an order of their own, one band at a time).
    virtual void prefetch(int row) const { (void)row; }

    // Case-insensitive, as the database's column names are; -1 when absent.
    int fieldIndex(const QString &name) const;
    // Null for an unknown field or a row out of range.
    QVariant value(int row, const QString &field) const;

protected:
    // A source whose field names change calls this.
    void fieldsChanged() { indexes_.clear(); }

private:
    // Band steps look fields up by name on every row: each name is searched once.
    mutable QHash<QString, int> indexes_;
};

// A query result held in memory.
class QueryResult : public Source {
public:
    QueryResult() = default;
    QueryResult(QStringList fields, QList<QVariantList> rows);
    static QueryResult fromTable(RowTable table);

    void setFields(QStringList fields);
    void addRow(QVariantList row);
    void clear() { rows_.clear(); }

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    const QStringList &fieldNames() const override { return fields_; }
    QVariant value(int row, int field) const override;
    const QVariant *valueRef(int row, int field) const override;
    using Source::value;

private:
    QStringList fields_;
    QList<QVariantList> rows_;
};

// An in-memory working table: declared fields, rows filled by the screen, an index
// (sort key) and an optional filter. value(row, ...) reads the visible rows in index order.
class WorkingTable : public Source {
public:
    // Name: text indexed in Brazilian reading order (accents beside their letters).
    enum class Type { Text, Name, Integer, Real, Date };
    struct Field {
        QString name;
        Type type = Type::Text;
        int width = 0; // text fields: longer texts are cut to this many characters (0: no limit)
    };
    using Filter = std::function<bool(const WorkingTable &, int storedRow)>;

    explicit WorkingTable(std::vector<Field> fields = {});

    void clear(); // empties the rows; fields, index and filter stay
    // Appends a row and returns its stored position; values are given in field order
    // (missing ones are null) and converted to the field types.
    int append(const QVariantList &values = {});
    int append(QVariantList &&values); // the same, converting the values in place
    // The same without a list: each value is put straight into its field, a text given as
    // an rvalue moved in without a copy; fields after the given ones stay null.
    template <class... Values> int add(Values &&...values)
    {
        QVariant *row = newRow();
        int field = 0;
        (put(row, field++, std::forward<Values>(values)), ...);
        return stored_ - 1;
    }
    void setValue(int storedRow, const QString &field, const QVariant &v);
    void setValue(int storedRow, int field, const QVariant &v);
    QVariant storedValue(int storedRow, int field) const;
    QVariant storedValue(int storedRow, const QString &field) const;
    int storedCount() const { return stored_; }

    // The sort key: one or more fields, ascending; rows with equal keys keep the order
    // they were appended in. An empty list means stored order.
    void setIndex(const QStringList &fields);
    void setFilter(Filter filter);

    const std::vector<Field> &fields() const { return fields_; }
    int rowCount() const override;
    const QStringList &fieldNames() const override { return names_; }
    QVariant value(int row, int field) const override;
    const QVariant *valueRef(int row, int field) const override;
    void prefetch(int row) const override;
    using Source::value;

private:
    QVariant convert(int field, const QVariant &v) const;
    bool holdsConverted(int field, const QVariant &v) const;
    void rebuildView() const;
    void sortView() const;

    // Rows are held in chunks of kChunkRows rows, each one flat array of rows × fields
    // values: no allocation per row, and the rows lie side by side in the order they came.
    static constexpr int kChunkShift = 8, kChunkRows = 1 << kChunkShift;
    QVariant *cells(int storedRow) const
    {
        return &chunks_[static_cast<size_t>(storedRow >> kChunkShift)]
                       [static_cast<size_t>(storedRow & (kChunkRows - 1)) * fields_.size()];
    }
    QVariant *newRow();
    void put(QVariant *row, int field, QString &&text);
    void put(QVariant *row, int field, const QString &text) { put(row, field, QString(text)); }
    void put(QVariant *row, int field, double number);
    void put(QVariant *row, int field, const QVariant &v);
    void put(QVariant *row, int field, QVariant &&v);

    std::vector<Field> fields_;
    QStringList names_;
    std::vector<std::unique_ptr<QVariant[]>> chunks_;
    int stored_ = 0;
    std::vector<int> indexFields_;
    Filter filter_;
    mutable std::vector<int> view_;
    mutable bool viewValid_ = false;
};

} // namespace tavrin::report
