#pragma once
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

// A database failure, carrying the driver's message and Firebird's SQLCODE (0 when unknown).
class DbError : public Error {
public:
    DbError(QString text, int sqlcode = 0) : Error(std::move(text)), sqlcode_(sqlcode) {}
    virtual ~DbError() = default;
    int sqlcode() const noexcept { return sqlcode_; }
    // Update conflict or deadlock with another transaction: the unit of work may be retried.
    bool isConflict() const noexcept
    {
        return sqlcode_ == -913 || (sqlcode_ == -901 && (text().contains(QLatin1String("lock conflict")) ||
                                                         text().contains(QLatin1String("deadlock"))));
    }
    // The connection to the server broke (the server restarted, the network went away).
    bool isConnectionLost() const noexcept
    {
        static const char *const signs[] = {"Error reading data from the connection",
                                            "Error writing data to the connection",
                                            "connection shutdown",
                                            "Connection lost",
                                            "connection lost",
                                            "network error",
                                            "Unable to complete network request"};
        if (sqlcode_ != -902 && sqlcode_ != 0)
            return false;
        for (const char *sign : signs)
            if (text().contains(QLatin1String(sign)))
                return true;
        return false;
    }

private:
    int sqlcode_;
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

// A text that does not convert to a date or a number where one is required.
class ConversionError : public Error {
public:
    using Error::Error;
};

} // namespace tavrin
