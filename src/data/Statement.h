#pragma once
// One statement of a unit prepared once and run many times with typed values: each value
// is written straight into the engine's input message, without the statement being looked
// up by its text or a list of values built for every run. Meant for the long runs of one
// statement (the rows of an import); everything else goes through Tx.
//
//     Statement card(tx, "INSERT INTO ESTFIC (ID, CODIGO, DATA) VALUES (GEN_ID(EstFic, 1), ?, ?)");
//     for (const Row &r : rows) {
//         card.setText(0, r.codigo);
//         card.setDate(1, r.data);
//         card.run();
//     }
//
// Values are stored exactly as Tx stores the same values given as parameters, by the same
// writer of the engine's input message (a text with a character the database cannot hold
// is refused with the same message, a figure into a scaled column is rounded as a person
// reads it, a text goes into a long-text column) and stay set from one run to the next. A
// failure ends the unit as any statement's does. The statement belongs to the unit it was
// made in and is not run in another.
#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>

namespace tavrin {

class Tx;

class Statement {
public:
    // Prepares `sql`, a statement that changes data (INSERT, UPDATE, DELETE, EXECUTE
    // BLOCK ...); a SELECT or a change of the tables is refused.
    Statement(Tx &tx, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    int parameterCount() const;

    // The value of the parameter `i` (from 0) for the next runs.
    void setText(int i, const QString &value);
    void setNumber(int i, double value);
    void setInteger(int i, qint64 value);
    void setDate(int i, const QDate &value); // an invalid date is NULL
    void setNull(int i);
    // By the value's type: a text, a figure (double, float), a whole number, a date; a null
    // QVariant is NULL. Other types are refused.
    void set(int i, const QVariant &value);

    // Runs it with the values set (every parameter must have been given one).
    void run();

    struct Data;

private:
    std::unique_ptr<Data> d_;
};

} // namespace tavrin
