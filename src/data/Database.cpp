#include "data/Database.h"

#include "data/Charset.h"
#include "data/EngineErrors.h"
#include "data/Statement.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>
#include <utility>

namespace tavrin {

namespace fb = Firebird;

namespace {

constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetWin1252 = 53;
// ISC_DATE counts days from 17 Nov 1858, ISC_TIME ten-thousandths of a second.
constexpr qint64 kJulianOfIscZero = 2400001;
constexpr unsigned kTimeUnitsPerMs = 10;

fb::IMaster *master()
{
    static fb::IMaster *m = fb::fb_get_master_interface();
    return m;
}

fb::IUtil *util()
{
    static fb::IUtil *u = master()->getUtilInterface();
    return u;
}

// A status of its own for every call: disposed when it goes.
class Status {
public:
    Status() : raw_(master()->getStatus()), wrapper_(raw_) {}
    ~Status() { raw_->dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
    fb::CheckStatusWrapper *operator&() { return &wrapper_; }
    bool failed() const { return (wrapper_.getState() & fb::IStatus::STATE_ERRORS) != 0; }
    void clear() { wrapper_.init(); }
    EngineFailure failure() const
    {
        const ISC_STATUS *v = wrapper_.getErrors();
        EngineFailure f = failureOf(v);
        f.sqlcode = isc_sqlcode(v);
        char text[4096];
        const unsigned n = util()->formatStatus(text, sizeof text, const_cast<fb::CheckStatusWrapper *>(&wrapper_));
        const QByteArray bytes(text, static_cast<int>(qMin<unsigned>(n, sizeof text)));
        QString decoded = QString::fromUtf8(bytes);
        if (decoded.contains(QChar::ReplacementCharacter))
            decoded = fromWin1252(bytes.constData(), static_cast<int>(bytes.size()));
        f.raw = decoded.trimmed();
        return f;
    }

private:
    fb::IStatus *raw_;
    fb::CheckStatusWrapper wrapper_;
};

bool isIdentifier(const QString &name)
{
    // ^[A-Za-z_][A-Za-z0-9_$]*$, checked by hand: it runs for every column of every insert.
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool more = (c >= u'0' && c <= u'9') || c == u'$';
        if (!letter && (i == 0 || !more))
            return false;
    }
    return true;
}

void checkIdentifier(const QString &name)
{
    if (!isIdentifier(name))
        throw DbError(QStringLiteral("Nome inválido no comando: %1").arg(name));
}

// The database would refuse the whole statement with an English transliteration error.
void checkStorable(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return;
    const QString text = value.toString();
    if (const auto c = firstUnstorableCharacter(text))
        throw DbError(QStringLiteral("O texto \"%1\" contém o caractere \"%2\", que o banco de dados não aceita; "
                                     "retire-o e tente novamente. Nada foi gravado.")
                          .arg(text, QString::fromUcs4(&*c, 1)));
}

bool isText(unsigned type)
{
    return type == SQL_TEXT || type == SQL_VARYING;
}
bool isInteger(unsigned type)
{
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

qint64 power10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A figure as a person reads it, at `decimals` places: its decimal form at 15 significant
// digits, rounded half away from zero (binary rounding would store 2.675 as 2.67).
qint64 scaledDecimal(double v, int decimals)
{
    QString digits = QString::number(v, 'g', 15);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    int exponent = 0;
    if (const int e = digits.indexOf(u'e'); e >= 0) {
        exponent = digits.mid(e + 1).toInt();
        digits.truncate(e);
    }
    int point = digits.indexOf(u'.');
    if (point < 0)
        point = digits.size();
    else
        digits.remove(point, 1);
    point += exponent + decimals; // digits before the point after scaling
    while (point > digits.size())
        digits.append(u'0');
    while (point < 0) {
        digits.prepend(u'0');
        ++point;
    }
    qint64 whole = point > 0 ? digits.left(point).toLongLong() : 0;
    if (point < digits.size() && digits.at(point) >= u'5')
        ++whole;
    return negative ? -whole : whole;
}

} // namespace

// ---------------------------------------------------------------- the connection

namespace {

struct OutColumn {
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    double divisor = 1; // of a scaled number: 10^-scale
    QVariant null;
};

struct InSlot {
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charset = 0;
    bool operator==(const InSlot &) const = default;
};

} // namespace

// One prepared statement, kept on its connection.
struct Prepared {
    QString sql;
    fb::IStatement *statement = nullptr;
    unsigned type = 0;
    fb::IMessageMetadata *declaredIn = nullptr;
    std::vector<InSlot> declared;
    fb::IMessageMetadata *in = nullptr; // the input message as the last call sent it
    std::vector<InSlot> inSlots;
    std::vector<unsigned> inOffsets, inNullOffsets;
    std::vector<unsigned char> inBuffer;
    fb::IMessageMetadata *out = nullptr;
    std::vector<OutColumn> outColumns;
    std::shared_ptr<const ColumnNames> columns;
    std::vector<unsigned char> outBuffer;
    std::vector<QVariant> row;   // the current row's values, converted as they are read
    std::vector<quint32> stamps; // per column: the row whose value `row` holds
    std::vector<char> live;      // per column: its slot holds a value, not NULL
    quint32 rowSerial = 0;       // the current row
    bool busy = false;
    std::list<Prepared *>::iterator lru;

    ~Prepared()
    {
        if (in)
            in->release();
        if (declaredIn)
            declaredIn->release();
        if (out)
            out->release();
        if (statement) {
            Status st;
            statement->free(&st);
            if (st.failed())
                statement->release();
        }
    }
};

struct Connection {
    fb::IAttachment *attachment = nullptr;
    fb::ITransaction *transaction = nullptr;
    bool readOnly = false;
    bool wrote = false;                // the running unit changed data
    bool ddl = false;                  // ... or the tables themselves
    std::atomic<bool> reading = false; // a statement is running (what cancel() may stop)
    std::unordered_map<QString, std::unique_ptr<Prepared>> statements;
    std::list<Prepared *> recent; // most recently used first

    ~Connection() { drop(); }
    void dropStatements()
    {
        recent.clear();
        statements.clear();
    }
    // Lets everything go without asking the engine for more than it can still do.
    void drop()
    {
        dropStatements();
        if (transaction) {
            Status st;
            transaction->rollback(&st);
            if (st.failed())
                transaction->release();
            transaction = nullptr;
        }
        if (attachment) {
            Status st;
            attachment->detach(&st);
            if (st.failed())
                attachment->release();
            attachment = nullptr;
        }
    }
};

namespace {

std::vector<InSlot> shapesOf(fb::IMessageMetadata *meta)
{
    Status st;
    std::vector<InSlot> shapes;
    const unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        InSlot s;
        s.type = meta->getType(&st, i) & ~1u;
        s.subType = meta->getSubType(&st, i);
        s.scale = meta->getScale(&st, i);
        s.length = meta->getLength(&st, i);
        s.charset = meta->getCharSet(&st, i);
        shapes.push_back(s);
    }
    return shapes;
}

QVariant nullOf(unsigned type, int scale, int subType, unsigned charset)
{
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return charset == kCharsetOctets ? QVariant(QMetaType::fromType<QByteArray>())
                                         : QVariant(QMetaType::fromType<QString>());
    case SQL_SHORT:
    case SQL_LONG:
        return scale < 0 ? QVariant(QMetaType::fromType<double>()) : QVariant(QMetaType::fromType<int>());
    case SQL_INT64:
        return scale < 0 ? QVariant(QMetaType::fromType<double>()) : QVariant(QMetaType::fromType<qlonglong>());
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QVariant(QMetaType::fromType<double>());
    case SQL_TIMESTAMP:
        return QVariant(QMetaType::fromType<QDateTime>());
    case SQL_TYPE_DATE:
        return QVariant(QMetaType::fromType<QDate>());
    case SQL_TYPE_TIME:
        return QVariant(QMetaType::fromType<QTime>());
    case SQL_BLOB:
        return subType == 1 ? QVariant(QMetaType::fromType<QString>()) : QVariant(QMetaType::fromType<QByteArray>());
    case SQL_BOOLEAN:
        return QVariant(QMetaType::fromType<bool>());
    default:
        return QVariant();
    }
}

QDate dateOf(ISC_DATE d)
{
    return QDate::fromJulianDay(static_cast<qint64>(d) + kJulianOfIscZero);
}
QTime timeOf(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / kTimeUnitsPerMs));
}
ISC_DATE iscDate(const QDate &d)
{
    return static_cast<ISC_DATE>(d.toJulianDay() - kJulianOfIscZero);
}
ISC_TIME iscTime(const QTime &t)
{
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * kTimeUnitsPerMs;
}

template <typename T> T load(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T> void store(unsigned char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// A parameter's value as the input message takes it. Tx's parameters (QVariant) and a
// Statement's typed values both come down to it, and one writer puts it in the message.
enum class ValueKind : unsigned char { Unset, Null, Text, Bytes, Bool, Number, Integer, Date, Time, Timestamp };
struct BoundValue {
    ValueKind kind = ValueKind::Unset;
    double number = 0;
    qint64 integer = 0; // a whole number; a bool as 0 or 1
    ISC_DATE date = 0;
    ISC_TIME time = 0;
    QByteArray text; // a text in WIN1252, or bytes
};

// By the value's type: a whole number, a figure, a bool, a date, a time, a moment, bytes;
// anything else as its text.
BoundValue boundValueOf(const QVariant &v)
{
    BoundValue b;
    if (v.isNull()) {
        b.kind = ValueKind::Null;
        return b;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        b.kind = ValueKind::Bool;
        b.integer = v.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        b.kind = ValueKind::Integer;
        b.integer = v.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.kind = ValueKind::Number;
        b.number = v.toDouble();
        break;
    case QMetaType::QDate:
        b.kind = ValueKind::Date;
        b.date = iscDate(v.toDate());
        break;
    case QMetaType::QTime:
        b.kind = ValueKind::Time;
        b.time = iscTime(v.toTime());
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        b.kind = ValueKind::Timestamp;
        b.date = iscDate(dt.date());
        b.time = iscTime(dt.time());
        break;
    }
    case QMetaType::QByteArray:
        b.kind = ValueKind::Bytes;
        b.text = v.toByteArray();
        break;
    default:
        b.kind = ValueKind::Text;
        b.text = toWin1252(v.toString());
        break;
    }
    return b;
}

unsigned roomFor(qsizetype bytes, unsigned declared)
{
    unsigned room = 16;
    while (room < bytes)
        room *= 2;
    return qMin<unsigned>(qMax(room, declared), 32765);
}

// The slot a value takes in the input message: a type of its own, which the engine converts
// to the parameter's (a NULL, and any value of a blob, keep the parameter's).
InSlot shapeOf(const BoundValue &v, const InSlot &declared)
{
    if (v.kind == ValueKind::Null || v.kind == ValueKind::Unset || declared.type == SQL_NULL ||
        declared.type == SQL_BLOB)
        return declared;
    InSlot s;
    switch (v.kind) {
    case ValueKind::Unset:
    case ValueKind::Null:
        break;
    case ValueKind::Bool:
        s.type = declared.type == SQL_BOOLEAN ? SQL_BOOLEAN : SQL_LONG;
        s.length = declared.type == SQL_BOOLEAN ? 1 : 4;
        break;
    case ValueKind::Number:
    case ValueKind::Integer:
        s.length = 8;
        if (isInteger(declared.type) && declared.scale < 0) {
            s.type = SQL_INT64;
            s.scale = declared.scale;
        } else {
            s.type = v.kind == ValueKind::Number ? SQL_DOUBLE : SQL_INT64;
        }
        break;
    case ValueKind::Date:
        s.type = SQL_TYPE_DATE;
        s.length = 4;
        break;
    case ValueKind::Time:
        s.type = SQL_TYPE_TIME;
        s.length = 4;
        break;
    case ValueKind::Timestamp:
        s.type = SQL_TIMESTAMP;
        s.length = 8;
        break;
    case ValueKind::Text:
    case ValueKind::Bytes:
        s.type = SQL_VARYING;
        s.charset = declared.charset == kCharsetOctets ? kCharsetOctets
                    : v.kind == ValueKind::Text        ? kCharsetWin1252
                                                       : kCharsetNone;
        s.length = roomFor(v.text.size(), isText(declared.type) ? declared.length : 0);
        break;
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------- the engine calls

// What Database needs of the engine, in one place.
class Engine {
public:
    Engine(Database &db, Connection &c) : db_(db), c_(c) {}

    [[noreturn]] void fail(const Status &st) const
    {
        throwAsItsKind(engineError(st.failure(), db_.throughServer(), db_.lockWaitSeconds));
    }

    // A kept statement, or one of its own (`owned`) when it is not to be kept.
    struct Handle {
        Prepared *p = nullptr;
        std::unique_ptr<Prepared> owned;
    };

    Handle prepare(const QString &sql)
    {
        db_.throwIfCancelled();
        if (auto it = c_.statements.find(sql); it != c_.statements.end() && !it->second->busy) {
            Prepared &p = *it->second;
            c_.recent.splice(c_.recent.begin(), c_.recent, p.lru);
            return {&p, nullptr};
        }
        std::unique_ptr<Prepared> p = compile(sql);
        if (p->type == isc_info_sql_stmt_ddl) {
            // Statements prepared earlier may hold the tables the change needs.
            c_.dropStatements();
            return {p.get(), std::move(p)};
        }
        if (c_.statements.count(sql))
            return {p.get(), std::move(p)}; // the kept one is busy (a read inside its own rows)
        while (!c_.recent.empty() && static_cast<int>(c_.statements.size()) >= qMax(1, db_.statementCacheSize)) {
            Prepared *oldest = c_.recent.back();
            if (oldest->busy)
                break;
            c_.recent.pop_back();
            c_.statements.erase(oldest->sql);
        }
        Prepared *kept = p.get();
        c_.recent.push_front(kept);
        kept->lru = c_.recent.begin();
        c_.statements.emplace(sql, std::move(p));
        return {kept, nullptr};
    }

    // A statement of its own, kept by no one: the caller owns it.
    std::unique_ptr<Prepared> compile(const QString &sql)
    {
        auto p = std::make_unique<Prepared>();
        p->sql = sql;
        Status st;
        const QByteArray text = toWin1252(sql);
        p->statement = c_.attachment->prepare(&st, c_.transaction, static_cast<unsigned>(text.size()), text.constData(),
                                              SQL_DIALECT_V6, fb::IStatement::PREPARE_PREFETCH_METADATA);
        if (st.failed()) {
            p->statement = nullptr;
            fail(st);
        }
        p->type = p->statement->getType(&st);
        p->declaredIn = p->statement->getInputMetadata(&st);
        p->out = p->statement->getOutputMetadata(&st);
        if (st.failed())
            fail(st);
        p->declared = shapesOf(p->declaredIn);
        describeOutput(*p);
        return p;
    }

    // Runs a statement that changes data with its input message as it is filled; asks for
    // no count of the rows touched.
    void execute(Prepared &p)
    {
        db_.throwIfCancelled();
        c_.wrote = true;
        Busy busy(p, c_);
        Status st;
        const bool rows = !p.outColumns.empty();
        p.statement->execute(&st, c_.transaction, p.in, p.inBuffer.data(), rows ? p.out : nullptr,
                             rows ? p.outBuffer.data() : nullptr);
        if (st.failed())
            fail(st);
    }

    // Runs the statement and hands each row to `row` (false stops); returns the rows touched.
    int run(Prepared &p, const QVariantList &params, const std::function<bool(const RowView &)> &row)
    {
        bind(p, params);
        Status st;
        const bool changes = p.type != isc_info_sql_stmt_select && p.type != isc_info_sql_stmt_select_for_upd;
        if (changes)
            c_.wrote = true;
        Busy busy(p, c_);
        const bool rows = !changes || !p.outColumns.empty();
        if (p.type == isc_info_sql_stmt_select || p.type == isc_info_sql_stmt_select_for_upd) {
            fb::IResultSet *rs = p.statement->openCursor(&st, c_.transaction, p.in, p.inBuffer.data(), p.out, 0);
            if (st.failed())
                fail(st);
            const Reader reader(*this, p);
            try {
                for (;;) {
                    const int r = rs->fetchNext(&st, p.outBuffer.data());
                    if (st.failed())
                        fail(st);
                    if (r != fb::IStatus::RESULT_OK)
                        break;
                    if (db_.cancelled_.load(std::memory_order_relaxed))
                        throw CancelledError();
                    if (row && !row(view(p, reader)))
                        break;
                }
            } catch (...) {
                Status closing;
                rs->close(&closing);
                if (closing.failed())
                    rs->release();
                throw;
            }
            rs->close(&st);
            if (st.failed()) {
                rs->release();
                fail(st);
            }
            return 0;
        }
        p.statement->execute(&st, c_.transaction, p.in, p.inBuffer.data(), rows ? p.out : nullptr,
                             rows ? p.outBuffer.data() : nullptr);
        if (st.failed())
            fail(st);
        if (p.type == isc_info_sql_stmt_ddl) {
            c_.ddl = true;
            c_.dropStatements();
            return 0;
        }
        const int touched = static_cast<int>(p.statement->getAffectedRecords(&st));
        if (rows && row)
            row(view(p, Reader(*this, p)));
        return touched;
    }

    // A writing transaction waits at most `lockSeconds` for a row another holds (0: not at
    // all). `committedRead`: a read-only look-up that sees what is committed when it reads and
    // waits (at most the lock wait) for a transaction still writing the rows it meets.
    void begin(bool readOnly, int lockSeconds, bool committedRead = false)
    {
        Status st;
        fb::IXpbBuilder *tpb = util()->getXpbBuilder(&st, fb::IXpbBuilder::TPB, nullptr, 0);
        if (committedRead) {
            tpb->insertTag(&st, isc_tpb_read_committed);
            tpb->insertTag(&st, isc_tpb_no_rec_version);
            tpb->insertTag(&st, isc_tpb_read);
            tpb->insertTag(&st, isc_tpb_wait);
            tpb->insertInt(&st, isc_tpb_lock_timeout, qMax(1, db_.lockWaitSeconds));
        } else if (readOnly) {
            tpb->insertTag(&st, isc_tpb_concurrency);
            tpb->insertTag(&st, isc_tpb_read);
            tpb->insertTag(&st, isc_tpb_nowait);
        } else {
            tpb->insertTag(&st, isc_tpb_concurrency);
            tpb->insertTag(&st, isc_tpb_write);
            if (lockSeconds > 0) {
                tpb->insertTag(&st, isc_tpb_wait);
                tpb->insertInt(&st, isc_tpb_lock_timeout, lockSeconds);
            } else {
                tpb->insertTag(&st, isc_tpb_nowait);
            }
        }
        c_.transaction = c_.attachment->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        tpb->dispose();
        if (st.failed()) {
            c_.transaction = nullptr;
            fail(st);
        }
        c_.readOnly = readOnly;
        c_.wrote = false;
        c_.ddl = false;
    }

    void commit()
    {
        Status st;
        c_.transaction->commit(&st);
        if (!st.failed()) {
            c_.transaction = nullptr;
            return;
        }
        // Rolled back at once, so that the row locks go with it.
        const EngineFailure failure = st.failure();
        rollback();
        throw engineError(failure, db_.throughServer(), db_.lockWaitSeconds);
    }

    // True when the transaction ended; false when the connection had to go with it.
    bool rollback()
    {
        if (!c_.transaction)
            return true;
        Status st;
        c_.transaction->rollback(&st);
        if (!st.failed()) {
            c_.transaction = nullptr;
            return true;
        }
        // A transaction that cannot be ended keeps its locks while the attachment lives.
        c_.transaction->release();
        c_.transaction = nullptr;
        const std::lock_guard hold(db_.cancelGuard_);
        c_.drop();
        return false;
    }

private:
    struct Busy {
        Busy(Prepared &p, Connection &c) : p_(p), c_(c)
        {
            p_.busy = true;
            c_.reading = true;
        }
        ~Busy()
        {
            p_.busy = false;
            c_.reading = false;
        }
        Prepared &p_;
        Connection &c_;
    };

    void describeOutput(Prepared &p)
    {
        Status st;
        const unsigned n = p.out->getCount(&st);
        QStringList names;
        p.outColumns.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            OutColumn &c = p.outColumns[i];
            c.type = p.out->getType(&st, i) & ~1u;
            c.subType = p.out->getSubType(&st, i);
            c.scale = p.out->getScale(&st, i);
            c.length = p.out->getLength(&st, i);
            c.charset = p.out->getCharSet(&st, i);
            c.offset = p.out->getOffset(&st, i);
            c.nullOffset = p.out->getNullOffset(&st, i);
            c.divisor = c.scale < 0 ? double(power10(-c.scale)) : 1.0;
            c.null = nullOf(c.type, c.scale, c.subType, c.charset);
            const char *alias = p.out->getAlias(&st, i);
            names << QString::fromUtf8(alias ? alias : "");
        }
        p.outBuffer.assign(p.out->getMessageLength(&st), 0);
        p.columns = std::make_shared<ColumnNames>(names);
        p.row.assign(n, QVariant());
        p.stamps.assign(n, 0);
        p.live.assign(n, false);
        if (st.failed())
            fail(st);
    }

    // Reads the columns of a statement's current row for a RowView. Each column keeps its slot
    // from row to row; a slot that holds a value (not NULL) takes the next one in place, so that
    // converting a column is a store, and a text is written into the string the slot already
    // holds when no one else shares it (a callback that kept it has a copy of its own).
    class Reader final : public RowView::Source {
    public:
        Reader(Engine &engine, Prepared &p) : engine_(engine), p_(p) {}
        void convert(int i, QVariant &v) const override
        {
            const OutColumn &c = p_.outColumns[i];
            const unsigned char *b = p_.outBuffer.data();
            char &live = p_.live[i];
            if (load<ISC_SHORT>(b + c.nullOffset)) {
                v = c.null;
                live = false;
                return;
            }
            const unsigned char *d = b + c.offset;
            switch (c.type) {
            case SQL_VARYING:
                text(v, live, c, reinterpret_cast<const char *>(d + 2), load<ISC_USHORT>(d));
                break;
            case SQL_TEXT:
                text(v, live, c, reinterpret_cast<const char *>(d), static_cast<int>(c.length));
                break;
            case SQL_SHORT:
                number(v, live, c, load<ISC_SHORT>(d));
                break;
            case SQL_LONG:
                number(v, live, c, load<ISC_LONG>(d));
                break;
            case SQL_INT64:
                if (c.scale < 0)
                    put(v, live, double(load<ISC_INT64>(d)) / c.divisor);
                else
                    put(v, live, qlonglong(load<ISC_INT64>(d)));
                break;
            case SQL_FLOAT:
                put(v, live, double(load<float>(d)));
                break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                put(v, live, load<double>(d));
                break;
            case SQL_TIMESTAMP: {
                const auto ts = load<ISC_TIMESTAMP>(d);
                put(v, live, QDateTime(dateOf(ts.timestamp_date), timeOf(ts.timestamp_time)));
                break;
            }
            case SQL_TYPE_DATE:
                put(v, live, dateOf(load<ISC_DATE>(d)));
                break;
            case SQL_TYPE_TIME:
                put(v, live, timeOf(load<ISC_TIME>(d)));
                break;
            case SQL_BOOLEAN:
                put(v, live, *d != 0);
                break;
            case SQL_BLOB: {
                const QByteArray bytes = engine_.blob(load<ISC_QUAD>(d));
                v = c.subType == 1 ? QVariant(fromWin1252(bytes.constData(), static_cast<int>(bytes.size())))
                                   : QVariant(bytes);
                live = false;
                return;
            }
            default:
                v = QVariant();
                live = false;
                return;
            }
            live = true;
        }

    private:
        // `live`: the slot holds a value of the column's type, not its NULL.
        template <typename T> static void put(QVariant &v, bool live, const T &x)
        {
            if (live)
                v.setValue(x);
            else
                v = QVariant::fromValue(x);
        }
        template <typename T> static void number(QVariant &v, bool live, const OutColumn &c, T x)
        {
            if (c.scale < 0)
                put(v, live, double(x) / c.divisor);
            else
                put(v, live, int(x));
        }
        static void text(QVariant &v, bool live, const OutColumn &c, const char *bytes, int size)
        {
            if (c.charset == kCharsetOctets) {
                v = QByteArray(bytes, size);
            } else if (!live || size == 0) {
                v = fromWin1252(bytes, size);
            } else {
                // The same text as the row before (a unit, a class, a tax code) is left as
                // it is: a text the caller kept stays shared rather than copied anew.
                const auto *held = static_cast<const QString *>(v.constData());
                if (sameAsWin1252(*held, bytes, size))
                    return;
                auto *s = static_cast<QString *>(v.data());
                s->resize(size);
                fromWin1252(bytes, size, reinterpret_cast<char16_t *>(s->data()));
            }
        }

        Engine &engine_;
        Prepared &p_;
    };

    // The view of the row just fetched into the output message.
    static RowView view(Prepared &p, const Reader &reader)
    {
        if (++p.rowSerial == 0) { // after 2^32 rows the stamps begin again
            std::fill(p.stamps.begin(), p.stamps.end(), 0);
            p.rowSerial = 1;
        }
        return RowView(*p.columns, reader, p.row.data(), p.stamps.data(), p.rowSerial);
    }

public:
    // True when the monitoring tables list the transaction `number` (running a statement or
    // idle between two): the holder a conflict names is still there, or has only just ended.
    bool transactionListed(qint64 number)
    {
        Status st;
        fb::IXpbBuilder *tpb = util()->getXpbBuilder(&st, fb::IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&st, isc_tpb_concurrency);
        tpb->insertTag(&st, isc_tpb_read);
        fb::ITransaction *tra = c_.attachment->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        tpb->dispose();
        if (st.failed())
            return false;
        c_.transaction = tra;
        bool listed = false;
        try {
            Handle h = prepare(QStringLiteral("SELECT 1 FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = ?"));
            run(*h.p, {number}, [&](const RowView &) {
                listed = true;
                return false;
            });
        } catch (const DbError &) {
        }
        rollback();
        return listed;
    }

private:
    QByteArray blob(ISC_QUAD id)
    {
        Status st;
        fb::IBlob *b = c_.attachment->openBlob(&st, c_.transaction, &id, 0, nullptr);
        if (st.failed())
            fail(st);
        QByteArray out;
        char chunk[32768];
        for (;;) {
            unsigned got = 0;
            const int r = b->getSegment(&st, sizeof chunk, chunk, &got);
            if (st.failed()) {
                b->release();
                fail(st);
            }
            if (r == fb::IStatus::RESULT_NO_DATA)
                break;
            out.append(chunk, static_cast<int>(got));
        }
        b->close(&st);
        if (st.failed()) {
            b->release();
            fail(st);
        }
        return out;
    }

    ISC_QUAD newBlob(const QByteArray &bytes)
    {
        Status st;
        ISC_QUAD id{};
        fb::IBlob *b = c_.attachment->createBlob(&st, c_.transaction, &id, 0, nullptr);
        if (st.failed())
            fail(st);
        constexpr int kSegment = 32768;
        for (qsizetype at = 0; at < bytes.size(); at += kSegment) {
            b->putSegment(&st, static_cast<unsigned>(qMin<qsizetype>(kSegment, bytes.size() - at)),
                          bytes.constData() + at);
            if (st.failed()) {
                b->release();
                fail(st);
            }
        }
        b->close(&st);
        if (st.failed()) {
            b->release();
            fail(st);
        }
        return id;
    }

    // Fills the input message with a value per parameter, the message described again only
    // when the values' shapes change.
    void bind(Prepared &p, const QVariantList &params)
    {
        const size_t n = p.declared.size();
        if (static_cast<size_t>(params.size()) != n)
            throw DbError(
                QStringLiteral("O comando espera %1 valor(es) e recebeu %2: %3").arg(n).arg(params.size()).arg(p.sql));
        std::vector<BoundValue> values(n);
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = params[static_cast<qsizetype>(i)];
            BoundValue &b = values[i];
            if (p.declared[i].type == SQL_BLOB && !v.isNull()) {
                // A long text stores any value as its text; bytes as they are.
                const bool bytes = v.typeId() == QMetaType::QByteArray;
                b.kind = bytes ? ValueKind::Bytes : ValueKind::Text;
                b.text = bytes ? v.toByteArray() : toWin1252(v.toString());
            } else {
                b = boundValueOf(v);
            }
        }
        std::vector<InSlot> shapes(n);
        write(p, values, shapes);
    }

public:
    // The one writer of the input message; `shapes` is room for the values' shapes.
    void write(Prepared &p, const std::vector<BoundValue> &values, std::vector<InSlot> &shapes)
    {
        const size_t n = values.size();
        for (size_t i = 0; i < n; ++i)
            shapes[i] = shapeOf(values[i], p.declared[i]);
        if (!p.in || shapes != p.inSlots)
            describeInput(p, shapes);
        unsigned char *b = p.inBuffer.data();
        for (size_t i = 0; i < n; ++i) {
            const BoundValue &v = values[i];
            const InSlot &s = p.inSlots[i];
            unsigned char *d = b + p.inOffsets[i];
            const bool null = v.kind == ValueKind::Null || s.type == SQL_NULL;
            store<ISC_SHORT>(b + p.inNullOffsets[i], null ? -1 : 0);
            if (null)
                continue;
            switch (s.type) {
            case SQL_BLOB:
                store<ISC_QUAD>(d, newBlob(blobBytes(p, v)));
                break;
            case SQL_BOOLEAN:
                *d = v.integer != 0 ? 1 : 0;
                break;
            case SQL_LONG:
                store<ISC_LONG>(d, v.integer != 0 ? 1 : 0);
                break;
            case SQL_INT64:
                if (s.scale < 0)
                    store<ISC_INT64>(d, v.kind == ValueKind::Number ? scaledDecimal(v.number, -s.scale)
                                                                    : v.integer * power10(-s.scale));
                else
                    store<ISC_INT64>(d, v.integer);
                break;
            case SQL_DOUBLE:
                store<double>(d, v.number);
                break;
            case SQL_TYPE_DATE:
                store<ISC_DATE>(d, v.date);
                break;
            case SQL_TYPE_TIME:
                store<ISC_TIME>(d, v.time);
                break;
            case SQL_TIMESTAMP: {
                const ISC_TIMESTAMP ts{v.date, v.time};
                store<ISC_TIMESTAMP>(d, ts);
                break;
            }
            case SQL_VARYING: {
                const auto len = static_cast<ISC_USHORT>(qMin<qsizetype>(v.text.size(), s.length));
                store<ISC_USHORT>(d, len);
                std::memcpy(d + 2, v.text.constData(), len);
                break;
            }
            default:
                throw DbError(QStringLiteral("Tipo de parâmetro não suportado no comando: %1").arg(p.sql));
            }
        }
    }

private:
    // What a blob parameter stores of a value: its text, or its bytes as they are.
    static QByteArray blobBytes(const Prepared &p, const BoundValue &v)
    {
        if (v.kind != ValueKind::Text && v.kind != ValueKind::Bytes)
            throw DbError(QStringLiteral("Tipo de parâmetro não suportado no comando: %1").arg(p.sql));
        return v.text;
    }

    void describeInput(Prepared &p, const std::vector<InSlot> &shapes)
    {
        Status st;
        fb::IMetadataBuilder *builder = p.declaredIn->getBuilder(&st);
        if (st.failed())
            fail(st);
        for (unsigned i = 0; i < shapes.size(); ++i) {
            const InSlot &s = shapes[i];
            builder->setType(&st, i, s.type | 1u); // nullable
            builder->setSubType(&st, i, s.subType);
            builder->setLength(&st, i, s.length);
            builder->setScale(&st, i, s.scale);
            builder->setCharSet(&st, i, s.charset);
        }
        fb::IMessageMetadata *meta = builder->getMetadata(&st);
        builder->release();
        if (st.failed())
            fail(st);
        if (p.in)
            p.in->release();
        p.in = meta;
        p.inSlots = shapes;
        p.inOffsets.resize(shapes.size());
        p.inNullOffsets.resize(shapes.size());
        for (unsigned i = 0; i < shapes.size(); ++i) {
            p.inOffsets[i] = meta->getOffset(&st, i);
            p.inNullOffsets[i] = meta->getNullOffset(&st, i);
        }
        p.inBuffer.assign(meta->getMessageLength(&st), 0);
        if (st.failed())
            fail(st);
    }

    Database &db_;
    Connection &c_;
};

// ---------------------------------------------------------------- Database

Database::Database() = default;

Database::~Database()
{
    close();
}

bool Database::throughServer() const
{
    // server:path or server/port:path; a Windows drive letter ("C:\...") is a local file.
    const int colon = databaseName_.indexOf(u':');
    return colon > 1;
}

void Database::open(const QString &databaseName, const QString &user, const QString &password)
{
    close();
    user_ = user;
    password_ = password;
    databaseName_ = databaseName;
    connectAs(databaseName);
    loadMetadata();
    // Opening writes nothing (a start reads its first rows before any write, to refuse a
    // damaged file untouched): old tokens go after the first unit that changes data.
    tokens_ = hasColumn(QStringLiteral("GRAVACOES"), QStringLiteral("TOKEN"));
    changeCommits_ = 0;
}

void Database::connectAs(const QString &databaseName)
{
    connection_.reset(); // a unit being ended keeps its undo steps
    auto c = std::make_unique<Connection>();
    Status st;
    fb::IXpbBuilder *dpb = util()->getXpbBuilder(&st, fb::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, user_.toUtf8().constData());
    if (!password_.isEmpty())
        dpb->insertString(&st, isc_dpb_password, password_.toUtf8().constData());
    // The columns' own character set: the texts cross without a conversion in the engine.
    dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
    fb::IProvider *provider = master()->getDispatcher();
    const QByteArray name = databaseName.toLocal8Bit();
    c->attachment = provider->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    provider->release();
    if (st.failed()) {
        c->attachment = nullptr;
        const QString saved = databaseName_;
        databaseName_ = databaseName;
        const DbError e = openError(st.failure(), throughServer());
        databaseName_ = saved;
        throw e;
    }
    const std::lock_guard hold(cancelGuard_);
    connection_ = std::move(c);
}

void Database::reconnect()
{
    const QString name = databaseName_;
    try {
        connectAs(name);
    } catch (const DbError &e) {
        throw ServerUnreachableError(QStringLiteral("A conexão com o servidor do banco de dados foi perdida e não "
                                                    "foi possível refazê-la (%1). Nada foi gravado. Verifique a rede "
                                                    "e se o servidor está ligado, e tente novamente.\n")
                                             .arg(name) +
                                         e.text(),
                                     e.sqlcode(), e.codes());
    }
}

void Database::close()
{
    const std::lock_guard hold(cancelGuard_);
    connection_.reset();
    depth_ = 0;
    undo_.clear();
}

bool Database::isOpen() const
{
    return connection_ && connection_->attachment;
}

void Database::cancel()
{
    const std::lock_guard hold(cancelGuard_);
    if (!running_)
        return;
    cancelled_ = true;
    if (connection_ && connection_->attachment && connection_->reading) {
        Status st;
        connection_->attachment->cancelOperation(&st, fb_cancel_raise);
    }
}

void Database::throwIfCancelled() const
{
    if (cancelled_)
        throw CancelledError();
}

void Database::begin(bool readOnly)
{
    if (!isOpen()) {
        if (databaseName_.isEmpty())
            throw DbError(QStringLiteral("O banco de dados não está conectado."));
        reconnect(); // the connection was lost earlier and could not be made again then
    }
    ++serial_;
    undo_.clear();
    cancelled_ = false;
    const int checkWait = std::exchange(checkWait_, -1);
    checking_ = checkWait >= 0;
    Engine(*this, *connection_).begin(readOnly, checking_ ? checkWait : qMax(1, lockWaitSeconds));
}

namespace {
const QString kInsertToken = QStringLiteral("INSERT INTO GRAVACOES (TOKEN) VALUES (?)");
const QString kFindToken = QStringLiteral("SELECT 1 FROM GRAVACOES WHERE TOKEN = ?");
const QString kPruneTokens =
    QStringLiteral("DELETE FROM GRAVACOES WHERE MOMENTO < DATEADD(-1 DAY TO CURRENT_TIMESTAMP)");
// Old tokens go after the first unit that changed data, then once per this many.
constexpr quint64 kPruneEvery = 1000;
} // namespace

void Database::writeToken()
{
    token_.clear();
    // Only a reply that crosses a network can be lost: the embedded engine's answer is always
    // the truth. A change of the tables is no movement (and may be the tokens' own table going).
    if (!tokens_ || !throughServer() || connection_->readOnly || !connection_->wrote || connection_->ddl)
        return;
    // 128 random bits, in hex.
    QByteArray bits(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bits.begin(), bits.end());
    const QString token = QString::fromLatin1(bits.toHex());
    Tx(*this).exec(kInsertToken, {token});
    token_ = token;
}

void Database::commit()
{
    const bool wrote = !connection_->readOnly && connection_->wrote;
    const bool movement = wrote && !connection_->ddl;
    try {
        Engine(*this, *connection_).commit();
    } catch (const DbError &e) {
        if (!wrote || !throughServer() || !e.isConnectionLost())
            throw;
        confirmLostCommit(e);
    }
    undo_.clear();
    if (movement && changeCommits_++ % kPruneEvery == 0)
        pruneTokens();
}

void Database::confirmLostCommit(const DbError &lost)
{
    logLine(QStringLiteral("a conexão caiu durante a gravação; conferindo se ela foi feita"));
    const UnconfirmedCommitError unconfirmed(
        QStringLiteral("Não foi possível confirmar se o movimento foi gravado; confira a ficha do produto."),
        lost.sqlcode(), lost.codes());
    if (token_.isEmpty())
        throw unconfirmed; // a database without the tokens' table: nothing to look up
    bool stored = false;
    try {
        connectAs(databaseName_);
        stored = tokenStored(token_);
    } catch (const DbError &e) {
        logLine(QStringLiteral("a gravação não pôde ser conferida: ") + e.text());
        throw unconfirmed;
    }
    logLine(stored ? QStringLiteral("a gravação foi feita (a resposta do servidor se perdeu)")
                   : QStringLiteral("a gravação não foi feita; a operação será refeita"));
    if (!stored) {
        reattached_ = true;
        throw lost;
    }
}

bool Database::tokenStored(const QString &token)
{
    // Straight on the engine: the failed unit's undo steps and serial stay as they are. A
    // commit the server is still finishing is waited for.
    Engine engine(*this, *connection_);
    engine.begin(true, 0, true);
    bool found = false;
    try {
        const Engine::Handle h = engine.prepare(kFindToken);
        engine.run(*h.p, {token}, [&](const RowView &) {
            found = true;
            return false;
        });
    } catch (...) {
        engine.rollback();
        throw;
    }
    engine.rollback();
    return found;
}

void Database::onRollback(std::function<void()> undo)
{
    if (depth_ > 0)
        undo_.push_back(std::move(undo));
}

void Database::abandon()
{
    depth_ = 0;
    rollback();
    // Newest first, so that each step finds the state the later ones left.
    std::vector<std::function<void()>> steps;
    steps.swap(undo_);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        (*it)();
}

void Database::afterFailure(const DbError &error, int attempt, bool &reconnected)
{
    const bool reattached = std::exchange(reattached_, false);
    if (dynamic_cast<const RecordInUseError *>(&error) || dynamic_cast<const CancelledError *>(&error) ||
        dynamic_cast<const UnconfirmedCommitError *>(&error))
        throw;
    if (error.isConnectionLost()) {
        if (reconnected)
            throw ServerUnreachableError(QStringLiteral("Não foi possível comunicar com o servidor do banco de dados "
                                                        "(%1); nada foi gravado. Verifique a rede e se o servidor "
                                                        "está ligado, e tente novamente.\n")
                                                 .arg(databaseName_) +
                                             error.text(),
                                         error.sqlcode(), error.codes());
        reconnected = true;
        if (!reattached)
            reconnect();
        return;
    }
    if (!error.isConflict())
        throw;
    // The engine reports a wait that ran out with the same codes as a change another station
    // committed meanwhile; both name the transaction that held the row. A committed change is
    // seen by the rerun's snapshot and never blocks it again, so the same holder in the way
    // of the rerun was still running when the rerun began: the wait before ran out.
    if (attempt == 1) {
        lastHolder_ = 0;
        checked_ = false;
        shortened_ = false;
    }
    const qint64 holder = error.concurrentTransaction();
    if (holder != 0 && holder == lastHolder_)
        throw RecordInUseError(recordInUseText(lockWaitSeconds), error.sqlcode(),
                               QList<long>(error.codes()) << DbError::kLockTimeout, holder);
    // Only a holder that was waited for counts: a rerun that did not wait learns nothing of how
    // long the next one keeps the row.
    lastHolder_ = checking_ ? 0 : holder;
    // A holder the monitoring tables still list most likely kept the row for the whole wait,
    // but one that has just committed can be listed for a moment too. A rerun at once that
    // waits for no lock settles it. A holder they do not list has ended, or belongs to another
    // database user, whose transactions a station that is not SYSDBA cannot see there: a rerun
    // that waits one second settles both (an ended holder no longer blocks it), so the station
    // waits at most one second more. Each once per unit, so that under a burst of postings the
    // unit waits its turn again.
    bool shorten = false;
    if (holder != 0 && (!checked_ || !shortened_) && isOpen()) {
        const bool listed = Engine(*this, *connection_).transactionListed(holder);
        if (listed && !checked_) {
            checked_ = true;
            checkWait_ = 0;
            return;
        }
        shorten = !listed && !shortened_;
    }
    if (attempt >= maxAttempts)
        throw DbError(QStringLiteral("Outro terminal está alterando os mesmos dados ao mesmo tempo; "
                                     "a operação não foi gravada. Tente novamente."),
                      error.sqlcode(), error.codes());
    if (shorten) {
        shortened_ = true;
        checkWait_ = 1;
    }
    pauseAfterConflict(attempt);
}

void Database::rollback()
{
    if (connection_)
        Engine(*this, *connection_).rollback();
}

void Database::loadMetadata()
{
    widths_.clear();
    columns_.clear();
    readUnit([this](Tx &tx) {
        tx.forEach(QStringLiteral("SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                                  "f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH "
                                  "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f "
                                  "ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                  "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                                  "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 "
                                  "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION"),
                   {}, [this](const RowView &q) {
                       const QString table = q.value(0).toString().toUpper();
                       const QString column = q.value(1).toString().toUpper();
                       const int type = q.value(2).toInt();
                       columns_[table].append(column);
                       if (type == 14 || type == 37) { // CHAR, VARCHAR
                           int width = q.value(3).isNull() ? q.value(4).toInt() : q.value(3).toInt();
                           widths_[table][column] = width;
                       }
                       return true;
                   });
    });
}

void Database::pruneTokens()
{
    if (!tokens_ || !isOpen())
        return;
    // Its own short transaction, outside the units' policy: a station pruning at the same
    // moment leaves the rows to it, and the next prune takes what is left.
    Engine engine(*this, *connection_);
    try {
        engine.begin(false, qMax(1, lockWaitSeconds));
        const Engine::Handle h = engine.prepare(kPruneTokens);
        engine.run(*h.p, {}, {});
        engine.commit();
    } catch (const DbError &e) {
        engine.rollback();
        logLine(QStringLiteral("tokens antigos não apagados: ") + e.text());
    }
}

void Database::pauseAfterConflict(int attempt)
{
    // The station that has just committed is first in line for the row again: the pause
    // grows with the attempts, so that the one that lost gets its turn.
    const int ceilingMs = qMin(20, 1 << qMin(attempt, 5));
    QThread::usleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(200, ceilingMs * 1000 + 1)));
}

int Database::columnWidth(const QString &table, const QString &column) const
{
    // Callers nearly always name tables and columns in upper case already: look that up
    // first, without making upper-case copies.
    auto t = widths_.constFind(table);
    if (t == widths_.constEnd())
        t = widths_.constFind(table.toUpper());
    if (t == widths_.constEnd())
        return 0;
    auto c = t->constFind(column);
    if (c == t->constEnd())
        c = t->constFind(column.toUpper());
    return c == t->constEnd() ? 0 : *c;
}

bool Database::hasColumn(const QString &table, const QString &column) const
{
    return columns_.value(table.toUpper()).contains(column.toUpper());
}

QStringList Database::columns(const QString &table) const
{
    return columns_.value(table.toUpper());
}

QVariant Database::fitted(const QString &table, const QString &column, const QVariant &value) const
{
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return value;
    const int width = columnWidth(table, column);
    const QString s = value.toString();
    if (width > 0 && s.size() > width)
        return s.left(width);
    return value;
}

int Database::nextId(const QString &generator)
{
    return unit([&](Tx &tx) { return tx.nextId(generator); });
}

std::vector<Record> Database::select(const QString &sql, const QVariantList &params)
{
    return unit([&](Tx &tx) { return tx.select(sql, params); });
}

RowTable Database::table(const QString &sql, const QVariantList &params)
{
    return unit([&](Tx &tx) { return tx.table(sql, params); });
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    return unit([&](Tx &tx) { return tx.scalar(sql, params); });
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    return unit([&](Tx &tx) { return tx.exec(sql, params); });
}

// ---------------------------------------------------------------- Tx

namespace {
// A wait that ran out, a conflict, a full disk or a broken connection end the transaction at
// once: its locks go before anything else happens.
bool endsTheTransaction(const DbError &e)
{
    return e.isLockTimeout() || e.isConflict() || e.isConnectionLost() ||
           e.text().startsWith(QLatin1String("Disco cheio"));
}

int runStatement(Database &db, Connection *c, const QString &sql, const QVariantList &params,
                 const std::function<bool(const RowView &)> &row, std::shared_ptr<const ColumnNames> *columns = nullptr)
{
    if (!c || !c->attachment || !c->transaction)
        throw DbError(QStringLiteral("O banco de dados não está conectado."));
    for (const QVariant &p : params)
        checkStorable(p);
    Engine engine(db, *c);
    try {
        const Engine::Handle h = engine.prepare(sql);
        if (columns)
            *columns = h.p->columns;
        return engine.run(*h.p, params, row);
    } catch (const DbError &e) {
        if (endsTheTransaction(e))
            engine.rollback();
        throw;
    }
}
} // namespace

int Tx::exec(const QString &sql, const QVariantList &params)
{
    return runStatement(db_, db_.connection_.get(), sql, params, {});
}

std::vector<Record> Tx::select(const QString &sql, const QVariantList &params)
{
    std::vector<Record> rows;
    std::shared_ptr<const ColumnNames> columns;
    runStatement(
        db_, db_.connection_.get(), sql, params,
        [&](const RowView &r) {
            QVariantList values;
            values.reserve(r.count());
            for (int i = 0; i < r.count(); ++i)
                values << r.at(i);
            rows.emplace_back(columns, std::move(values));
            return true;
        },
        &columns);
    return rows;
}

RowTable Tx::table(const QString &sql, const QVariantList &params)
{
    RowTable t;
    std::shared_ptr<const ColumnNames> columns;
    runStatement(
        db_, db_.connection_.get(), sql, params,
        [&](const RowView &r) {
            QVariantList row;
            row.reserve(r.count());
            for (int i = 0; i < r.count(); ++i)
                row << r.at(i);
            t.rows << std::move(row);
            return true;
        },
        &columns);
    t.columns = columns->names();
    return t;
}

QVariant Tx::scalar(const QString &sql, const QVariantList &params)
{
    QVariant v;
    runStatement(db_, db_.connection_.get(), sql, params, [&](const RowView &r) {
        v = r.value(0);
        return false;
    });
    return v;
}

void Tx::forEach(const QString &sql, const QVariantList &params, const std::function<bool(const RowView &)> &row)
{
    runStatement(db_, db_.connection_.get(), sql, params, row);
}

void Tx::insert(const QString &table, const QVariantMap &values)
{
    insertReturning(table, values, QString());
}

QVariant Tx::insertReturning(const QString &table, const QVariantMap &values, const QString &returning)
{
    return insertRow(table, QString(), values, returning);
}

int Tx::insertWithNewId(const QString &table, const QString &generator, const QVariantMap &values)
{
    checkIdentifier(generator);
    return insertRow(table, generator, values, QStringLiteral("ID")).toInt();
}

QVariant Tx::insertRow(const QString &table, const QString &generator, const QVariantMap &values,
                       const QString &returning)
{
    // Built in one string: this runs for every card row and every imported product.
    checkIdentifier(table);
    QString sql;
    sql.reserve(48 + table.size() + 20 * values.size());
    sql += QLatin1String("INSERT INTO ") + table + QLatin1String(" (");
    QString marks;
    marks.reserve(2 * values.size() + 24);
    QVariantList params;
    params.reserve(values.size());
    if (!generator.isEmpty()) {
        sql += QLatin1String("ID");
        marks += QLatin1String("GEN_ID(") + generator + QLatin1String(",1)");
    }
    for (auto it = values.begin(); it != values.end(); ++it) {
        checkIdentifier(it.key());
        if (!marks.isEmpty()) {
            sql += u',';
            marks += u',';
        }
        sql += it.key();
        marks += u'?';
        params << db_.fitted(table, it.key(), it.value());
    }
    sql += QLatin1String(") VALUES (") + marks + u')';
    if (!returning.isEmpty()) {
        checkIdentifier(returning);
        sql += QLatin1String(" RETURNING ") + returning;
        return scalar(sql, params);
    }
    exec(sql, params);
    return QVariant();
}

int Tx::update(const QString &table, const QVariantMap &values, const QString &keyColumn, const QVariant &keyValue)
{
    checkIdentifier(table);
    checkIdentifier(keyColumn);
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        checkIdentifier(it.key());
        sets << it.key() + QStringLiteral(" = ?");
        params << db_.fitted(table, it.key(), it.value());
    }
    params << keyValue;
    return exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(u','), keyColumn), params);
}

int Tx::nextId(const QString &generator)
{
    checkIdentifier(generator);
    const QVariant v =
        scalar(QStringLiteral("SELECT GEN_ID(") + generator + QStringLiteral(",1) AS teste FROM GeraID"));
    if (!v.isValid())
        throw DbError(QStringLiteral("A tabela GeraId está vazia; não foi possível gerar o identificador."));
    return v.toInt();
}

// ---------------------------------------------------------------- Statement

struct Statement::Data {
    Database &db;
    Connection *connection = nullptr;
    quint64 serial = 0;
    std::unique_ptr<Prepared> p;
    std::vector<BoundValue> values;
    std::vector<InSlot> shapes; // of the values set, compared with the message's at each run

    explicit Data(Database &d) : db(d) {}
    BoundValue &at(int i)
    {
        if (i < 0 || static_cast<size_t>(i) >= values.size())
            throw DbError(QStringLiteral("O comando não tem o parâmetro %1: %2").arg(i + 1).arg(p->sql));
        return values[static_cast<size_t>(i)];
    }
};

Statement::Statement(Tx &tx, const QString &sql) : d_(std::make_unique<Data>(tx.database()))
{
    Database &db = d_->db;
    Connection *c = db.connection_.get();
    if (!c || !c->attachment || !c->transaction || !db.inUnit())
        throw DbError(QStringLiteral("O banco de dados não está conectado."));
    d_->connection = c;
    d_->serial = db.transactionSerial();
    Engine engine(db, *c);
    db.throwIfCancelled();
    d_->p = engine.compile(sql);
    const unsigned type = d_->p->type;
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd || type == isc_info_sql_stmt_ddl)
        throw DbError(QStringLiteral("Comando que não grava dados preparado para gravar: %1").arg(sql));
    d_->values.resize(d_->p->declared.size());
    d_->shapes.resize(d_->p->declared.size());
}

Statement::~Statement() = default;

int Statement::parameterCount() const
{
    return static_cast<int>(d_->values.size());
}

void Statement::setText(int i, const QString &value)
{
    BoundValue &v = d_->at(i);
    checkStorable(value);
    v.kind = ValueKind::Text;
    v.text = toWin1252(value);
}

void Statement::setNumber(int i, double value)
{
    BoundValue &v = d_->at(i);
    v.kind = ValueKind::Number;
    v.number = value;
}

void Statement::setInteger(int i, qint64 value)
{
    BoundValue &v = d_->at(i);
    v.kind = ValueKind::Integer;
    v.integer = value;
}

void Statement::setDate(int i, const QDate &value)
{
    if (!value.isValid()) {
        setNull(i);
        return;
    }
    BoundValue &v = d_->at(i);
    v.kind = ValueKind::Date;
    v.date = iscDate(value);
}

void Statement::setNull(int i)
{
    d_->at(i).kind = ValueKind::Null;
}

void Statement::set(int i, const QVariant &value)
{
    if (value.isNull()) {
        setNull(i);
        return;
    }
    static const int wholeNumbers[] = {QMetaType::Int,      QMetaType::UInt,      QMetaType::Short, QMetaType::UShort,
                                       QMetaType::LongLong, QMetaType::ULongLong, QMetaType::Long,  QMetaType::ULong};
    const int type = value.typeId();
    if (type == QMetaType::QString)
        setText(i, value.toString());
    else if (type == QMetaType::Double || type == QMetaType::Float)
        setNumber(i, value.toDouble());
    else if (std::find(std::begin(wholeNumbers), std::end(wholeNumbers), type) != std::end(wholeNumbers))
        setInteger(i, value.toLongLong());
    else if (type == QMetaType::QDate)
        setDate(i, value.toDate());
    else
        throw DbError(QStringLiteral("Tipo de parâmetro não suportado no comando: %1").arg(d_->p->sql));
}

void Statement::run()
{
    Data &d = *d_;
    Database &db = d.db;
    Prepared &p = *d.p;
    Connection *c = db.connection_.get();
    if (!c || c != d.connection || !c->transaction || db.transactionSerial() != d.serial)
        throw DbError(QStringLiteral("O comando preparado pertence a outra transação: %1").arg(p.sql));
    for (size_t i = 0; i < d.values.size(); ++i)
        if (d.values[i].kind == ValueKind::Unset)
            throw DbError(QStringLiteral("O parâmetro %1 do comando não recebeu valor: %2").arg(i + 1).arg(p.sql));
    Engine engine(db, *c);
    try {
        engine.write(p, d.values, d.shapes);
        engine.execute(p);
    } catch (const DbError &e) {
        if (endsTheTransaction(e))
            engine.rollback();
        throw;
    }
}

} // namespace tavrin
