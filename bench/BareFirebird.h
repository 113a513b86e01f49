#pragma once
// The engine's object API used straight, without the data layer: the baseline the data
// layer is measured against. Statements are prepared once and their input messages filled
// in the types the engine declared for them.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace tavrin::bench {

class BareStatement;

// What the callback of BareConnection::read sees of the current row.
class BareRow {
public:
    virtual ~BareRow() = default;
    virtual bool isNull(int column) const = 0;
    virtual double number(int column) const = 0;
    virtual QDate date(int column) const = 0;
    virtual QString text(int column) const = 0;
};

class BareConnection {
public:
    // `charset`: the connection's character set; texts are read back in it.
    BareConnection(const QString &name, const QString &user, const QString &password,
                   const QByteArray &charset = "WIN1252");
    ~BareConnection();
    void begin(bool readOnly = false);
    void commit();
    void rollback();
    // The statement kept prepared on the connection (one per text).
    BareStatement &statement(const QString &sql);
    // Runs it; each row of a SELECT goes to `row`.
    void run(BareStatement &st, const QVariantList &params, const std::function<void(const BareRow &)> &row = {});

    // A SELECT read row by row, at the caller's pace.
    class Cursor {
    public:
        ~Cursor();
        // Fetches the next row; false after the last one.
        bool next();
        const BareRow &row() const;

    private:
        friend class BareConnection;
        struct Impl;
        explicit Cursor(std::unique_ptr<Impl> d);
        std::unique_ptr<Impl> d_;
    };
    std::unique_ptr<Cursor> open(BareStatement &st, const QVariantList &params);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace tavrin::bench
