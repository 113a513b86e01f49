#pragma once
#include <QList>
#include <QString>

#include <exception>
#include <string>

namespace tavrin {

// Base of the errors the general error handler shows: its text is what the operator reads.
class Error : public std::exception {
public:
    explicit Error(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}
    const QString &text() const noexcept { return text_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    std::string utf8_;
};

// A database failure: the text the operator reads, Firebird's SQLCODE (0 when unknown) and
// the engine's status codes (isc_...), which tell the kinds of failure apart.
class DbError : public Error {
public:
    DbError(QString text, int sqlcode = 0, QList<long> codes = {}, qint64 concurrentTransaction = 0)
        : Error(std::move(text)), sqlcode_(sqlcode), codes_(std::move(codes)),
          concurrentTransaction_(concurrentTransaction)
    {
    }
    virtual ~DbError() = default;
    int sqlcode() const noexcept { return sqlcode_; }
    const QList<long> &codes() const noexcept { return codes_; }
    bool has(long code) const noexcept { return codes_.contains(code); }
    // The transaction that held the row of a conflict, as the engine named it (0: none).
    qint64 concurrentTransaction() const noexcept { return concurrentTransaction_; }
    // Update conflict or deadlock with another transaction: the unit of work may be retried.
    // A lock wait that ran out is not one.
    bool isConflict() const noexcept
    {
        if (has(kLockTimeout))
            return false;
        return has(kUpdateConflict) || has(kDeadlock) || has(kLockConflict) || (codes_.isEmpty() && sqlcode_ == -913);
    }
    // The transaction waited its whole lock wait for a row another one holds.
    bool isLockTimeout() const noexcept { return has(kLockTimeout); }
    // The connection to the server broke (the server restarted, the network went away).
    bool isConnectionLost() const noexcept
    {
        for (const long c : {kNetworkError, kNetReadError, kNetWriteError, kConnectionLost, kShutdown,
                             kAttachmentShutdown, kLostDbConnection})
            if (has(c))
                return true;
        return false;
    }

    // The engine's codes this layer acts on (iberror.h).
    static constexpr long kDeadlock = 335544336L;
    static constexpr long kLockConflict = 335544345L;
    static constexpr long kUpdateConflict = 335544451L;
    static constexpr long kLockTimeout = 335544510L;
    static constexpr long kShutdown = 335544528L;
    static constexpr long kConnectionLost = 335544648L;
    static constexpr long kNetworkError = 335544721L;
    static constexpr long kNetReadError = 335544726L;
    static constexpr long kNetWriteError = 335544727L;
    static constexpr long kLostDbConnection = 335544741L;
    static constexpr long kCancelled = 335544794L;
    static constexpr long kAttachmentShutdown = 335544856L;

private:
    int sqlcode_;
    QList<long> codes_;
    qint64 concurrentTransaction_;
};

// Another station held the record for longer than a unit waits; nothing was stored.
class RecordInUseError : public DbError {
public:
    using DbError::DbError;
};

// The server could not be reached again after the connection broke; nothing was stored.
class ServerUnreachableError : public DbError {
public:
    using DbError::DbError;
};

// The connection broke while a unit was being committed and could not be made again to
// look the unit up: it may or may not have been stored.
class UnconfirmedCommitError : public DbError {
public:
    using DbError::DbError;
};

// The operator cancelled the running work; nothing of it was stored.
class CancelledError : public DbError {
public:
    using DbError::DbError;
    CancelledError() : DbError(QStringLiteral("Operação cancelada."), 0, {kCancelled}) {}
};

// A text that does not convert to a date or a number where one is required.
class ConversionError : public Error {
public:
    using Error::Error;
};

} // namespace tavrin
