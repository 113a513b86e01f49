#pragma once
#include "data/Errors.h"
#include "data/Row.h"
#include "data/RowTable.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace tavrin {

class Database;
struct Connection;

// The statements of one unit of work. Typed values go only as parameters; the statements
// stay prepared on the connection from one unit to the next.
class Tx {
public:
    explicit Tx(Database &db) : db_(db) {}
    Database &database() { return db_; }

    // Runs a statement; returns the number of rows it touched.
    int exec(const QString &sql, const QVariantList &params = {});
    // Runs a SELECT (or ... RETURNING) and returns all of its rows.
    std::vector<Record> select(const QString &sql, const QVariantList &params = {});
    // The same rows as values, the column names given even when there is no row.
    RowTable table(const QString &sql, const QVariantList &params = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Streams the rows of a SELECT to `row`; return false from it to stop.
    void forEach(const QString &sql, const QVariantList &params, const std::function<bool(const RowView &)> &row);

    // INSERT of the given columns; text longer than its column is cut to the width.
    void insert(const QString &table, const QVariantMap &values);
    // INSERT ... RETURNING `returning`.
    QVariant insertReturning(const QString &table, const QVariantMap &values, const QString &returning);
    // INSERT whose column ID is the generator's next value, drawn in the same statement;
    // returns that ID.
    int insertWithNewId(const QString &table, const QString &generator, const QVariantMap &values);
    // UPDATE of the given columns of the rows where keyColumn = keyValue.
    int update(const QString &table, const QVariantMap &values, const QString &keyColumn, const QVariant &keyValue);

    // The next value of a generator, drawn exactly as the system always has.
    int nextId(const QString &generator);

private:
    QVariant insertRow(const QString &table, const QString &generator, const QVariantMap &values,
                       const QString &returning);
    Database &db_;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens `databaseName`: a file path (embedded engine) or server[/port]:path.
    void open(const QString &databaseName, const QString &user, const QString &password);
    void close();
    bool isOpen() const;
    // True while a unit of work is running on this connection.
    bool inUnit() const { return depth_ > 0; }
    const QString &databaseName() const { return databaseName_; }
    // True when the database is reached through a server (server[/port]:path).
    bool throughServer() const;

    // Runs `work(Tx&)` as one transaction: committed when it returns, rolled back when it
    // throws. One policy serves every unit:
    //  - an update conflict with another station reruns the whole unit, after a short random
    //    pause, up to `maxAttempts` times;
    //  - a lock held by another station is waited for at most `lockWaitSeconds` (one second
    //    more when the holder is another database user's, whom a station that is not SYSDBA
    //    cannot see); then nothing is stored and a RecordInUseError says so;
    //  - a lost connection is opened again once and the unit rerun; when that fails, a
    //    ServerUnreachableError says so. A connection lost while a writing unit commits is
    //    opened again and the unit's token looked up first: found, the unit is done; not
    //    found, it is rerun; with no server to ask, an UnconfirmedCommitError says so.
    // A unit inside a unit joins the outer transaction.
    // A writing unit is a snapshot that waits for locks (at most `lockWaitSeconds`); through a
    // server, when its commit reply is lost, the token it wrote tells whether it was stored
    // before it is run again.
    template <typename F> auto unit(F &&work) -> std::invoke_result_t<F, Tx &>
    {
        return run(false, std::forward<F>(work));
    }
    // A unit that only reads (reports, searches, lookups): a read-only snapshot, one
    // consistent picture that takes no lock.
    template <typename F> auto readUnit(F &&work) -> std::invoke_result_t<F, Tx &>
    {
        return run(true, std::forward<F>(work));
    }
    // From another thread (a progress window's button): stops the unit running on this
    // connection. The statement in the engine is stopped, and every later statement of the
    // unit refuses to start; the unit ends with a CancelledError ("Operação cancelada.") and
    // stores nothing. Does nothing while no unit runs.
    void cancel();

    // Inside a unit: `undo` runs if the outermost transaction is rolled back (before a rerun,
    // too), so that what was changed in memory follows what the database holds. Forgotten
    // at commit. Outside a unit it is never run.
    void onRollback(std::function<void()> undo);
    // Counts the outermost transactions begun on this connection, reruns included: the same
    // value means the same transaction.
    quint64 transactionSerial() const { return serial_; }

    // Each of these is a unit of its own.
    int nextId(const QString &generator);
    std::vector<Record> select(const QString &sql, const QVariantList &params = {});
    RowTable table(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    int exec(const QString &sql, const QVariantList &params = {});

    // Width in characters of a text column, 0 when the column is not text or unknown.
    int columnWidth(const QString &table, const QString &column) const;
    bool hasColumn(const QString &table, const QString &column) const;
    QStringList columns(const QString &table) const; // in their stored order
    // The value as it will be stored: text cut to the column's width.
    QVariant fitted(const QString &table, const QString &column, const QVariant &value) const;

    // Generous: under a burst of postings of one product a station may lose the row many times
    // before its turn comes; each attempt is short and the pauses grow.
    int maxAttempts = 400;
    int lockWaitSeconds = 10;
    // Statements kept prepared on one connection.
    int statementCacheSize = 200;
    // Seam for tests: called inside every unit before it commits (after its token).
    std::function<void()> beforeCommit;

private:
    friend class Tx;
    friend class Engine;
    friend class Statement;
    template <typename F> auto run(bool readOnly, F &&work) -> std::invoke_result_t<F, Tx &>;
    void begin(bool readOnly);
    // A unit that changed data writes its token last, so that the commit is what follows it.
    void writeToken();
    void commit();
    // The connection broke while committing: returns when the unit's token shows that it was
    // stored; throws `lost` when it was not, or an UnconfirmedCommitError when it cannot tell.
    void confirmLostCommit(const DbError &lost);
    bool tokenStored(const QString &token);
    void rollback();
    // Ends a failed unit: rolls back and runs the undo steps.
    void abandon();
    // Called while a unit's DbError is handled: returns to rerun the unit, or throws.
    void afterFailure(const DbError &error, int attempt, bool &reconnected);
    void reconnect();
    void connectAs(const QString &databaseName);
    void loadMetadata();
    void pruneTokens();
    void throwIfCancelled() const;
    // A short random pause, so that stations that collided do not collide again at once.
    static void pauseAfterConflict(int attempt);

    // cancel() comes from another thread: it reads the connection under this guard, and the
    // flags below are all it writes.
    mutable std::mutex cancelGuard_;
    std::atomic<bool> running_ = false;
    std::atomic<bool> cancelled_ = false;
    std::unique_ptr<Connection> connection_;
    QString databaseName_;
    QString user_;
    QString password_;
    int depth_ = 0;
    quint64 serial_ = 0;
    qint64 lastHolder_ = 0;
    bool checked_ = false;      // this unit has rerun once without waiting, to see who holds its row
    bool shortened_ = false;    // this unit has rerun once with a short wait for a holder it cannot see
    int checkWait_ = -1;        // the next attempt's lock wait in seconds when shorter (0: none); -1: the usual
    bool checking_ = false;     // the running attempt waits less than lockWaitSeconds
    bool tokens_ = false;       // the database keeps the tokens of its units
    QString token_;             // the running unit's, once written
    quint64 changeCommits_ = 0; // units committed with changes since the database was opened
    bool reattached_ = false;   // a lost commit's look-up has connected again already
    std::vector<std::function<void()>> undo_;
    QHash<QString, QHash<QString, int>> widths_;
    QHash<QString, QStringList> columns_;
};

template <typename F> auto Database::run(bool readOnly, F &&work) -> std::invoke_result_t<F, Tx &>
{
    using R = std::invoke_result_t<F, Tx &>;
    if (depth_ > 0) {
        Tx tx(*this);
        return work(tx);
    }
    bool reconnected = false;
    struct Running {
        std::atomic<bool> &flag;
        explicit Running(std::atomic<bool> &f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(running_);
    for (int attempt = 1;; ++attempt) {
        try {
            begin(readOnly);
            ++depth_;
            Tx tx(*this);
            if constexpr (std::is_void_v<R>) {
                work(tx);
                writeToken();
                if (beforeCommit)
                    beforeCommit();
                depth_ = 0;
                commit();
                return;
            } else {
                R result = work(tx);
                writeToken();
                if (beforeCommit)
                    beforeCommit();
                depth_ = 0;
                commit();
                return result;
            }
        } catch (const DbError &e) {
            abandon();
            afterFailure(e, attempt, reconnected);
        } catch (...) {
            abandon();
            throw;
        }
    }
}

} // namespace tavrin
