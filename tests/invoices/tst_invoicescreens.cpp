// The incoming and outgoing invoice screens driven from the keyboard: each step types into
// the field that has the focus and presses Enter.
#include "FixtureRows.h"
#include "ScreenTesting.h"

#include "data/Helpers.h"
#include "invoices/screens/TFormNFEntrada.h"
#include "invoices/screens/TFormNFSaida.h"
#include "shell/OperatorSession.h"
#include "ui/Fields.h"

#include "data/Row.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Holds the data shared by the screen tests. Both products have supplier 7 as their default, while
// order 31 belongs to supplier 9, so importing the order visibly changes the supplier box. With an
// IPI of 10 %, the order's one line costs 22 a piece.
struct Fixture : ScreenFixture<> {

    Fixture()
    {
        for (const char *code : {"000001", "000003"})
            insertProduct(db(), QString::fromLatin1(code),
                          {{QStringLiteral("NOME"), QStringLiteral("PRODUTO ") + QString::fromLatin1(code)},
                           {QStringLiteral("ESTGERAL"), 4.0},
                           {QStringLiteral("CUSTO"), 5.0},
                           {QStringLiteral("VALOR"), 9.0},
                           {QStringLiteral("FORNECEDOR"), 7}});
        insertSupplier(db(), 7, QStringLiteral("FORNECEDOR SETE"));
        insertSupplier(db(), 9, QStringLiteral("FORNECEDOR NOVE"));
        insertClient(db(), 12, QStringLiteral("CLIENTE DOZE"));
        insertRow(db(), QStringLiteral("GENERO"), QStringLiteral("Genero"),
                  {{QStringLiteral("CODIGO"), 3}, {QStringLiteral("GENERO"), QStringLiteral("OFICINA")}});
        insertRow(db(), QStringLiteral("COMPRAS"), QStringLiteral("COMPRAS"),
                  {{QStringLiteral("CODIGO"), 31}, {QStringLiteral("FORNE"), 9}});
        insertRow(db(), QStringLiteral("COMPPED"), QStringLiteral("PEDCOMPRAS"),
                  {{QStringLiteral("CODPED"), 31},
                   {QStringLiteral("CODIGO"), QStringLiteral("000003")},
                   {QStringLiteral("QUANT"), 2.0},
                   {QStringLiteral("CUSTO"), 20.0},
                   {QStringLiteral("IPI"), 10}});
    }
    // The columns are 0 ESTGERAL, 1 CUSTO and 2 VALOR, without the average. The product must
    // exist, since front() needs a row.
    Record product(const char *code)
    {
        return db()
            .select(QStringLiteral("SELECT ESTGERAL, CUSTO, VALOR FROM PRODUTOS WHERE CODIGO = ?"),
                    {QString::fromLatin1(code)})
            .front();
    }
};

// Gives an empty name when nothing has the focus, so a comparison fails with a readable text
// instead of a crash.
QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Typed for a box the operator empties; an empty text keeps what the box holds.
const QString kErase = QStringLiteral("<apagar>");

// Follows the focus instead of naming a field, so a screen that moves to the wrong box puts later
// texts in the wrong place and the test fails. A QVERIFY in a helper leaves only the helper; the
// calling test goes on.
void typeHere(const QString &text)
{
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // Selecting everything makes the typed text replace what the program filled in, instead of
        // being added to it.
        e->selectAll();
        if (text == kErase)
            QTest::keyClick(e, Qt::Key_Delete);
        else if (!text.isEmpty())
            QTest::keyClicks(e, text);
    }
    // Enter goes to the widget found at the start, even if typing has moved the focus. A widget
    // that is not a line edit gets only this key.
    QTest::keyClick(w, Qt::Key_Return);
}

// Focus is given only inside an active window, so without this wait focusName() could be empty at
// the first check.
void showActive(QWidget &screen)
{
    screen.show();
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
}

// One item from the product box on: code, quantity, cost, sale price, then Enter on
// "&Confirme".
void addItem(const QString &code, const QString &qty, const QString &cost, const QString &price)
{
    // The product box must already have the focus, because the texts below go wherever it stands.
    QCOMPARE(focusName(), QStringLiteral("EditProduto"));
    // An empty text presses Enter only, so the cost or price filled in from the product is
    // accepted as it is. Pass kErase to empty the box.
    for (const QString &text : {code, qty, cost, price})
        typeHere(text);
    QCOMPARE(focusName(), QStringLiteral("BtnConfirme"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// An impossible date typed in the header is refused at posting with the focus on the date;
// the list stays, and the same list posts once the date is mended.
template <typename Screen> void impossibleDateIsRefused(const char *firstBox)
{
    // The template serves both screens, which share the names MaskData, EditProduto and
    // BtnProcessar. Only the name of the first box differs, and the caller passes it in.
    Fixture f;
    Screen screen(f.ctx);
    showActive(screen);
    QCOMPARE(focusName(), QString::fromLatin1(firstBox));
    typeHere(QString());
    QCOMPARE(focusName(), QStringLiteral("MaskData"));
    // The mask supplies the slashes, so these digits become 31/02/26. Leaving the field raises no
    // message; the date is judged only at posting.
    typeHere(QStringLiteral("310226"));
    // Jumps over the rest of the header, which this test leaves as the screen opened it.
    child<QLineEdit>(screen, "EditProduto")->setFocus(Qt::TabFocusReason);
    addItem(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QString());
    // Announced before the click, because mouseClick returns only once the posting has run and the
    // message has been shown.
    f.prompt.expectMessage();
    QTest::mouseClick(child<QPushButton>(screen, "BtnProcessar"), Qt::LeftButton);
    QCOMPARE(f.prompt.messages, QStringList{QStringLiteral("Data inválida: 31/02/26")});
    QCOMPARE(focusName(), QStringLiteral("MaskData"));
    QCOMPARE(screen.items().size(), size_t(1));
    // The refusal comes before anything is written to the card.
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ESTFIC")).toInt(), 0);
    // Works without setting the focus, since the refusal has just put it back on the date. A focus
    // left elsewhere would send these digits to another field.
    typeHere(QStringLiteral("280226"));
    QTest::mouseClick(child<QPushButton>(screen, "BtnProcessar"), Qt::LeftButton);
    QCOMPARE(f.prompt.unexpected, QStringList());
    // The two-digit year 26 is stored as 2026. One row exists, from the second attempt.
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT DATA FROM ESTFIC")).toDate(), QDate(2026, 2, 28));
    QVERIFY(screen.items().empty());
}

} // namespace

// Each test opens a real screen on a database of its own and works it through focus, typed keys
// and clicks. The outcome is then read in three places: the boxes and labels, the messages
// collected by the prompt, and the tables.
class TestInvoiceScreens : public QObject {
    Q_OBJECT

private slots:
    // Qt push buttons normally answer to the space bar, not to Enter, outside a dialog. addItem
    // confirms with Enter, so this must be installed on the application before any test runs.
    void initTestCase() { installEnterClicksButtons(qApp); }

    void incomingInvoiceFromTheKeyboard()
    {
        Fixture f;
        TFormNFEntrada screen(f.ctx);
        showActive(screen);
        QCOMPARE(focusName(), QStringLiteral("EditNumero"));
        typeHere(QStringLiteral("123"));
        typeHere(QStringLiteral("150109"));
        // Typed in small letters. The outgoing test checks that such text is stored in capitals.
        typeHere(QStringLiteral("primeira"));
        typeHere(QStringLiteral("7"));
        QCOMPARE(child<QLabel>(screen, "LabelFornecedor")->text(), QStringLiteral("FORNECEDOR SETE"));
        QCOMPARE(focusName(), QStringLiteral("EditProduto"));
        typeHere(QStringLiteral("1"));
        // A short code is filled with zeros to six digits, and the product found then supplies the
        // stock, cost and price shown below.
        QCOMPARE(child<QLineEdit>(screen, "EditProduto")->text(), QStringLiteral("000001"));
        QCOMPARE(child<QLabel>(screen, "LabelEstoque")->text(), QStringLiteral("Estoque..: 4,0"));
        QCOMPARE(child<QLineEdit>(screen, "EditCusto")->text(), QStringLiteral("5,00"));
        QCOMPARE(child<QLineEdit>(screen, "EditVenda")->text(), QStringLiteral("9,00"));
        QCOMPARE(focusName(), QStringLiteral("EditQuantidade"));
        child<QLineEdit>(screen, "EditProduto")->setFocus(Qt::TabFocusReason); // entering clears it
        QCOMPARE(child<QLineEdit>(screen, "EditProduto")->text(), QString());
        // The price box is erased, since an empty text would keep the 9,00 filled in from the
        // product.
        addItem(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("8"), kErase);
        QCOMPARE(screen.items().size(), size_t(1));
        QCOMPARE(child<QLineEdit>(screen, "EditVenda")->text(), QStringLiteral("0")); // empty: 0
        // An emptied box means a price of 0, which posting would store, and not the absence of a
        // price.
        QCOMPARE(screen.items()[0].vendedor, std::optional<double>(0.0));
        // The same product again, at another cost and with a decimal point in the price. The point
        // is read as a comma would be: 12.5 is what reaches VALOR.
        addItem(QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("2"), QStringLiteral("12.5"));
        // 10 × 8 + 20 × 2 = 120.
        QCOMPARE(child<QLabel>(screen, "LabelTotal")->text(), QStringLiteral("      120,00"));

        // The order's items follow, with IPI in their cost and no sale price.
        // "Ver Pedidos" opens the pending orders list, whose choice fills the order box.
        f.opener.answer = [](QDialog &d) {
            if (d.objectName() == QLatin1String("TFormVerPedComp"))
                CodigoSelecionado() = QStringLiteral("31");
            return int(QDialog::Accepted);
        };
        QVERIFY(child<QPushButton>(screen, "BtnVerPedidos")->isEnabled());
        QTest::mouseClick(child<QPushButton>(screen, "BtnVerPedidos"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(screen, "EditPedido")->text(), QStringLiteral("31"));
        QTest::mouseClick(child<QPushButton>(screen, "BtnImportarPedido"), Qt::LeftButton);
        // The imported line is added to the two typed ones and replaces nothing.
        QCOMPARE(screen.items().size(), size_t(3));
        QCOMPARE(child<QLineEdit>(screen, "EditObservacao")->text(),
                 QStringLiteral("Pedido n.31") /* put there by the program: kept as written */);
        // The order's supplier takes the place of the 7 typed earlier, and it is this 9 that the
        // card rows carry in PEDIDO.
        QCOMPARE(child<QLineEdit>(screen, "EditFornecedor")->text(), QStringLiteral("9"));
        // 120 plus the order's 2 × 22 = 164.
        QCOMPARE(child<QLabel>(screen, "LabelTotal")->text(), QStringLiteral("      164,00"));
        QCOMPARE(focusName(), QStringLiteral("EditNumero"));

        QTest::mouseClick(child<QPushButton>(screen, "BtnImprimir"), Qt::LeftButton);
        // Comparing the whole list also shows that no other dialog was opened.
        QCOMPARE(f.opener.opened, (QStringList{QStringLiteral("TFormVerPedComp"), QStringLiteral("ReportPreview")}));
        QTest::mouseClick(child<QPushButton>(screen, "BtnProcessar"), Qt::LeftButton);

        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(f.prompt.messages, QStringList());
        // All three rows share one header, whose observation and supplier come from the import and
        // whose number and date were typed. PEDIDO = 9 is the supplier, not order 31.
        QCOMPARE(f.db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM ESTFIC WHERE HISTORICO = 'NF:123 OBS:Pedido n.31' "
                                            "AND PEDIDO = 9 AND NFISCAL = 123 AND DATA = '2009-01-15'"))
                     .toInt(),
                 3);
        // 4 + 10 + 20 = 34. The price stored next is the one of the last item, so the 0 of the
        // first does not remain.
        QCOMPARE(f.product("000001").value(0).toDouble(), 34.0);
        QCOMPARE(f.product("000001").value(2).toDouble(), 12.5);
        QVERIFY(qFuzzyCompare(f.product("000003").value(1).toDouble(), 22.0));
        // The imported item has no sale price, so the product keeps its 9.
        QCOMPARE(f.product("000003").value(2).toDouble(), 9.0);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")).toInt(), 0);
        QVERIFY(screen.items().empty());
        QCOMPARE(child<QLabel>(screen, "LabelTotal")->text(), QStringLiteral("0,00"));
        QCOMPARE(child<QLineEdit>(screen, "EditNumero")->text(), QString());
        // Posting empties the list, the total and the number, but the order box and the last sale
        // price keep their text.
        QCOMPARE(child<QLineEdit>(screen, "EditPedido")->text(), QStringLiteral("31"));
        QCOMPARE(child<QLineEdit>(screen, "EditVenda")->text(), QStringLiteral("12,5"));
    }

    // An unknown supplier goes back to the default supplier of the product last found; with
    // EMPRESA.VENDA set, the sale price follows the cost.
    void supplierCheckAndPriceFollowingCost()
    {
        Fixture f;
        f.db().exec(QStringLiteral("UPDATE EMPRESA SET VENDA = 1"));
        TFormNFEntrada screen(f.ctx);
        showActive(screen);
        // Three empty Enters pass the number, date and observation and arrive at the supplier box.
        for (int i = 0; i < 3; ++i)
            typeHere(QString());
        f.prompt.expectMessage();
        typeHere(QStringLiteral("8"));
        QCOMPARE(f.prompt.messages, QStringList{QStringLiteral("        Fornecedor não Localizado          ")});
        // Supplier 8 does not exist. No product has been typed yet, and the box goes back to 7,
        // the supplier of the fixture's products.
        QCOMPARE(child<QLineEdit>(screen, "EditFornecedor")->text(), QStringLiteral("7"));
        QCOMPARE(focusName(), QStringLiteral("EditFornecedor"));
        // Enter on the restored 7 is accepted without a second message and moves on to the product
        // box.
        typeHere(QString());
        typeHere(QStringLiteral("3"));
        typeHere(QStringLiteral("1"));
        typeHere(QStringLiteral("7.50"));
        // The product's own price is 9, so 7,5 shows that the price was taken from the cost just
        // typed.
        QCOMPARE(child<QLineEdit>(screen, "EditVenda")->text(), QStringLiteral("7,5"));
        QCOMPARE(f.prompt.unexpected, QStringList());
    }

    void outgoingDocumentFromTheKeyboard()
    {
        Fixture f;
        TFormNFSaida screen(f.ctx);
        showActive(screen);
        QCOMPARE(focusName(), QStringLiteral("EditDocumento"));
        // The document number stays blank, which leaves the NF part out of HISTORICO further down.
        typeHere(QString());
        typeHere(QStringLiteral("160109"));
        typeHere(QStringLiteral("retirada"));
        QCOMPARE(focusName(), QStringLiteral("EditCCusto"));
        typeHere(QStringLiteral("3"));
        QCOMPARE(child<QLabel>(screen, "LabelCCusto")->text(), QStringLiteral("OFICINA"));
        typeHere(QStringLiteral("12"));
        QCOMPARE(child<QLabel>(screen, "LabelCliente")->text(), QStringLiteral("CLIENTE DOZE"));
        // A quantity beyond a billion is a slip: refused with its name, nothing listed.
        addItem(QStringLiteral("3"), QStringLiteral("2000000000"), QString(), QString());
        // The item is refused on confirming, and the focus goes to the box at fault.
        QCOMPARE(f.prompt.messages.last(), figureTooLargeMessage(QStringLiteral("Quantidade")));
        QCOMPARE(focusName(), QStringLiteral("EditQuantidade"));
        QVERIFY(screen.items().empty());
        // The refusal left the focus on the quantity, and addItem must start from the product box.
        child<QLineEdit>(screen, "EditProduto")->setFocus();
        addItem(QStringLiteral("3"), QStringLiteral("10"), QString(), QString());
        // Outgoing items carry no sale price, so posting cannot change VALOR.
        QVERIFY(!screen.items()[0].vendedor);
        QTest::mouseClick(child<QPushButton>(screen, "BtnProcessar"), Qt::LeftButton);
        QCOMPARE(f.prompt.unexpected, QStringList());
        const auto r = f.db().select(QStringLiteral("SELECT HISTORICO, SAIDA, CCUSTO, CLIENTE, VALOR FROM ESTFIC"));
        // A single row shows that the refused quantity never reached the card.
        QCOMPARE(r.size(), size_t(1));
        QCOMPARE(r[0].value(0).toString(), QStringLiteral(" OBS:RETIRADA"));
        QCOMPARE(r[0].value(1).toDouble(), 10.0);
        QCOMPARE(r[0].value(2).toInt(), 3);
        QCOMPARE(r[0].value(3).toInt(), 12);
        // The product's cost is not written to the card row of an exit.
        QVERIFY(r[0].value(4).isNull());
        QCOMPARE(f.product("000003").value(0).toDouble(), -6.0);
        // The cost centre and its name stay for the next document, while the client is emptied.
        QCOMPARE(child<QLineEdit>(screen, "EditCCusto")->text(), QStringLiteral("3"));
        QCOMPARE(child<QLabel>(screen, "LabelCCusto")->text(), QStringLiteral("OFICINA"));
        QCOMPARE(child<QLineEdit>(screen, "EditCliente")->text(), QString());
    }

    void impossibleDateIsRefusedOnBothScreens()
    {
        impossibleDateIsRefused<TFormNFEntrada>("EditNumero");
        impossibleDateIsRefused<TFormNFSaida>("EditDocumento");
    }

    // The database refusing one item: its message is shown, nothing is stored and the list
    // stays for the operator.
    void refusedPostingKeepsTheList()
    {
        Fixture f;
        f.db().exec(QStringLiteral("CREATE EXCEPTION RECUSADO 'Produto bloqueado para movimento'"));
        // Only 000003 is refused. Product 000001 is listed first and accepted, so the checks at
        // the end show that its row and its stock change were undone.
        f.db().exec(QStringLiteral("CREATE TRIGGER RECUSA FOR ESTFIC BEFORE INSERT AS BEGIN "
                                   "IF (NEW.CODIGO = '000003') THEN EXCEPTION RECUSADO; END"));
        TFormNFSaida screen(f.ctx);
        showActive(screen);
        // Skips the header: its contents play no part in this refusal.
        child<QLineEdit>(screen, "EditProduto")->setFocus(Qt::TabFocusReason);
        addItem(QStringLiteral("1"), QStringLiteral("1"), QString(), QString());
        addItem(QStringLiteral("3"), QStringLiteral("1"), QString(), QString());
        f.prompt.expectMessage();
        QTest::mouseClick(child<QPushButton>(screen, "BtnProcessar"), Qt::LeftButton);
        // One message for the whole posting, not one for each item.
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY2(f.prompt.messages[0].contains(QLatin1String("Produto bloqueado para movimento")),
                 qPrintable(f.prompt.messages[0]));
        QCOMPARE(screen.items().size(), size_t(2));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ESTFIC")).toInt(), 0);
        // Still 4. It would be 3 if the first item had been kept.
        QCOMPARE(f.product("000001").value(0).toDouble(), 4.0);
    }
};

// The screens need a full QApplication, unlike the tests that run without widgets.
QTEST_MAIN(TestInvoiceScreens)
#include "tst_invoicescreens.moc"
