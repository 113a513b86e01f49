/*
 * Serves rows of named fields to a report, either straight from a query result or from a working
 * table that converts, filters and sorts them. In the working table a value passes through put or
 * convert into a chunk of cells, and each change marks the view as stale. The next read by visible
 * row rebuilds the view, a list of stored positions, by filtering first and sorting after. Visible
 * row numbers and stored positions are therefore different things: value and valueRef take the
 * first, setValue and storedValue the second. Const reads may fill the name cache and the view,
 * and do so without locking.
 */
#include "engine/Source.h"

#include "data/Collation.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>

namespace tavrin::report {

const QVariant *Source::valueRef(int, int) const
{
    return nullptr;
}

// The cache is keyed by the spelling asked for, so "Nome" and "NOME" take an entry each. A miss is
// remembered too, as -1, which is why a change of field names has to go through fieldsChanged.
// Where two fields differ only in case, the first one wins.
int Source::fieldIndex(const QString &name) const
{
    const auto known = indexes_.constFind(name);
    if (known != indexes_.constEnd())
        return known.value();
    const QStringList &f = fieldNames();
    int found = -1;
    for (int i = 0; i < f.size() && found < 0; ++i)
        if (f[i].compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    // Past 256 entries the cache stops growing; further names are still found, by a search each
    // time.
    if (indexes_.size() < 256)
        indexes_.insert(name, found);
    return found;
}

QVariant Source::value(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    if (f < 0 || row < 0 || row >= rowCount())
        return QVariant();
    return value(row, f);
}

// ---- QueryResult ----------------------------------------------------------------

QueryResult::QueryResult(QStringList fields, QList<QVariantList> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

QueryResult QueryResult::fromTable(RowTable table)
{
    return QueryResult(std::move(table.columns), std::move(table.rows));
}

void QueryResult::setFields(QStringList fields)
{
    fields_ = std::move(fields);
    // Without this, lookups made earlier would keep answering with the old positions. The rows
    // stay as they are and are read by position under the new names.
    fieldsChanged();
}

void QueryResult::addRow(QVariantList row)
{
    rows_ << std::move(row);
}

QVariant QueryResult::value(int row, int field) const
{
    const QVariant *v = valueRef(row, field);
    return v ? *v : QVariant();
}

const QVariant *QueryResult::valueRef(int row, int field) const
{
    if (row < 0 || row >= rows_.size())
        return nullptr;
    const QVariantList &r = rows_[row];
    // The check is against the row's own length, not the field count, because addRow accepts rows
    // of any length; a short row reads as null in its last fields.
    return field >= 0 && field < r.size() ? &r[field] : nullptr;
}

// ---- WorkingTable ---------------------------------------------------------------

WorkingTable::WorkingTable(std::vector<Field> fields) : fields_(std::move(fields))
{
    // The names keep the order of fields_, so an index from fieldIndex is valid for both lists.
    for (const Field &f : fields_)
        names_ << f.name;
}

void WorkingTable::clear()
{
    // Frees the cells, so pointers handed out by valueRef end here. The chunks and the count must
    // be reset together, since newRow decides from the count alone whether a chunk is needed.
    chunks_.clear();
    stored_ = 0;
    viewValid_ = false;
}

QVariant *WorkingTable::newRow()
{
    // The low bits of the count are zero when there is no chunk yet or the last one is full. With
    // 256 rows stored, 256 & 255 is 0, a second chunk is added, and row 256 becomes its first row.
    // Earlier chunks never move, so pointers to their cells survive an append. The new cells start
    // as null values, which is what fields left out by the caller keep.
    if ((stored_ & (kChunkRows - 1)) == 0)
        chunks_.push_back(std::make_unique<QVariant[]>(static_cast<size_t>(kChunkRows) * fields_.size()));
    viewValid_ = false;
    return cells(stored_++);
}

int WorkingTable::append(QVariantList &&values)
{
    QVariant *row = newRow();
    for (qsizetype i = 0; i < values.size(); ++i)
        put(row, static_cast<int>(i), std::move(values[i]));
    return stored_ - 1;
}

// Values beyond the declared fields are dropped. A null text, or a text meant for a number or date
// field, takes the general route with its conversion.
void WorkingTable::put(QVariant *row, int field, QString &&text)
{
    if (field >= static_cast<int>(fields_.size()))
        return;
    const Field &f = fields_[static_cast<size_t>(field)];
    if (text.isNull() || (f.type != Type::Text && f.type != Type::Name)) {
        put(row, field, QVariant(text));
        return;
    }
    // Moved into a text the value holds in place: no reference taken on the way.
    QVariant &cell = row[field];
    cell = QVariant(QMetaType::fromType<QString>());
    QString &held = *static_cast<QString *>(cell.data());
    // The caller's string is left with the empty text the cell held. A text of 7 characters in a
    // field of width 5 is then cut to its first 5.
    held.swap(text);
    if (f.width > 0 && held.size() > f.width)
        held.truncate(f.width);
}

void WorkingTable::put(QVariant *row, int field, double number)
{
    put(row, field, QVariant(number));
}

void WorkingTable::put(QVariant *row, int field, const QVariant &v)
{
    // The range test has to come first, as holdsConverted and convert index fields_ without
    // checking.
    if (field < static_cast<int>(fields_.size()))
        row[field] = holdsConverted(field, v) ? v : convert(field, v);
}

void WorkingTable::put(QVariant *row, int field, QVariant &&v)
{
    if (field < static_cast<int>(fields_.size()))
        row[field] = holdsConverted(field, v) ? std::move(v) : convert(field, v);
}

int WorkingTable::append(const QVariantList &values)
{
    QVariant *row = newRow();
    for (qsizetype i = 0; i < values.size(); ++i)
        put(row, static_cast<int>(i), values[i]);
    return stored_ - 1;
}

void WorkingTable::setValue(int storedRow, const QString &field, const QVariant &v)
{
    setValue(storedRow, fieldIndex(field), v);
}

// Takes a stored position, not a visible row. A position or field out of range is ignored,
// including the -1 that an unknown name yields.
void WorkingTable::setValue(int storedRow, int field, const QVariant &v)
{
    if (storedRow < 0 || storedRow >= storedCount() || field < 0 || field >= static_cast<int>(fields_.size()))
        return;
    cells(storedRow)[field] = convert(field, v);
    // The new value may change whether the row passes the filter or where it sorts, so visible row
    // numbers may differ after this call.
    viewValid_ = false;
}

// Reads the cell without touching the view, so a filter can call it while the view is being built.
QVariant WorkingTable::storedValue(int storedRow, int field) const
{
    if (storedRow < 0 || storedRow >= storedCount() || field < 0 || field >= static_cast<int>(fields_.size()))
        return QVariant();
    return cells(storedRow)[field];
}

QVariant WorkingTable::storedValue(int storedRow, const QString &field) const
{
    return storedValue(storedRow, fieldIndex(field));
}

bool WorkingTable::holdsConverted(int field, const QVariant &v) const
{
    // What convert() would give back unchanged: a text within the field's width, a double
    // for a real. (A null passes through convert() as a null of no type.)
    const Field &f = fields_[static_cast<size_t>(field)];
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return (f.type == Type::Text || f.type == Type::Name) &&
               (f.width <= 0 || static_cast<const QString *>(v.constData())->size() <= f.width) &&
               !static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::Double:
        return f.type == Type::Real;
    default:
        return false;
    }
}

QVariant WorkingTable::convert(int field, const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    const Field &f = fields_[static_cast<size_t>(field)];
    bool ok = false;
    switch (f.type) {
    case Type::Text:
    case Type::Name: {
        QString s = textOf(v);
        if (f.width > 0 && s.size() > f.width)
            s.truncate(f.width);
        return s;
    }
    case Type::Integer: {
        const int i = v.toInt(&ok);
        if (ok)
            return i;
        const double d = v.toDouble(&ok); // 12.0 stored as a double still reads as 12
        return ok ? QVariant(static_cast<int>(d)) : QVariant();
    }
    case Type::Real: {
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case Type::Date: {
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().date();
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    }
    return QVariant();
}

// The first name is the most significant key. Unknown names are skipped, and if none is left the
// rows stay in stored order.
void WorkingTable::setIndex(const QStringList &fields)
{
    indexFields_.clear();
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        if (i >= 0)
            indexFields_.push_back(i);
    }
    viewValid_ = false;
}

// An empty filter shows all rows. The table can't notice a change in outside data the filter looks
// at; set the filter again to have the rows tested anew.
void WorkingTable::setFilter(Filter filter)
{
    filter_ = std::move(filter);
    viewValid_ = false;
}

int WorkingTable::rowCount() const
{
    // Rebuilding on demand lets a long series of appends cost one filter and sort pass instead of
    // one per row.
    if (!viewValid_)
        rebuildView();
    return static_cast<int>(view_.size());
}

QVariant WorkingTable::value(int row, int field) const
{
    const QVariant *v = valueRef(row, field);
    return v ? *v : QVariant();
}

const QVariant *WorkingTable::valueRef(int row, int field) const
{
    if (!viewValid_)
        rebuildView();
    if (row < 0 || row >= static_cast<int>(view_.size()) || field < 0 || field >= static_cast<int>(fields_.size()))
        return nullptr;
    // The view turns the visible row into a stored position: with a view of {4, 1}, row 0 reads
    // stored row 4. The pointer refers to the cell itself, so a later setValue shows through it.
    return &cells(view_[static_cast<size_t>(row)])[field];
}

void WorkingTable::prefetch(int row) const
{
    // A stale view is not rebuilt here, since a mere hint should not set off a sort.
    if (!viewValid_ || row < 0 || row >= static_cast<int>(view_.size()))
        return;
    // The row's values first; its texts' headers a few rows later, when the values are in.
    const size_t n = fields_.size();
    const char *p = reinterpret_cast<const char *>(cells(view_[static_cast<size_t>(row)]));
    for (size_t off = 0; off < n * sizeof(QVariant); off += 64)
        __builtin_prefetch(p + off);
    // Looking at a value's type already reads its memory, so this is done for the row eight back,
    // whose cells were requested earlier if the caller moves forward row by row.
    const int near = row - 8;
    if (near < 0)
        return;
    const QVariant *values = cells(view_[static_cast<size_t>(near)]);
    for (size_t i = 0; i < n; ++i)
        if (values[i].metaType().id() == QMetaType::QString)
            __builtin_prefetch(static_cast<const QString *>(values[i].constData())->constData());
}

namespace {
// Nulls sort first, as an empty value does in a dataset index.
int compareValues(WorkingTable::Type type, const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case WorkingTable::Type::Text:
        // Stored text is held as QString (see convert): compared in place, without copies.
        if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
            return QString::compare(*static_cast<const QString *>(a.constData()),
                                    *static_cast<const QString *>(b.constData()));
        return QString::compare(a.toString(), b.toString());
    case WorkingTable::Type::Name:
        return compareNames(a.toString(), b.toString());
    case WorkingTable::Type::Integer:
    case WorkingTable::Type::Real: {
        // A double holds every int exactly, so both number types can share this comparison.
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case WorkingTable::Type::Date: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
    return 0;
}
} // namespace

// The view starts in ascending stored order, which the stable sorts rely on to keep equal rows as
// appended. The flag is set last, so a filter must read through storedValue: calling rowCount or
// value from inside it would start another rebuild without end.
void WorkingTable::rebuildView() const
{
    view_.clear();
    view_.reserve(static_cast<size_t>(stored_));
    for (int i = 0; i < storedCount(); ++i)
        if (!filter_ || filter_(*this, i))
            view_.push_back(i);
    if (!indexFields_.empty())
        sortView();
    viewValid_ = true;
}

namespace {
// Keys are found by stored position times k. For first keys B, A, null, B in rows 0 to 3, the
// values are numbered B = 0, A = 1 and ranked A, B, so the rows go to runs 2, 1, 0, 2. The run
// starts become 0, 1, 2 and the view comes out as 2, 1, 0, 3. With a single key a run holds only
// equal rows and needs no further sort.
template <class Less>
bool sortByFirstKeyRuns(std::vector<int> &view, const std::vector<const QString *> &keys, size_t k, const Less &less)
{
    // A first key of few values (a class, a unit) sorts by dealing the rows into one run per
    // value, in the values' order and keeping the rows' order; a run is then sorted on the
    // whole key only when it is not in order already (rows read in code order stay so).
    // False, with the view untouched, when the first key has too many values for it.
    constexpr int kMaxRuns = 64;
    // The views point into the cells' own texts, which must not change while the sort runs.
    QHash<QStringView, int> valueIndex;
    std::vector<const QString *> values;
    std::vector<int> runOfRow(view.size());
    for (size_t i = 0; i < view.size(); ++i) {
        const QString *key = keys[static_cast<size_t>(view[i]) * k];
        if (!key) {
            runOfRow[i] = -1; // a null sorts first
            continue;
        }
        auto it = valueIndex.constFind(QStringView(*key));
        if (it == valueIndex.constEnd()) {
            if (static_cast<int>(values.size()) == kMaxRuns)
                return false;
            it = valueIndex.insert(QStringView(*key), static_cast<int>(values.size()));
            values.push_back(key);
        }
        runOfRow[i] = it.value();
    }
    std::vector<int> byValue(values.size());
    std::iota(byValue.begin(), byValue.end(), 0);
    std::sort(byValue.begin(), byValue.end(),
              [&values](int a, int b) { return QString::compare(*values[size_t(a)], *values[size_t(b)]) < 0; });
    // Run 0 holds the nulls; value v goes to run rank(v) + 1.
    std::vector<int> runOfValue(values.size());
    for (size_t r = 0; r < byValue.size(); ++r)
        runOfValue[static_cast<size_t>(byValue[r])] = static_cast<int>(r) + 1;
    // One slot for the null run and one past the last run, so that start[r + 1] is also the end of
    // run r. Counts are written one slot ahead, and the running sum below turns them into starts.
    std::vector<size_t> start(values.size() + 2, 0);
    for (int &run : runOfRow) {
        run = run < 0 ? 0 : runOfValue[static_cast<size_t>(run)];
        ++start[static_cast<size_t>(run) + 1];
    }
    for (size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    std::vector<int> dealt(view.size());
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < view.size(); ++i)
        dealt[next[static_cast<size_t>(runOfRow[i])]++] = view[i];
    view.swap(dealt);
    for (size_t r = 0; r + 1 < start.size(); ++r) {
        const auto b = view.begin() + static_cast<std::ptrdiff_t>(start[r]),
                   e = view.begin() + static_cast<std::ptrdiff_t>(start[r + 1]);
        if (!std::is_sorted(b, e, less))
            std::stable_sort(b, e, less);
    }
    return true;
}
} // namespace

// Tries a fast route for keys made only of Text fields, comparing through a table of string
// pointers, and otherwise compares cell by cell according to each field's type. Both routes test
// for existing order first and keep equal rows in their appended order.
void WorkingTable::sortView() const
{
    const size_t k = indexFields_.size();
    bool allText = true;
    for (int f : indexFields_)
        allText = allText && fields_[static_cast<size_t>(f)].type == Type::Text;
    if (allText) {
        // Text keys (held as QString, see convert) compared in place; a null sorts first.
        std::vector<const QString *> keys(static_cast<size_t>(stored_) * k, nullptr);
        for (int row : view_)
            for (size_t j = 0; j < k; ++j) {
                const QVariant &v = cells(row)[indexFields_[j]];
                if (v.isNull())
                    continue;
                // A value of another type must not be read through a QString pointer; meeting one
                // sends the whole sort to the general route below.
                if (v.metaType().id() != QMetaType::QString) {
                    allText = false;
                    break;
                }
                keys[static_cast<size_t>(row) * k + j] = static_cast<const QString *>(v.constData());
            }
        if (allText) {
            const auto less = [&keys, k](int l, int r) {
                for (size_t j = 0; j < k; ++j) {
                    const QString *a = keys[static_cast<size_t>(l) * k + j], *b = keys[static_cast<size_t>(r) * k + j];
                    // Equal pointers mean two nulls or the same text, so the next key decides.
                    // After this at most one side is null, and !a puts that one first.
                    if (a == b)
                        continue;
                    if (!a || !b)
                        return !a;
                    if (const int c = QString::compare(*a, *b); c != 0)
                        return c < 0;
                }
                return false;
            };
            // Rows often come in the order of their key already (read in that order).
            if (std::is_sorted(view_.begin(), view_.end(), less))
                return;
            if (!sortByFirstKeyRuns(view_, keys, k, less))
                std::stable_sort(view_.begin(), view_.end(), less);
            return;
        }
    }
    const auto less = [this](int l, int r) {
        for (int f : indexFields_) {
            const int c = compareValues(fields_[static_cast<size_t>(f)].type, cells(l)[f], cells(r)[f]);
            if (c != 0)
                return c < 0;
        }
        return false;
    };
    if (!std::is_sorted(view_.begin(), view_.end(), less))
        std::stable_sort(view_.begin(), view_.end(), less);
}

} // namespace tavrin::report
