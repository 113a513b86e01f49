// Shared by the catalogue screen tests: a fresh database, the scripted prompt, an opener
// that answers child screens, and small writers of fixture rows.
#pragma once
#include "support/ScreenTesting.h"
#include "support/TestDatabase.h"

#include "data/Database.h"
#include "ui/AppContext.h"
#include "ui/ScriptedPrompt.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QStringList>
#include <QtTest>

#include <functional>

namespace tavrin::test {

struct Fixture {
    TestDatabase t;
    ScriptedPrompt prompt;
    AnsweringOpener opener;
    AppContext ctx{t.db(), t.settings(), prompt, opener};
    Database &db() { return t.db(); }

    void product(const QString &code, const QVariantMap &values = {})
    {
        db().unit([&](Tx &tx) {
            QVariantMap v = values;
            v.insert(QStringLiteral("ID"), tx.nextId(QStringLiteral("PRODUTO")));
            v.insert(QStringLiteral("CODIGO"), code);
            tx.insert(QStringLiteral("PRODUTOS"), v);
        });
    }
    void card(const QString &code, double entrada, const QDate &date = QDate(2020, 5, 1))
    {
        db().unit([&](Tx &tx) {
            tx.insert(QStringLiteral("ESTFIC"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("EstFic"))},
                                                 {QStringLiteral("CODIGO"), code},
                                                 {QStringLiteral("DATA"), date},
                                                 {QStringLiteral("ENTRADA"), entrada}});
        });
    }
    void supplier(int code, const QString &name, const QString &cnpj = QString())
    {
        db().unit([&](Tx &tx) {
            tx.insert(QStringLiteral("FORNECEDOR"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Forne"))},
                                                     {QStringLiteral("CODIGO"), code},
                                                     {QStringLiteral("NOME"), name},
                                                     {QStringLiteral("CNPJ"), cnpj}});
        });
    }
    void client(int code, const QString &name)
    {
        db().unit([&](Tx &tx) {
            tx.insert(QStringLiteral("CLIENTES"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Cliente"))},
                                                   {QStringLiteral("CODIGO"), code},
                                                   {QStringLiteral("NOME"), name}});
        });
    }
    int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
};

inline void type(QWidget &screen, const char *field, const QString &text, bool enter = true)
{
    auto *e = child<QLineEdit>(screen, field);
    e->setFocus();
    e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Backspace);
    else
        QTest::keyClicks(e, text);
    if (enter)
        QTest::keyClick(e, Qt::Key_Return);
}

} // namespace tavrin::test
