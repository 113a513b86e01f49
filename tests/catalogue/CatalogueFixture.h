// Shared by the catalogue screen tests: a fresh database, the scripted prompt, an opener
// that answers child screens, and small writers of fixture rows.
#pragma once
#include "support/FixtureRows.h"
#include "support/ScreenTesting.h"

#include "data/Database.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QStringList>
#include <QtTest>

#include <functional>

namespace tavrin::test {

// Each helper forwards to the shared row writers or to scalar(), using the fixture's own database,
// so a test can set up rows and count the result without naming the connection.
struct Fixture : ScreenFixture<> {
    void product(const QString &code, const QVariantMap &values = {}) { insertProduct(db(), code, values); }
    void card(const QString &code, double entrada, const QDate &date = QDate(2020, 5, 1))
    {
        insertCard(db(), code, date, {{QStringLiteral("ENTRADA"), entrada}});
    }
    void supplier(int code, const QString &name, const QString &cnpj = QString())
    {
        insertSupplier(db(), code, name, {{QStringLiteral("CNPJ"), cnpj}});
    }
    void client(int code, const QString &name) { insertClient(db(), code, name); }
    int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
};

// Types as a user would, so the field's key handling runs. Selecting everything first makes the
// new text replace the old. An empty text sends no keys, so Backspace deletes the selection
// instead. Pass `enter` false to stay before the Return.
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
