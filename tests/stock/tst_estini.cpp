/*
 * Drives the initial-stock dialog through simulated keys and clicks against a test database, then
 * checks what reached PRODUTOS.ESTGERAL and the ESTFIC card. Fixture supplies two products and
 * opens the dialog through the screen registry; the free helpers find its fields by object name
 * and type into them. The selected product code and the proposed date live behind
 * CodigoSelecionado() and initialStockDefaultDate(), which belong to no fixture, so a test that
 * depends on either sets it before the dialog is made.
 */
#include "support/ScreenFixture.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "shell/OperatorSession.h"
#include "stock/Posting.h"
#include "stock/screens/TFormEstIni.h"
#include "ui/ScreenRegistry.h"

#include "data/Row.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace tavrin;
using tavrin::test::ScreenFixture;
using tavrin::test::TestData;

namespace {

struct Fixture : ScreenFixture<TestData, ScriptedPrompt, ScreenOpener> {

    Fixture()
    {
        // One transaction per product, with the ID drawn inside it. ESTGERAL is left out, so it
        // reads null until the dialog seeds it; the tests tell "not seeded" from "seeded" by that
        // null.
        for (const QString &code : {QStringLiteral("000015"), QStringLiteral("000016")})
            t.db().unit([&](Tx &tx) {
                tx.insert(QStringLiteral("PRODUTOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Produto"))},
                                                       {QStringLiteral("CODIGO"), code},
                                                       {QStringLiteral("NOME"), QStringLiteral("PARAFUSO")}});
            });
    }

    // The dialog as the product registry opens it, for the product `code`.
    std::unique_ptr<TFormEstIni> open(const QString &code)
    {
        // createScreen() receives just the screen name and the context, so the product code has to
        // be in the shared selection before the call.
        CodigoSelecionado() = code;
        std::unique_ptr<QWidget> w(createScreen(QStringLiteral("TFormEstIni"), ctx));
        auto *dialog = qobject_cast<TFormEstIni *>(w.get());
        if (!dialog)
            return nullptr;
        // Ownership moves only once the cast has succeeded; on the early return above, w still
        // holds the widget and deletes it.
        w.release();
        dialog->show();
        dialog->activateWindow();
        // The focus checks need an active window. A timeout here merely warns, so the cause shows
        // in the log ahead of a later focus failure.
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the dialog did not become active");
        return std::unique_ptr<TFormEstIni>(dialog);
    }

    QVariant estgeral(const QString &code)
    {
        return t.db().scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = ?"), {code});
    }
    // The tests read these columns by position: 0 is DATA, 1 is HISTORICO, 2 is ENTRADA. Keep the
    // order when adding one.
    std::vector<Record> card(const QString &code)
    {
        return t.db().select(QStringLiteral("SELECT DATA, HISTORICO, ENTRADA FROM ESTFIC WHERE CODIGO = ? ORDER BY ID"),
                             {code});
    }
};

QLineEdit *dateField(QWidget *w)
{
    return w->findChild<QLineEdit *>(QStringLiteral("MaskEdit1"));
}
QLineEdit *quantityField(QWidget *w)
{
    return w->findChild<QLineEdit *>(QStringLiteral("Edit1"));
}
QPushButton *confirmButton(QWidget *w)
{
    return w->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
}

// Replaces the text by key events rather than setText(), so the field's own input handling runs.
// Typing starts from position 0 so that the digits fill the date field from its first place:
// "020109" ends up as 02/01/09.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, text);
}

} // namespace

class TestEstIni : public QObject {
    Q_OBJECT

private slots:
    void confirmSeedsAndCarriesTheDate();
    void closeButtonSeedsWithTheDefaultDate();
    void nonNumericQuantitySeedsNothing();
    void invalidDateKeepsTheDialogOpen();
    void seedsTheProductAndDateItIsGiven();
};

// The full keyboard path: Enter moves from date to quantity to button, and a further Enter on the
// button confirms.
void TestEstIni::confirmSeedsAndCarriesTheDate()
{
    Fixture f;
    initialStockDefaultDate() = QDate::currentDate();
    auto dialog = f.open(QStringLiteral("000015"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Estoque Inicial"));
    QCOMPARE(dateField(dialog.get())->text(), formatDate(QDate::currentDate()));
    QCOMPARE(quantityField(dialog.get())->text(), QStringLiteral("0"));

    retype(dateField(dialog.get()), QStringLiteral("020109"));
    QTest::keyClick(dateField(dialog.get()), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), quantityField(dialog.get()));
    retype(quantityField(dialog.get()), QStringLiteral("15"));
    QTest::keyClick(quantityField(dialog.get()), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), confirmButton(dialog.get()));
    QVERIFY(dialog->isVisible()); // reaching the button does not press it
    QTest::keyClick(confirmButton(dialog.get()), Qt::Key_Return);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(f.prompt.messages.isEmpty());
    QCOMPARE(f.estgeral(QStringLiteral("000015")).toDouble(), 15.0);
    const auto rows = f.card(QStringLiteral("000015"));
    QCOMPARE(rows.size(), size_t(1));
    // The digits are read as day, month, year, with 09 taken as 2009.
    QCOMPARE(rows[0].value(0).toDate(), QDate(2009, 1, 2));
    QCOMPARE(rows[0].value(1).toString(), QStringLiteral("Estoque Inicial"));
    QCOMPARE(rows[0].value(2).toDouble(), 15.0);

    // The next product proposes the date confirmed for the last one.
    auto next = f.open(QStringLiteral("000016"));
    QCOMPARE(dateField(next.get())->text(), QStringLiteral("02/01/09"));
}

// Closing the window also seeds the stock, but with the proposed date: the typed 05/06/07 is
// dropped and 04/03/2010 is stored.
void TestEstIni::closeButtonSeedsWithTheDefaultDate()
{
    Fixture f;
    initialStockDefaultDate() = QDate(2010, 3, 4);
    auto dialog = f.open(QStringLiteral("000015"));
    retype(dateField(dialog.get()), QStringLiteral("050607")); // only "&Confirme" takes the typed date
    retype(quantityField(dialog.get()), QStringLiteral("1.5"));
    // The decimal point comes out as a comma while typing; the amount stored below is still 1.5.
    QCOMPARE(quantityField(dialog.get())->text(), QStringLiteral("1,5"));
    dialog->close();

    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.estgeral(QStringLiteral("000015")).toDouble(), 1.5);
    const auto rows = f.card(QStringLiteral("000015"));
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(0).toDate(), QDate(2010, 3, 4));
    QCOMPARE(initialStockDefaultDate(), QDate(2010, 3, 4));
}

// A quantity that is no number closes the dialog after one message, unlike a bad date, which keeps
// it open.
void TestEstIni::nonNumericQuantitySeedsNothing()
{
    Fixture f;
    auto dialog = f.open(QStringLiteral("000015"));
    retype(quantityField(dialog.get()), QStringLiteral("DOZE"));
    QTest::mouseClick(confirmButton(dialog.get()), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.prompt.messages, QStringList{QStringLiteral("    valor tem quer ser numerico      ")});
    QVERIFY(f.estgeral(QStringLiteral("000015")).isNull()); // so the registry asks again
    QVERIFY(f.card(QStringLiteral("000015")).empty());
}

void TestEstIni::invalidDateKeepsTheDialogOpen()
{
    Fixture f;
    initialStockDefaultDate() = QDate(2010, 3, 4);
    auto dialog = f.open(QStringLiteral("000015"));
    retype(dateField(dialog.get()), QStringLiteral("310209"));
    retype(quantityField(dialog.get()), QStringLiteral("3"));
    QTest::mouseClick(confirmButton(dialog.get()), Qt::LeftButton);

    QVERIFY(dialog->isVisible());
    // The message quotes the date as the field shows it, with separators, not the six digits
    // typed.
    QCOMPARE(f.prompt.messages, QStringList{invalidDateMessage(QStringLiteral("31/02/09"))});
    QVERIFY(f.card(QStringLiteral("000015")).empty());
    // A refused date must not become the proposal for the next product.
    QCOMPARE(initialStockDefaultDate(), QDate(2010, 3, 4));
}

// Made directly, the dialog works on its arguments alone: the registry's selection and the
// proposed date of the registered screen are neither read nor changed.
void TestEstIni::seedsTheProductAndDateItIsGiven()
{
    Fixture f;
    CodigoSelecionado() = QStringLiteral("000015");
    initialStockDefaultDate() = QDate(2010, 3, 4);
    // Declared after f, so it is destroyed first, while the context it was given still exists.
    TFormEstIni dialog(f.ctx, QStringLiteral("000016"), QDate(2011, 5, 6));
    QCOMPARE(dateField(&dialog)->text(), QStringLiteral("06/05/11"));
    retype(quantityField(&dialog), QStringLiteral("7"));
    QTest::mouseClick(confirmButton(&dialog), Qt::LeftButton);

    // 000015 is the selected product, so a value here would mean the dialog had followed the
    // selection instead of its argument.
    QVERIFY(f.estgeral(QStringLiteral("000015")).isNull());
    QCOMPARE(f.estgeral(QStringLiteral("000016")).toDouble(), 7.0);
    QCOMPARE(f.card(QStringLiteral("000016")).front().value(0).toDate(), QDate(2011, 5, 6));
    QCOMPARE(initialStockDefaultDate(), QDate(2010, 3, 4));
}

QTEST_MAIN(TestEstIni)
#include "tst_estini.moc"
