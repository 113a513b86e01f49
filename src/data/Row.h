#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace tavrin {

// The column names of a statement's rows, shared by all of its rows.
class ColumnNames {
public:
    explicit ColumnNames(QStringList names) : names_(std::move(names))
    {
        for (int i = names_.size() - 1; i >= 0; --i) // a repeated name finds its first column
            index_.insert(names_[i].toUpper(), i);
    }
    int count() const { return names_.size(); }
    const QStringList &names() const { return names_; }
    QString name(int i) const { return names_.value(i); }
    // The position of the column `name` (any case), -1 when there is none.
    int indexOf(const QString &name) const { return index_.value(name.toUpper(), -1); }

private:
    QStringList names_;
    QHash<QString, int> index_;
};

// The read side that a row and a row view share: values by position or by column name.
template <typename Self> class RowReading {
public:
    QVariant value(const QString &name) const { return self().value(self().indexOf(name)); }
    bool isNull(int i) const { return self().value(i).isNull(); }
    bool isNull(const QString &name) const { return isNull(self().indexOf(name)); }

private:
    const Self &self() const { return static_cast<const Self &>(*this); }
};

// One row of a SELECT, kept after the statement ended.
class Record : public RowReading<Record> {
public:
    using RowReading<Record>::value;
    using RowReading<Record>::isNull;
    Record() = default;
    Record(std::shared_ptr<const ColumnNames> columns, QVariantList values)
        : columns_(std::move(columns)), values_(std::move(values))
    {
    }
    // An invalid QVariant for a position or name the row does not have.
    QVariant value(int i) const { return i >= 0 && i < values_.size() ? values_.at(i) : QVariant(); }
    int count() const { return values_.size(); }
    bool isEmpty() const { return values_.isEmpty(); }
    QString fieldName(int i) const { return columns_ ? columns_->name(i) : QString(); }
    int indexOf(const QString &name) const { return columns_ ? columns_->indexOf(name) : -1; }
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    const QVariantList &values() const { return values_; }

private:
    std::shared_ptr<const ColumnNames> columns_;
    QVariantList values_;
};

// The current row of a statement being read: valid only while the callback it is handed to
// runs. A column is converted from the engine's message when it is first read, once per row;
// columns the callback never reads cost nothing.
class RowView : public RowReading<RowView> {
public:
    using RowReading<RowView>::value;
    using RowReading<RowView>::isNull;
    // Where the view's values come from: fills `out` with column `i` of the current row.
    class Source {
    public:
        virtual void convert(int i, QVariant &out) const = 0;

    protected:
        ~Source() = default;
    };
    // `values` and `stamps` hold a slot per column; a slot is the current row's when its stamp
    // is `row`.
    RowView(const ColumnNames &columns, const Source &source, QVariant *values, quint32 *stamps, quint32 row)
        : columns_(columns), source_(source), values_(values), stamps_(stamps), row_(row)
    {
    }
    QVariant value(int i) const { return i >= 0 && i < columns_.count() ? at(i) : QVariant(); }
    // The value without a copy; `i` must be a valid position.
    const QVariant &at(int i) const
    {
        if (stamps_[i] != row_) {
            source_.convert(i, values_[i]);
            stamps_[i] = row_;
        }
        return values_[i];
    }
    bool isNull(int i) const { return i < 0 || i >= columns_.count() || at(i).isNull(); }
    int count() const { return columns_.count(); }
    QString fieldName(int i) const { return columns_.name(i); }
    int indexOf(const QString &name) const { return columns_.indexOf(name); }

private:
    const ColumnNames &columns_;
    const Source &source_;
    QVariant *values_;
    quint32 *stamps_;
    quint32 row_;
};

} // namespace tavrin
