#pragma once
// Writers of fixture rows that every test area shares; each row is one unit of work and
// draws its ID from the table's generator unless the values give one.
#include "data/Database.h"

#include <QDate>
#include <QVariantMap>

namespace tavrin::test {

inline void insertRow(Database &db, const QString &table, const QString &generator, QVariantMap values)
{
    db.unit([&](Tx &tx) {
        QVariantMap v = values;
        if (!v.contains(QStringLiteral("ID")))
            v.insert(QStringLiteral("ID"), tx.nextId(generator));
        tx.insert(table, v);
    });
}

inline void insertProduct(Database &db, const QString &code, QVariantMap values = {})
{
    values.insert(QStringLiteral("CODIGO"), code);
    insertRow(db, QStringLiteral("PRODUTOS"), QStringLiteral("PRODUTO"), values);
}

// One card row of `code`; the other columns as given (null where absent).
inline void insertCard(Database &db, const QString &code, const QDate &date, QVariantMap values = {})
{
    values.insert(QStringLiteral("CODIGO"), code);
    values.insert(QStringLiteral("DATA"), date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate)));
    insertRow(db, QStringLiteral("ESTFIC"), QStringLiteral("EstFic"), values);
}

inline void insertSupplier(Database &db, int code, const QString &name, QVariantMap values = {})
{
    values.insert(QStringLiteral("CODIGO"), code);
    values.insert(QStringLiteral("NOME"), name);
    insertRow(db, QStringLiteral("FORNECEDOR"), QStringLiteral("Forne"), values);
}

inline void insertClient(Database &db, int code, const QString &name, QVariantMap values = {})
{
    values.insert(QStringLiteral("CODIGO"), code);
    values.insert(QStringLiteral("NOME"), name);
    insertRow(db, QStringLiteral("CLIENTES"), QStringLiteral("Cliente"), values);
}

inline void setCompany(Database &db, const QString &name, const QString &address, const QString &city,
                       const QString &state, const QString &cnpj)
{
    db.exec(QStringLiteral("UPDATE EMPRESA SET EMPRESA = ?, ENDERECO = ?, CIDADE = ?, ESTADO = ?, CNPJ = ?"),
            {name, address, city, state, cnpj});
}

} // namespace tavrin::test
