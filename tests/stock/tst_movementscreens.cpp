// The movement and correction screens driven from the keyboard, as an operator does: each
// step types into the field that has the focus and presses Enter.
#include "FixtureRows.h"
#include "ScreenTesting.h"

#include "data/Passwords.h"
#include "shell/OperatorSession.h"
#include "stock/Correction.h"
#include "stock/Posting.h"
#include "stock/screens/TFormAltLan.h"
#include "stock/screens/TFormAltLan2.h"
#include "stock/screens/TFormMovEst2.h"
#include "ui/Fields.h"

#include "data/Row.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Shows each message in a window of its own, as the program does: while it is up the screen
// is not the active window, and the focus comes back with the window after it closes.
struct WindowedPrompt : ScriptedPrompt {
    // Off by default, so messages are merely recorded. A test turns it on when the return of the
    // focus after a message is what it examines.
    bool windows = false;
    void message(const QString &text, const QString &title) override
    {
        // The base class goes first, so the script has its record of the message even when no
        // window is shown.
        ScriptedPrompt::message(text, title);
        if (!windows)
            return;
        // Read before the box takes the activation. The timer below is bound to this widget, so
        // nothing is called if the screen is destroyed before it fires.
        QWidget *was = QApplication::activeWindow();
        {
            // Lives in a block of its own, so the box is gone before the screen is activated
            // again.
            QDialog box;
            box.show();
            QApplication::setActiveWindow(&box);
            QVERIFY(QTest::qWaitForWindowActive(&box));
        }
        // The window manager gives the screen back its activation a moment later.
        if (was)
            QTimer::singleShot(0, was, [was] { QApplication::setActiveWindow(was); });
    }
};

// Product 000045 has one card entry of 2 against a minimum of 3, so a further exit is bound to
// bring the warning. ESTGERAL is not set; the stock of 2,0 that the screen shows therefore comes
// from the card.
struct Fixture : ScreenFixture<TestData, WindowedPrompt> {

    Fixture()
    {
        // The session is reached through a global accessor and not through the fixture, so the
        // name is set here, before a test builds its screen.
        OperatorSession::current().operatorName = QStringLiteral("ANA");
        insertProduct(db(), QStringLiteral("000045"),
                      {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO")},
                       {QStringLiteral("CUSTO"), 4.0},
                       {QStringLiteral("FORNECEDOR"), 7},
                       {QStringLiteral("LOCACAO"), QStringLiteral("A-12")},
                       {QStringLiteral("MINIMO"), 3.0}});
        insertCard(db(), QStringLiteral("000045"), QDate(2009, 1, 2), {{QStringLiteral("ENTRADA"), 2.0}});
        insertSupplier(db(), 7, QStringLiteral("FORNECEDOR SETE"));
        insertClient(db(), 12, QStringLiteral("CLIENTE DOZE"));
        insertRow(db(), QStringLiteral("GENERO"), QStringLiteral("Genero"),
                  {{QStringLiteral("CODIGO"), 3}, {QStringLiteral("GENERO"), QStringLiteral("OFICINA")}});
    }
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
};

// An empty name when nothing has the focus lets a comparison fail with a readable message instead
// of a crash on a null widget.
QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Types into the focused field (replacing its text) and presses Enter.
void typeHere(const QString &text)
{
    QWidget *w = QApplication::focusWidget();
    // On failure this returns from the helper, not from the test that called it; the test is
    // marked failed but runs on.
    QVERIFY(w);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->selectAll();
        if (!text.isEmpty())
            QTest::keyClicks(e, text);
    }
    QTest::keyClick(w, Qt::Key_Return);
}

// Widgets get the keyboard focus only in the active window, so the tests wait for the activation
// before reading or using the focus.
void showActive(QWidget &screen)
{
    screen.show();
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
}

QString labelText(QWidget &screen, const char *name)
{
    return child<QLabel>(screen, name)->text();
}

// Corrects the exit of 5 to 3 from the keyboard, then changes the row without confirming
// and enters the list, which drops the change.
void correctSecondRow(TFormAltLan2 &rows)
{
    showActive(rows);
    QCOMPARE(rows.rowCount(), 2);
    // Rows count from 0, so this is the exit.
    rows.moveTo(1);
    // Space presses the button and opens the row's boxes for editing, starting at the date.
    QTest::keyClick(child<QPushButton>(rows, "BtnAlterar"), Qt::Key_Space);
    QCOMPARE(focusName(), QStringLiteral("EditData"));
    // Five steps follow, one per box: date, history, entrada, saida and cost centre. The empty
    // ones keep what is there, so just the history and the saida change.
    typeHere(QString());
    typeHere(QStringLiteral("venda corrigida"));
    typeHere(QString());
    typeHere(QStringLiteral("3"));
    typeHere(QString());
    QCOMPARE(focusName(), QStringLiteral("BtnConfirma"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // A locked box shows that confirming has ended the editing.
    QVERIFY(!child<QLineEdit>(rows, "EditSaida")->isEnabled());
    // Changed but not confirmed, then the list is entered: the change is dropped.
    QTest::keyClick(child<QPushButton>(rows, "BtnAlterar"), Qt::Key_Space);
    typeHere(QStringLiteral("31/02/09"));
    // The focus moves with the reason a click would give, which stands in for clicking the list.
    child<QWidget>(rows, "GridLancamentos")->setFocus(Qt::MouseFocusReason);
    // The box is back on the stored date, and the impossible one typed before caused no message.
    QCOMPARE(child<QLineEdit>(rows, "EditData")->text(), QStringLiteral("03/01/09"));
}

} // namespace

class TestMovementScreens : public QObject {
    Q_OBJECT

private slots:
    // Installed on the application once, ahead of the tests, because the steps press focused
    // buttons with Enter.
    void initTestCase() { installEnterClicksButtons(qApp); }

    // Walks an entry through all its boxes, checking after each Enter where the focus lands, then
    // the stored row, then how the screen is left for the next product.
    void entryFromTheKeyboard()
    {
        Fixture f;
        TFormMovEst2 screen(f.ctx);
        showActive(screen);
        QCOMPARE(focusName(), QStringLiteral("EditCodigo"));
        typeHere(QStringLiteral("45"));
        QCOMPARE(child<QLineEdit>(screen, "EditCodigo")->text(), QStringLiteral("000045"));
        QCOMPARE(labelText(screen, "LabelNome"), QStringLiteral("PARAFUSO"));
        // Stock is shown with one decimal and cost with four, both with a comma.
        QCOMPARE(labelText(screen, "LabelEstoque"), QStringLiteral("2,0"));
        QCOMPARE(labelText(screen, "LabelLocacao"), QStringLiteral("A-12"));
        QCOMPARE(child<QLineEdit>(screen, "EditCusto")->text(), QStringLiteral("4,0000"));
        QCOMPARE(focusName(), QStringLiteral("MaskData"));
        typeHere(QStringLiteral("150109"));
        typeHere(QStringLiteral("compra"));
        QCOMPARE(focusName(), QStringLiteral("MaskTipo"));
        typeHere(QStringLiteral("1"));
        QCOMPARE(labelText(screen, "LabelTipo"), QStringLiteral("Entrada"));
        QCOMPARE(focusName(), QStringLiteral("EditQuantidade"));
        typeHere(QStringLiteral("10"));
        QCOMPARE(focusName(), QStringLiteral("EditCusto"));
        // Typed with a point; 5.5 reaches VALOR below, so the point is taken as the decimal sign.
        typeHere(QStringLiteral("5.5"));
        QCOMPARE(focusName(), QStringLiteral("EditFornecedor"));
        QCOMPARE(child<QLineEdit>(screen, "EditFornecedor")->text(), QStringLiteral("7"));
        // The cost centre belongs to exits, so its list stays hidden here.
        QVERIFY(!child<QComboBox>(screen, "ComboCCusto")->isVisible());
        typeHere(QString()); // keeps the product's supplier
        QCOMPARE(focusName(), QStringLiteral("BtnConfirme"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        // 2 + 10 = 12 is above the minimum of 3, so the posting must pass without a message.
        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(f.prompt.messages, QStringList());
        const auto rows = f.db().select(QStringLiteral("SELECT DATA, HISTORICO, ENTRADA, PEDIDO, VALOR FROM ESTFIC "
                                                       "WHERE CODIGO = '000045' ORDER BY ID"));
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[1].value(0).toDate(), QDate(2009, 1, 15));
        // Typed in small letters, stored in capitals.
        QCOMPARE(rows[1].value(1).toString(), QStringLiteral("COMPRA"));
        QCOMPARE(rows[1].value(2).toDouble(), 10.0);
        QCOMPARE(rows[1].value(3).toInt(), 7);
        QCOMPARE(rows[1].value(4).toDouble(), 5.5);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM FORNEPROD WHERE FORNE = 7")), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM LOGS WHERE HISTORICO = "
                                        "'Movimentou Produdo Entrada Qt 10 PARAFUS'")), // cut to 40
                 1);
        // After the posting: back in the code field, which shows the next product afresh.
        QCOMPARE(focusName(), QStringLiteral("EditCodigo"));
        // Right after posting the code is empty while date and history still show the last
        // movement. The history is cleared once the next code is entered, as checked below; the
        // date stays, ready for a run of postings on one day.
        QCOMPARE(child<QLineEdit>(screen, "EditCodigo")->text(), QString());
        QCOMPARE(child<QLineEdit>(screen, "MaskData")->text(), QStringLiteral("15/01/09"));
        QCOMPARE(child<QLineEdit>(screen, "EditHistorico")->text(), QStringLiteral("COMPRA"));
        QVERIFY(!child<QLineEdit>(screen, "EditFornecedor")->isVisible());
        typeHere(QStringLiteral("45"));
        QCOMPARE(labelText(screen, "LabelEstoque"), QStringLiteral("12,0")); // the new stock, read afresh
        QCOMPARE(child<QLineEdit>(screen, "EditHistorico")->text(), QString());
        QCOMPARE(child<QLineEdit>(screen, "MaskData")->text(), QStringLiteral("15/01/09"));
    }

    void exitToCostCentreAndClient()
    {
        Fixture f;
        TFormMovEst2 screen(f.ctx);
        showActive(screen);
        typeHere(QStringLiteral("45"));
        typeHere(QString());
        typeHere(QStringLiteral("consumo"));
        typeHere(QStringLiteral("0"));
        QCOMPARE(labelText(screen, "LabelTipo"), QStringLiteral("Saida"));
        // The cost of an exit cannot be typed: the box stays at the product's 4, which is the
        // VALOR found in the stored row.
        QVERIFY(!child<QLineEdit>(screen, "EditCusto")->isEnabled());
        typeHere(QStringLiteral("10"));
        QCOMPARE(focusName(), QStringLiteral("ComboCCusto"));
        // The list is wide while it has the focus and shrinks to 31 once Enter has taken a line.
        // The code of that line is then put into the box beside it.
        QCOMPARE(child<QComboBox>(screen, "ComboCCusto")->width(), 240);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(child<QComboBox>(screen, "ComboCCusto")->width(), 31);
        QCOMPARE(focusName(), QStringLiteral("EditCCusto"));
        QCOMPARE(child<QLineEdit>(screen, "EditCCusto")->text(), QStringLiteral("3"));
        typeHere(QStringLiteral("3"));
        QCOMPARE(labelText(screen, "LabelCCusto"), QStringLiteral("OFICINA"));
        QCOMPARE(focusName(), QStringLiteral("EditCliente"));
        typeHere(QStringLiteral("12"));
        QCOMPARE(labelText(screen, "LabelCliente"), QStringLiteral("CLIENTE DOZE"));
        QCOMPARE(focusName(), QStringLiteral("BtnConfirme"));
        // Announced before the key press, because the message is raised while that key is still
        // being handled.
        f.prompt.expectMessage(); // the minimum warning: 2 − 10 is below 3
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.prompt.messages, QStringList{QStringLiteral(
                                        "Produto com estoque inferior ao menimo. \nmenimo: 3   Estoque atual: -8")});
        const auto r = f.db().select(QStringLiteral("SELECT SAIDA, CCUSTO, CLIENTE, NFISCAL, VALOR, PEDIDO FROM ESTFIC "
                                                    "ORDER BY ID DESC ROWS 1"));
        // The client number goes into both CLIENTE and NFISCAL. PEDIDO, which holds the supplier
        // on an entry, stays null.
        QCOMPARE(r[0].value(0).toDouble(), 10.0);
        QCOMPARE(r[0].value(1).toInt(), 3);
        QCOMPARE(r[0].value(2).toInt(), 12);
        QCOMPARE(r[0].value(3).toInt(), 12);
        QCOMPARE(r[0].value(4).toDouble(), 4.0);
        QVERIFY(r[0].value(5).isNull());
    }

    // A date that is not a real day and a quantity that does not read are refused with the
    // focus on their box and everything else as typed; once mended the exit posts. After the
    // minimum warning in between, the screen is reset as on entering the code box: the next
    // entry takes neither the exit's client nor its supplier box state.
    void badBoxesRefusedAndResetAfterTheWarning()
    {
        Fixture f;
        // Messages get real windows here: the focus on the faulty box has to survive the screen
        // losing its activation and getting it back.
        f.prompt.windows = true;
        TFormMovEst2 screen(f.ctx);
        showActive(screen);
        typeHere(QStringLiteral("45"));
        // 31/02/26 is accepted while typing and passes on the focus; the date is judged only at
        // the confirmation.
        typeHere(QStringLiteral("310226"));
        typeHere(QStringLiteral("venda"));
        typeHere(QStringLiteral("0"));
        typeHere(QStringLiteral("1O"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the cost-centre list
        typeHere(QString());
        typeHere(QStringLiteral("12"));
        QCOMPARE(focusName(), QStringLiteral("BtnConfirme"));
        f.prompt.expectMessage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Date and quantity are both wrong, and the date is reported first, one fault at a time.
        QCOMPARE(f.prompt.messages.last(), QStringLiteral("Data inválida: 31/02/26"));
        // The screen is activated again by a timer, so the focus arrives only once events have
        // run. QTRY_COMPARE keeps processing them until it does.
        QTRY_COMPARE(focusName(), QStringLiteral("MaskData"));
        QCOMPARE(child<QLineEdit>(screen, "EditQuantidade")->text(), QStringLiteral("1O"));
        QCOMPARE(child<QLineEdit>(screen, "EditCliente")->text(), QStringLiteral("12"));
        typeHere(QStringLiteral("280226"));
        f.prompt.expectMessage();
        // Clicked directly, because Enter in the date box moves to the next box and not to the
        // button.
        QTest::mouseClick(child<QPushButton>(screen, "BtnConfirme"), Qt::LeftButton);
        QCOMPARE(f.prompt.messages.last(), QStringLiteral("Quantidade inválida: 1O"));
        QTRY_COMPARE(focusName(), QStringLiteral("EditQuantidade"));
        // The one row is the fixture's own entry: neither refusal stored a card row or a log row.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ESTFIC")), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM LOGS")), 0);

        typeHere(QStringLiteral("10"));
        f.prompt.expectMessage(); // the minimum warning: 2 − 10 is below 3
        QTest::mouseClick(child<QPushButton>(screen, "BtnConfirme"), Qt::LeftButton);
        QVERIFY(f.prompt.messages.last().startsWith(QLatin1String("Produto com estoque inferior")));
        const auto r =
            f.db().select(QStringLiteral("SELECT DATA, SAIDA, CLIENTE FROM ESTFIC ORDER BY ID DESC ROWS 1")).front();
        // The two-digit year 26 is read as 2026.
        QCOMPARE(r.value(0).toDate(), QDate(2026, 2, 28));
        QCOMPARE(r.value(1).toDouble(), 10.0);
        QCOMPARE(r.value(2).toInt(), 12);
        QTRY_COMPARE(focusName(), QStringLiteral("EditCodigo"));
        QCOMPARE(child<QLineEdit>(screen, "EditCliente")->text(), QString());
        QCOMPARE(labelText(screen, "LabelCliente"), QString());
        QCOMPARE(labelText(screen, "LabelLocacao"), QString());
        // The exit never showed the supplier box, and the reset must keep it hidden until an entry
        // asks for it.
        QVERIFY(!child<QLineEdit>(screen, "EditFornecedor")->isVisibleTo(&screen));
        // The exit had locked the cost. Were it still locked, the 6 typed for the next entry could
        // not be entered.
        QVERIFY(child<QLineEdit>(screen, "EditCusto")->isEnabled());

        // The next entry: no client, a cost of its own.
        typeHere(QStringLiteral("45"));
        typeHere(QString());
        typeHere(QStringLiteral("compra"));
        typeHere(QStringLiteral("1"));
        typeHere(QStringLiteral("3"));
        typeHere(QStringLiteral("6"));
        typeHere(QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const auto e = f.db()
                           .select(QStringLiteral("SELECT ENTRADA, VALOR, CLIENTE, NFISCAL, PEDIDO FROM ESTFIC "
                                                  "ORDER BY ID DESC ROWS 1"))
                           .front();
        QCOMPARE(e.value(0).toDouble(), 3.0);
        QCOMPARE(e.value(1).toDouble(), 6.0);
        // toInt() gives 0 for null too, so either counts as "no client"; a leftover 12 would fail.
        QCOMPARE(e.value(2).toInt(), 0);
        QCOMPARE(e.value(3).toInt(), 0);
        QCOMPARE(e.value(4).toInt(), 7);
        QCOMPARE(f.prompt.unexpected, QStringList());
    }

    void checksOfCodesAndPartners()
    {
        Fixture f;
        f.db().exec(QStringLiteral("INSERT INTO KITMASTER (CODIGO, NOME, VALOT) VALUES ('K1', 'JOGO', 30)"));
        TFormMovEst2 screen(f.ctx);
        showActive(screen);
        // Small letters are accepted for a kit code. The name gets the [KIT] prefix, the cost is
        // the kit's VALOT of 30, and the stock label reads 0.0, with a point, where a product
        // shows a comma.
        typeHere(QStringLiteral("/k1"));
        QCOMPARE(labelText(screen, "LabelNome"), QStringLiteral("[KIT] JOGO"));
        QCOMPARE(child<QLineEdit>(screen, "EditCusto")->text(), QStringLiteral("30,0000"));
        QCOMPARE(labelText(screen, "LabelEstoque"), QStringLiteral("0.0"));

        // The accepted kit code has moved the focus on, so it is put back by hand before the next
        // code is tried.
        child<QLineEdit>(screen, "EditCodigo")->setFocus();
        f.prompt.expectMessage();
        typeHere(QStringLiteral("99"));
        QCOMPARE(f.prompt.messages.last(), QStringLiteral("        Produto Nao Localizado          "));
        // An unknown product keeps the operator in the code box.
        QCOMPARE(focusName(), QStringLiteral("EditCodigo"));

        typeHere(QStringLiteral("45"));
        typeHere(QString());
        typeHere(QString());
        typeHere(QStringLiteral("2")); // neither 0 nor 1: the type keeps the focus
        QCOMPARE(focusName(), QStringLiteral("MaskTipo"));
        typeHere(QStringLiteral("1"));
        typeHere(QStringLiteral("1"));
        typeHere(QString());
        f.prompt.expectMessage();
        typeHere(QStringLiteral("8")); // no supplier 8: back to the product's, focus kept
        QCOMPARE(f.prompt.messages.last(), QStringLiteral("        Fornecedor não Localizado          "));
        QCOMPARE(child<QLineEdit>(screen, "EditFornecedor")->text(), QStringLiteral("7"));
        QCOMPARE(focusName(), QStringLiteral("EditFornecedor"));

        // An unknown client opens the client search, whose choice fills the box.
        child<QLineEdit>(screen, "EditCliente")->setFocus();
        // Takes the place of running the search dialog: it leaves the choice in the shared
        // selection and reports acceptance, as picking client 12 would. It must be set before the
        // number is typed, because the search opens during that key press.
        f.opener.answer = [](QDialog &) {
            CodigoSelecionado() = QStringLiteral("12");
            return int(QDialog::Accepted);
        };
        f.prompt.expectMessage();
        typeHere(QStringLiteral("13"));
        QCOMPARE(f.prompt.messages.last(), QStringLiteral("        Cliente não Localizado          "));
        // A single dialog in the whole test: the unknown product and the unknown supplier gave a
        // message but opened no search.
        QCOMPARE(f.opener.opened, QStringList{QStringLiteral("FormBusca")});
        QCOMPARE(child<QLineEdit>(screen, "EditCliente")->text(), QStringLiteral("12"));
        QCOMPARE(labelText(screen, "LabelCliente"), QStringLiteral("CLIENTE DOZE"));
        QCOMPARE(f.prompt.unexpected, QStringList());
    }

    // Correcting only the quantity of the initial stock row leaves its history as stored,
    // whatever case the box shows it in: the reconciliation looks for "Estoque Inicial".
    void correctionStoresOnlyWhatWasChanged()
    {
        Fixture f;
        // Removes the fixture's entry, so the list starts on the initial stock row and the
        // unfiltered SELECT below can return no other.
        f.db().exec(QStringLiteral("DELETE FROM ESTFIC"));
        insertCard(
            f.db(), QStringLiteral("000045"), QDate(2009, 1, 2),
            {{QStringLiteral("ENTRADA"), 5.0}, {QStringLiteral("HISTORICO"), QStringLiteral("Estoque Inicial")}});
        // Opened directly with a product code, so the password step of TFormAltLan is left out.
        TFormAltLan2 rows(f.ctx, nullptr, QStringLiteral("000045"));
        showActive(rows);
        QTest::keyClick(child<QPushButton>(rows, "BtnAlterar"), Qt::Key_Space);
        // Date and history are passed over with Enter, the third box changes the entrada from 5 to
        // 7, and the last two are passed over again.
        typeHere(QString());
        typeHere(QString());
        typeHere(QStringLiteral("7"));
        typeHere(QString());
        typeHere(QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.prompt.unexpected, QStringList());
        const auto r = f.db().select(QStringLiteral("SELECT HISTORICO, ENTRADA, DATA FROM ESTFIC")).front();
        // An edited history is stored in capitals, so finding the mixed case here shows that the
        // untouched box was not written back.
        QCOMPARE(r.value(0).toString(), QStringLiteral("Estoque Inicial"));
        QCOMPARE(r.value(1).toDouble(), 7.0);
        QCOMPARE(r.value(2).toDate(), QDate(2009, 1, 2));
    }

    // The correction: a non-master password is refused; a master corrects an exit of 5 to 3.
    void correctionFromTheKeyboard()
    {
        Fixture f;
        // Same password for both, so the refusal of CAIXA can come only from the MASTER flag.
        for (const auto &[user, master] : {std::pair{"CAIXA", "N"}, std::pair{"CHEFE", "S"}})
            insertRow(f.db(), QStringLiteral("BRENVIK"), QStringLiteral("SENHA"),
                      {{QStringLiteral("NOME"), QString::fromLatin1(user)},
                       {QStringLiteral("SENHA"), protectPassword(QStringLiteral("SEGREDO"))},
                       {QStringLiteral("MASTER"), QString::fromLatin1(master)}});
        insertCard(f.db(), QStringLiteral("000045"), QDate(2009, 1, 3),
                   {{QStringLiteral("SAIDA"), 5.0}, {QStringLiteral("HISTORICO"), QStringLiteral("VENDA")}});
        // The card holds an entry of 2 and an exit of 5, so this is -3; after the exit becomes 3
        // it must be -1.
        const double before = SaldoEstoque(f.db(), QStringLiteral("000045"), QDate::currentDate());

        bool corrected = false;
        // Called while the Enter on the button is still being handled. Failed checks inside the
        // helper return only from the helper, so the flag combines two facts: the dialog was
        // opened, and no check had failed by the end of the correction.
        f.opener.answer = [&](QDialog &d) -> int {
            correctSecondRow(static_cast<TFormAltLan2 &>(d));
            corrected = !QTest::currentTestFailed();
            return QDialog::Accepted;
        };
        TFormAltLan screen(f.ctx);
        showActive(screen);
        typeHere(QStringLiteral("45"));
        QCOMPARE(child<QLineEdit>(screen, "EditNome")->text(), QStringLiteral("PARAFUSO"));
        QCOMPARE(focusName(), QStringLiteral("EditUsuario"));
        typeHere(QStringLiteral("caixa"));
        typeHere(QStringLiteral("segredo"));
        f.prompt.expectMessage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.prompt.messages, QStringList{QStringLiteral(" Usuario não Autorizado....")});
        // The refusal must come before the list of movements is opened, not after.
        QVERIFY(f.opener.opened.isEmpty());

        // The refused attempt leaves the product in place, so only user and password are typed
        // again.
        child<QLineEdit>(screen, "EditUsuario")->setFocus();
        typeHere(QStringLiteral("chefe"));
        typeHere(QStringLiteral("segredo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(corrected);
        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(SaldoEstoque(f.db(), QStringLiteral("000045"), QDate::currentDate()), before + 2);
        // The exit is the one row with a SAIDA, so no further condition is needed to find it.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT HISTORICO FROM ESTFIC WHERE SAIDA IS NOT NULL")).toString(),
                 QStringLiteral("VENDA CORRIGIDA"));
        // Still null: the correction changed the card and left the product's stored total
        // untouched.
        QVERIFY(f.db().scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS")).isNull());
    }
};

// Widgets need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestMovementScreens)
#include "tst_movementscreens.moc"
