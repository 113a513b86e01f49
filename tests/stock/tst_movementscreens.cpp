// The movement and correction screens driven from the keyboard, as an operator does: each
// step types into the field that has the focus and presses Enter.
#include "FixtureRows.h"
#include "ScreenTesting.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include "data/Passwords.h"
#include "shell/OperatorSession.h"
#include "stock/Correction.h"
#include "stock/Posting.h"
#include "stock/screens/TFormAltLan.h"
#include "stock/screens/TFormAltLan2.h"
#include "stock/screens/TFormMovEst2.h"
#include "ui/AppContext.h"
#include "ui/Fields.h"

#include "data/Row.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

struct Fixture {
    TestDatabase t;
    ScriptedPrompt prompt;
    AnsweringOpener opener;
    AppContext ctx{t.db(), t.settings(), prompt, opener};
    Database &db() { return t.db(); }

    Fixture()
    {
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

QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Types into the focused field (replacing its text) and presses Enter.
void typeHere(const QString &text)
{
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->selectAll();
        if (!text.isEmpty())
            QTest::keyClicks(e, text);
    }
    QTest::keyClick(w, Qt::Key_Return);
}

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
    rows.moveTo(1);
    QTest::keyClick(child<QPushButton>(rows, "BtnAlterar"), Qt::Key_Space);
    QCOMPARE(focusName(), QStringLiteral("EditData"));
    typeHere(QString());
    typeHere(QStringLiteral("venda corrigida"));
    typeHere(QString());
    typeHere(QStringLiteral("3"));
    typeHere(QString());
    QCOMPARE(focusName(), QStringLiteral("BtnConfirma"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!child<QLineEdit>(rows, "EditSaida")->isEnabled());
    // Changed but not confirmed, then the list is entered: the change is dropped.
    QTest::keyClick(child<QPushButton>(rows, "BtnAlterar"), Qt::Key_Space);
    typeHere(QStringLiteral("31/02/09"));
    child<QWidget>(rows, "GridLancamentos")->setFocus(Qt::MouseFocusReason);
    QCOMPARE(child<QLineEdit>(rows, "EditData")->text(), QStringLiteral("03/01/09"));
}

} // namespace

class TestMovementScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installEnterClicksButtons(qApp); }

    void entryFromTheKeyboard()
    {
        Fixture f;
        TFormMovEst2 screen(f.ctx);
        showActive(screen);
        QCOMPARE(focusName(), QStringLiteral("EditCodigo"));
        typeHere(QStringLiteral("45"));
        QCOMPARE(child<QLineEdit>(screen, "EditCodigo")->text(), QStringLiteral("000045"));
        QCOMPARE(labelText(screen, "LabelNome"), QStringLiteral("PARAFUSO"));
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
        typeHere(QStringLiteral("5.5"));
        QCOMPARE(focusName(), QStringLiteral("EditFornecedor"));
        QCOMPARE(child<QLineEdit>(screen, "EditFornecedor")->text(), QStringLiteral("7"));
        QVERIFY(!child<QComboBox>(screen, "ComboCCusto")->isVisible());
        typeHere(QString()); // keeps the product's supplier
        QCOMPARE(focusName(), QStringLiteral("BtnConfirme"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(f.prompt.messages, QStringList());
        const auto rows = f.db().select(QStringLiteral("SELECT DATA, HISTORICO, ENTRADA, PEDIDO, VALOR FROM ESTFIC "
                                                       "WHERE CODIGO = '000045' ORDER BY ID"));
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[1].value(0).toDate(), QDate(2009, 1, 15));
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
        QVERIFY(!child<QLineEdit>(screen, "EditCusto")->isEnabled());
        typeHere(QStringLiteral("10"));
        QCOMPARE(focusName(), QStringLiteral("ComboCCusto"));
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
        f.prompt.expectMessage(); // the minimum warning: 2 − 10 is below 3
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.prompt.messages, QStringList{QStringLiteral(
                                        "Produto com estoque inferior ao menimo. \nmenimo: 3   Estoque atual: -8")});
        const auto r = f.db().select(QStringLiteral("SELECT SAIDA, CCUSTO, CLIENTE, NFISCAL, VALOR, PEDIDO FROM ESTFIC "
                                                    "ORDER BY ID DESC ROWS 1"));
        QCOMPARE(r[0].value(0).toDouble(), 10.0);
        QCOMPARE(r[0].value(1).toInt(), 3);
        QCOMPARE(r[0].value(2).toInt(), 12);
        QCOMPARE(r[0].value(3).toInt(), 12);
        QCOMPARE(r[0].value(4).toDouble(), 4.0);
        QVERIFY(r[0].value(5).isNull());
    }

    void checksOfCodesAndPartners()
    {
        Fixture f;
        f.db().exec(QStringLiteral("INSERT INTO KITMASTER (CODIGO, NOME, VALOT) VALUES ('K1', 'JOGO', 30)"));
        TFormMovEst2 screen(f.ctx);
        showActive(screen);
        typeHere(QStringLiteral("/k1"));
        QCOMPARE(labelText(screen, "LabelNome"), QStringLiteral("[KIT] JOGO"));
        QCOMPARE(child<QLineEdit>(screen, "EditCusto")->text(), QStringLiteral("30,0000"));
        QCOMPARE(labelText(screen, "LabelEstoque"), QStringLiteral("0.0"));

        child<QLineEdit>(screen, "EditCodigo")->setFocus();
        f.prompt.expectMessage();
        typeHere(QStringLiteral("99"));
        QCOMPARE(f.prompt.messages.last(), QStringLiteral("        Produto Nao Localizado          "));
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
        f.opener.answer = [](QDialog &) {
            CodigoSelecionado() = QStringLiteral("12");
            return int(QDialog::Accepted);
        };
        f.prompt.expectMessage();
        typeHere(QStringLiteral("13"));
        QCOMPARE(f.prompt.messages.last(), QStringLiteral("        Cliente não Localizado          "));
        QCOMPARE(f.opener.opened, QStringList{QStringLiteral("FormBusca")});
        QCOMPARE(child<QLineEdit>(screen, "EditCliente")->text(), QStringLiteral("12"));
        QCOMPARE(labelText(screen, "LabelCliente"), QStringLiteral("CLIENTE DOZE"));
        QCOMPARE(f.prompt.unexpected, QStringList());
    }

    // The correction: a non-master password is refused; a master corrects an exit of 5 to 3.
    void correctionFromTheKeyboard()
    {
        Fixture f;
        for (const auto &[user, master] : {std::pair{"CAIXA", "N"}, std::pair{"CHEFE", "S"}})
            insertRow(f.db(), QStringLiteral("BRENVIK"), QStringLiteral("SENHA"),
                      {{QStringLiteral("NOME"), QString::fromLatin1(user)},
                       {QStringLiteral("SENHA"), protectPassword(QStringLiteral("SEGREDO"))},
                       {QStringLiteral("MASTER"), QString::fromLatin1(master)}});
        insertCard(f.db(), QStringLiteral("000045"), QDate(2009, 1, 3),
                   {{QStringLiteral("SAIDA"), 5.0}, {QStringLiteral("HISTORICO"), QStringLiteral("VENDA")}});
        const double before = SaldoEstoque(f.db(), QStringLiteral("000045"), QDate::currentDate());

        bool corrected = false;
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
        QVERIFY(f.opener.opened.isEmpty());

        child<QLineEdit>(screen, "EditUsuario")->setFocus();
        typeHere(QStringLiteral("chefe"));
        typeHere(QStringLiteral("segredo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(corrected);
        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(SaldoEstoque(f.db(), QStringLiteral("000045"), QDate::currentDate()), before + 2);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT HISTORICO FROM ESTFIC WHERE SAIDA IS NOT NULL")).toString(),
                 QStringLiteral("VENDA CORRIGIDA"));
        QVERIFY(f.db().scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS")).isNull());
    }
};

QTEST_MAIN(TestMovementScreens)
#include "tst_movementscreens.moc"
