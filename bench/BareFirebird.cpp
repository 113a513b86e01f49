/*
 * Runs SQL through Firebird's object API, with one input and one output buffer kept for each
 * prepared statement. After begin(), statement() prepares a text or finds it already prepared, and
 * run() or open() writes the parameters into the input buffer and executes. Fetched rows land in
 * the output buffer, where Row decodes them in place, so a row's values last only until the next
 * fetch on that statement. Engine errors stay in a Check until its now() throws them as a DbError.
 */
#include "BareFirebird.h"

#include "data/Charset.h"
#include "data/Errors.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <cmath>
#include <cstring>
#include <map>

namespace tavrin::bench {

namespace fb = Firebird;

namespace {
fb::IMaster *master()
{
    static fb::IMaster *m = fb::fb_get_master_interface();
    return m;
}

// Holds an engine status for the length of a scope. `&st` yields the wrapper that API calls take,
// not a Check pointer. Nothing throws before now(), which leaves room to release handles after a
// failing call.
struct Check {
    Check() : raw(master()->getStatus()), w(raw) {}
    ~Check() { raw->dispose(); }
    fb::CheckStatusWrapper *operator&() { return &w; }
    void now()
    {
        if (w.getState() & fb::IStatus::STATE_ERRORS) {
            char text[2048];
            master()->getUtilInterface()->formatStatus(text, sizeof text, &w);
            throw DbError(QString::fromUtf8(text));
        }
    }
    // Must stay declared before w: members are built in declaration order, and w needs raw.
    fb::IStatus *raw;
    fb::CheckStatusWrapper w;
};

struct Field {
    unsigned type, length, offset, nullOffset;
    int scale;
};

std::vector<Field> fieldsOf(fb::IMessageMetadata *m)
{
    Check st;
    std::vector<Field> f(m->getCount(&st));
    // The low bit of a type only marks it nullable; without it 449 becomes 448, SQL_VARYING, which
    // the switches compare with.
    for (unsigned i = 0; i < f.size(); ++i)
        f[i] = {m->getType(&st, i) & ~1u, m->getLength(&st, i), m->getOffset(&st, i), m->getNullOffset(&st, i),
                m->getScale(&st, i)};
    st.now();
    return f;
}

// The Julian day of Firebird's day 0, 17 November 1858. 1 January 2000 is Julian day 2451545, so
// it is stored as 51544.
constexpr qint64 kJulianOfIscZero = 2400001;
} // namespace

class BareStatement {
public:
    fb::IStatement *st = nullptr;
    fb::IMessageMetadata *in = nullptr, *out = nullptr;
    std::vector<Field> inFields, outFields;
    std::vector<unsigned char> inBuf, outBuf;
    unsigned type = 0;
    bool utf8 = false; // texts come in UTF-8, else in WIN1252
};

namespace {
// Refers to the statement's buffer without copying it. Getters other than isNull() ignore the null
// indicator, so ask isNull() first where a column may be null.
class Row : public BareRow {
public:
    Row(const BareStatement &s) : s_(s) {}
    const unsigned char *at(int c) const { return s_.outBuf.data() + s_.outFields[c].offset; }
    bool isNull(int c) const override
    {
        short n;
        std::memcpy(&n, s_.outBuf.data() + s_.outFields[c].nullOffset, 2);
        return n != 0;
    }
    double number(int c) const override
    {
        const Field &f = s_.outFields[c];
        const unsigned char *p = at(c);
        double v = 0;
        switch (f.type) {
        case SQL_SHORT: {
            short x;
            std::memcpy(&x, p, 2);
            v = x;
            break;
        }
        case SQL_LONG: {
            int x;
            std::memcpy(&x, p, 4);
            v = x;
            break;
        }
        case SQL_INT64: {
            qint64 x;
            std::memcpy(&x, p, 8);
            v = double(x);
            break;
        }
        case SQL_DOUBLE:
            std::memcpy(&v, p, 8);
            return v;
        default:
            return 0;
        }
        // Exact numerics are integers with a negative scale: 1234 with scale -2 reads as 12.34.
        return f.scale < 0 ? v / std::pow(10.0, -f.scale) : v;
    }
    QDate date(int c) const override
    {
        ISC_DATE d;
        std::memcpy(&d, at(c), 4);
        return QDate::fromJulianDay(d + kJulianOfIscZero);
    }
    QString text(int c) const override
    {
        const Field &f = s_.outFields[c];
        const unsigned char *p = at(c);
        const char *bytes = reinterpret_cast<const char *>(p);
        int len = static_cast<int>(f.length);
        // A VARCHAR begins with its two-byte length; a CHAR is read at full width, padding
        // included.
        if (f.type == SQL_VARYING) {
            unsigned short n;
            std::memcpy(&n, p, 2);
            bytes += 2;
            len = n;
        }
        return s_.utf8 ? QString::fromUtf8(bytes, len) : fromWin1252(bytes, len);
    }

private:
    const BareStatement &s_;
};
} // namespace

struct BareConnection::Impl {
    bool utf8 = false;
    fb::IAttachment *att = nullptr;
    fb::ITransaction *tra = nullptr;
    // Entries stay until the connection closes, so references from statement() remain good across
    // transactions.
    std::map<QString, std::unique_ptr<BareStatement>> statements;
};

BareConnection::BareConnection(const QString &name, const QString &user, const QString &password,
                               const QByteArray &charset)
    : d_(new Impl)
{
    d_->utf8 = charset == "UTF8";
    Check st;
    fb::IXpbBuilder *dpb = master()->getUtilInterface()->getXpbBuilder(&st, fb::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
    if (!password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, charset.constData());
    fb::IProvider *p = master()->getDispatcher();
    d_->att = p->attachDatabase(&st, name.toLocal8Bit().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    p->release();
    // Checked only after the builder and the provider are let go, so a failed attach leaks
    // neither.
    st.now();
}

// Everything hanging on the attachment goes before it; a transaction still open is rolled back.
// Cursors must be destroyed earlier.
BareConnection::~BareConnection()
{
    Check st;
    for (auto &[sql, s] : d_->statements) {
        s->in->release();
        s->out->release();
        s->st->free(&st);
    }
    if (d_->tra)
        d_->tra->rollback(&st);
    d_->att->detach(&st);
}

// Starts a snapshot transaction: a read-only one fails at once on a lock conflict, a writing one
// waits. The previous one must have ended, since its handle is overwritten.
void BareConnection::begin(bool readOnly)
{
    Check st;
    fb::IXpbBuilder *tpb = master()->getUtilInterface()->getXpbBuilder(&st, fb::IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&st, isc_tpb_concurrency);
    tpb->insertTag(&st, readOnly ? isc_tpb_read : isc_tpb_write);
    tpb->insertTag(&st, readOnly ? isc_tpb_nowait : isc_tpb_wait);
    d_->tra = d_->att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    st.now();
}

void BareConnection::commit()
{
    Check st;
    d_->tra->commit(&st);
    st.now();
    // Cleared only on success: if now() throws, rollback() or the destructor still has the handle.
    d_->tra = nullptr;
}

// Engine errors are not reported, so a catch block can call this and rethrow the original
// exception.
void BareConnection::rollback()
{
    Check st;
    if (d_->tra)
        d_->tra->rollback(&st);
    d_->tra = nullptr;
}

// Call begin() first: preparing uses the current transaction. The buffers are sized here once and
// reused by each run.
BareStatement &BareConnection::statement(const QString &sql)
{
    auto &slot = d_->statements[sql];
    if (slot)
        return *slot;
    Check st;
    auto s = std::make_unique<BareStatement>();
    const QByteArray text = sql.toLatin1();
    s->st =
        d_->att->prepare(&st, d_->tra, 0, text.constData(), SQL_DIALECT_V6, fb::IStatement::PREPARE_PREFETCH_METADATA);
    st.now();
    s->type = s->st->getType(&st);
    s->in = s->st->getInputMetadata(&st);
    s->out = s->st->getOutputMetadata(&st);
    st.now();
    s->inFields = fieldsOf(s->in);
    s->outFields = fieldsOf(s->out);
    s->utf8 = d_->utf8;
    s->inBuf.assign(s->in->getMessageLength(&st), 0);
    s->outBuf.assign(s->out->getMessageLength(&st), 0);
    slot = std::move(s);
    return *slot;
}

namespace {
void fillInput(BareStatement &s, const QVariantList &params);
}

struct BareConnection::Cursor::Impl {
    Impl(BareStatement &s) : statement(s), current(s) {}
    BareStatement &statement;
    Row current;
    fb::IResultSet *rs = nullptr;
    Check st; // one status for every fetch, as run() has
};

BareConnection::Cursor::Cursor(std::unique_ptr<Impl> d) : d_(std::move(d)) {}

BareConnection::Cursor::~Cursor()
{
    Check st;
    d_->rs->close(&st);
    // A successful close() has already released the result set; only a failed one leaves that to
    // do.
    if (st.w.getState() & fb::IStatus::STATE_ERRORS)
        d_->rs->release();
}

bool BareConnection::Cursor::next()
{
    const bool got = d_->rs->fetchNext(&d_->st, d_->statement.outBuf.data()) == fb::IStatus::RESULT_OK;
    if (!got) // the end, or a failure
        d_->st.now();
    return got;
}

const BareRow &BareConnection::Cursor::row() const
{
    return d_->current;
}

// The cursor fetches into the statement's own buffer, so do not run or open the statement again
// while it is being read.
std::unique_ptr<BareConnection::Cursor> BareConnection::open(BareStatement &s, const QVariantList &params)
{
    fillInput(s, params);
    Check st;
    auto c = std::make_unique<Cursor::Impl>(s);
    c->rs = s.st->openCursor(&st, d_->tra, s.in, s.inBuf.data(), s.out, 0);
    st.now();
    return std::unique_ptr<Cursor>(new Cursor(std::move(c)));
}

void BareConnection::run(BareStatement &s, const QVariantList &params, const std::function<void(const BareRow &)> &row)
{
    fillInput(s, params);
    Check st;
    if (s.type == isc_info_sql_stmt_select || s.type == isc_info_sql_stmt_select_for_upd) {
        fb::IResultSet *rs = s.st->openCursor(&st, d_->tra, s.in, s.inBuf.data(), s.out, 0);
        st.now();
        Row r(s);
        while (rs->fetchNext(&st, s.outBuf.data()) == fb::IStatus::RESULT_OK)
            if (row)
                row(r);
        // The loop ends alike after the last row and on an error; this tells them apart.
        st.now();
        rs->close(&st);
        st.now();
        return;
    }
    s.st->execute(&st, d_->tra, s.in, s.inBuf.data(), nullptr, nullptr);
    st.now();
}

namespace {
// Parameters go by position, and there may be no more of them than the statement has markers.
void fillInput(BareStatement &s, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const Field &f = s.inFields[i];
        unsigned char *p = s.inBuf.data() + f.offset;
        const short null = params[i].isNull() ? -1 : 0;
        std::memcpy(s.inBuf.data() + f.nullOffset, &null, 2);
        // The old value bytes may stay, as the engine goes by the indicator.
        if (null)
            continue;
        switch (f.type) {
        case SQL_VARYING:
        case SQL_TEXT: {
            const QByteArray t = s.utf8 ? params[i].toString().toUtf8() : toWin1252(params[i].toString());
            // A length in encoded bytes: 45 bytes for a 40-byte field are cut to 40.
            const unsigned short len = static_cast<unsigned short>(qMin<qsizetype>(t.size(), f.length));
            if (f.type == SQL_VARYING) {
                std::memcpy(p, &len, 2);
                std::memcpy(p + 2, t.constData(), len);
            } else {
                // Spaces pad a CHAR and wipe what a longer text left from the previous run.
                std::memset(p, ' ', f.length);
                std::memcpy(p, t.constData(), len);
            }
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // 12.34 with scale -2 becomes 1234. Rounding matters: 0.29 * 100 comes out just under
            // 29, and a cast would give 28.
            const qint64 v = std::llround(params[i].toDouble() * std::pow(10.0, -f.scale));
            if (f.type == SQL_SHORT) {
                const short x = static_cast<short>(v);
                std::memcpy(p, &x, 2);
            } else if (f.type == SQL_LONG) {
                const int x = static_cast<int>(v);
                std::memcpy(p, &x, 4);
            } else {
                std::memcpy(p, &v, 8);
            }
            break;
        }
        case SQL_DOUBLE: {
            const double v = params[i].toDouble();
            std::memcpy(p, &v, 8);
            break;
        }
        case SQL_TYPE_DATE: {
            const ISC_DATE d = static_cast<ISC_DATE>(params[i].toDate().toJulianDay() - kJulianOfIscZero);
            std::memcpy(p, &d, 4);
            break;
        }
        default:
            throw DbError(QStringLiteral("tipo de parâmetro não tratado"));
        }
    }
}
} // namespace

} // namespace tavrin::bench
