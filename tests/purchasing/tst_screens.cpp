// The purchase order screens driven from the keyboard, checked in the database.
#include "catalogue/CatalogueFixture.h"
#include "support/ShownScreen.h"

#include "data/Helpers.h"
#include "engine/Document.h"
#include "purchasing/Orders.h"
#include "purchasing/screens/TFormAltItens.h"
#include "purchasing/screens/TFormCompras.h"
#include "purchasing/screens/TFormInsItens.h"
#include "purchasing/screens/TFormVerPedComp.h"
#include "shell/OperatorSession.h"
#include "ui/report/ReportPreview.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Shows a screen on the fixture's context and hands its ownership to the caller. Every test
// declares its fixture first, so the screen is destroyed before the database, prompt and opener
// that the test set up for it.
template <typename Screen> std::unique_ptr<Screen> open(Fixture &f)
{
    return showScreen<Screen>(f.ctx);
}

// Reads the text as the grid shows it, "2,00" rather than 2. An index the model rejects also gives
// an empty string, so expecting an empty cell proves something only after the row count has been
// checked.
QString cell(QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

void click(QWidget &s, const char *name)
{
    QTest::mouseClick(child<QPushButton>(s, name), Qt::LeftButton);
}

// With no focus at all the name is empty, so a comparison fails with a readable message instead of
// following a null pointer.
QString focused()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Looks for a label first and falls back to an input box, so the tests can read both kinds by
// object name alone.
QString text(QWidget &s, const char *name)
{
    if (auto *l = s.findChild<QLabel *>(QString::fromLatin1(name)))
        return l->text();
    return child<QLineEdit>(s, name)->text();
}

// Types into the focused box and presses Enter, box after box.
void typeAlong(const QStringList &texts)
{
    for (const QString &t : texts) {
        // The focus is read anew on each turn because Enter moves it: the texts land wherever the
        // screen itself sends the cursor, which puts the tab path under test too. Some box must
        // already have the focus when the helper is called.
        QWidget *w = QApplication::focusWidget();
        // Selecting what is there makes the typing replace it. A "5" typed over a refused "99"
        // must give "5", not "995".
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        QTest::keyClicks(w, t);
        // Enter goes to whatever has the focus after the typing, in case the keys themselves moved
        // it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
}

// The last order number given. With 41 here the next order becomes 42.
int scl5(Fixture &f)
{
    return f.count(QStringLiteral("SELECT SCL5 FROM EMPRESA"));
}

// The item windows answered by typing into them: product, quantity, cost, ICMS, IPI, then
// Enter on "Confirmar".
struct ItemTyping {
    // The first text goes to the product box and the rest follow the focus through typeAlong. A
    // list with the product alone types nothing more, but the closing Enter below is still sent if
    // the window is open.
    QStringList boxes;
    QStringList seen{}; // unit, name, cost box and previous cost after the product was left
    // Plays the operator while the window is open and returns its result as exec() would. Tests
    // pass the object with std::ref so that `seen` is filled in their own object and not in a copy
    // held by the std::function.
    int operator()(QDialog &d)
    {
        d.show();
        // QVERIFY returns without a value on failure, which does not compile in a function
        // returning int; the small lambda takes that return. A failure is still recorded, but the
        // code after it goes on running.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(&d)); }();
        auto *product = child<QLineEdit>(d, "EditProduto");
        product->setFocus();
        product->selectAll();
        QTest::keyClicks(product, boxes.value(0));
        QTest::keyClick(product, Qt::Key_Return);
        // Taken before the remaining boxes are typed, because the cost typed next overwrites the
        // one the look-up filled in.
        seen = {product->text(), child<QLabel>(d, "LabelNome")->text(), child<QLabel>(d, "LabelUnidade")->text(),
                child<QLineEdit>(d, "EditCusto")->text(), child<QLabel>(d, "LabelCustoAnterior")->text()};
        typeAlong(boxes.mid(1));
        // After the last box the focus should be on the confirm button, and this Enter presses it.
        // A window that has already closed gets no key.
        if (d.isVisible())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return d.result();
    }
};

} // namespace

// Each test builds its own fixture and database, so the tests do not depend on their order. Clicks
// run to their end before the next line, including any window they open: answers must therefore be
// queued in f.prompt, and the window's behaviour set in f.opener.answer, before the click.
// Afterwards the tests read the recorded questions, messages and opened windows, then the stored
// rows.
class TestPurchasingScreens : public QObject {
    Q_OBJECT
private slots:
    // The pending list shows every order with its supplier's name (empty when the supplier is
    // gone) and hands back the highlighted order however it closes.
    void pendingOrdersList()
    {
        Fixture f;
        f.supplier(1, QStringLiteral("ACME"));
        f.supplier(9, QStringLiteral("SUMIDO"));
        // Fixes the numbers: the two orders made next are 42 and 43, in the order they are
        // declared.
        f.db().exec(QStringLiteral("UPDATE EMPRESA SET SCL5 = 41"));
        const Order a = newOrder(f.db()), b = newOrder(f.db());
        storeOrderHeader(f.db(), a.id, OrderHeader{QDate(2024, 5, 2), {}, {}, 1, QStringLiteral("PRIMEIRO")});
        // Supplier 9 must still exist here, since storing a header with an unknown supplier
        // throws. Its row is deleted afterwards to leave an order pointing at nobody.
        storeOrderHeader(f.db(), b.id, OrderHeader{{}, {}, {}, 9, QStringLiteral("SEGUNDO")});
        f.db().exec(QStringLiteral("DELETE FROM FORNECEDOR WHERE CODIGO = 9")); // gone since

        const auto closeBy = [&](const std::function<void(TFormVerPedComp &, QTableView *)> &how) {
            // A marker no order can have, so a value left over from the previous way of closing
            // cannot pass for a fresh answer.
            CodigoSelecionado() = QStringLiteral("x");
            auto s = open<TFormVerPedComp>(f);
            auto *grid = child<QTableView>(*s, "GridPedidos");
            // Moves the highlight from order 42 to 43, so getting 43 back shows that the
            // highlighted row counts and not simply the first one.
            QTest::keyClick(grid, Qt::Key_Down);
            how(*s, grid);
            [&] { QVERIFY(!s->isVisible()); }();
            return CodigoSelecionado();
        };
        QCOMPARE(closeBy([](TFormVerPedComp &, QTableView *g) { QTest::keyClick(g, Qt::Key_A); }),
                 QStringLiteral("43"));
        QCOMPARE(closeBy([](TFormVerPedComp &, QTableView *g) { QTest::keyClick(g, Qt::Key_Return); }),
                 QStringLiteral("43"));
        QCOMPARE(closeBy([](TFormVerPedComp &s, QTableView *) {
                     QTest::mouseClick(child<QPushButton>(s, "BtnRetornar"), Qt::LeftButton);
                 }),
                 QStringLiteral("43"));
        QCOMPARE(closeBy([](TFormVerPedComp &s, QTableView *) { s.close(); }), QStringLiteral("43"));
        QCOMPARE(closeBy([](TFormVerPedComp &, QTableView *g) {
                     // Back to order 42, so that this case expects a different number from the
                     // ones before it.
                     QTest::keyClick(g, Qt::Key_Up);
                     const QRect r = g->visualRect(g->model()->index(0, 1));
                     // A table view accepts a double click on the cell that was pressed before,
                     // hence the plain click first. Both go to the viewport, which receives the
                     // grid's mouse events and whose coordinates visualRect uses.
                     QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
                     QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
                 }),
                 QStringLiteral("42"));

        auto s = open<TFormVerPedComp>(f);
        auto *grid = child<QTableView>(*s, "GridPedidos");
        QCOMPARE(s->windowTitle(), QStringLiteral(".: Ver pedidos pentendes (Compras) :."));
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(cell(grid, 0, 0), QStringLiteral("42"));
        QCOMPARE(cell(grid, 0, 1), QStringLiteral("02/05/24"));
        QCOMPARE(cell(grid, 0, 2), QStringLiteral("ACME"));
        QCOMPARE(cell(grid, 0, 3), QStringLiteral("PRIMEIRO"));
        QCOMPARE(cell(grid, 1, 2), QString()); // supplier 9 does not exist
        s->highlight(43);
        QCOMPARE(s->chosenOrder(), 43);

        // No order at all: nothing is handed back.
        f.db().exec(QStringLiteral("DELETE FROM COMPRAS"));
        // The marker must be overwritten with an empty string; if the list left the value alone,
        // the caller would take "x" for a choice.
        CodigoSelecionado() = QStringLiteral("x");
        auto empty = open<TFormVerPedComp>(f);
        QTest::keyClick(child<QTableView>(*empty, "GridPedidos"), Qt::Key_Return);
        QCOMPARE(CodigoSelecionado(), QString());
    }

    // An empty table: no order shown, an empty grid, zero totals, and the commands that need
    // an order do nothing.
    void noOrderShown()
    {
        Fixture f;
        auto s = open<TFormCompras>(f);
        QCOMPARE(s->windowTitle(), QStringLiteral(".: Controle de Compras :."));
        QCOMPARE(text(*s, "EditPedido"), QString());
        QCOMPARE(child<QTableView>(*s, "GridItens")->model()->rowCount(), 0);
        // Amounts are padded on the left to twelve characters: eight blanks before 0,00 here,
        // seven before 40,00 in the item test.
        for (const char *t : {"LabelPedido", "LabelIpi", "LabelTotal"})
            QCOMPARE(text(*s, t), QStringLiteral("        0,00"));
        // The new order button is left out because it works without an order on screen, as the
        // next test shows.
        for (const char *b :
             {"BtnExcluirPedido", "BtnConfirme", "BtnInserir", "BtnAlterar", "BtnExcluirItem", "BtnImprimir"})
            click(*s, b);
        // Neither a window nor a question nor a message: each command must stop before it asks
        // anything.
        QVERIFY(f.opener.opened.isEmpty());
        QVERIFY(f.prompt.questions.isEmpty() && f.prompt.messages.isEmpty());
    }

    // A new order takes SCL5 + 1; its header is typed from the keyboard and stored; No
    // changes nothing; a deleted number is not given again.
    void newOrderFromTheKeyboard()
    {
        Fixture f;
        f.supplier(5, QStringLiteral("ACME"));
        f.db().exec(QStringLiteral("UPDATE EMPRESA SET SCL5 = 41"));
        auto s = open<TFormCompras>(f);
        f.prompt.answerNo();
        click(*s, "BtnNovoPedido");
        // The number is taken after the Yes, so a refused question leaves no gap in the numbering.
        QCOMPARE(scl5(f), 41);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), 0);

        f.prompt.answerYes();
        click(*s, "BtnNovoPedido");
        QCOMPARE(f.prompt.questions.last(), QStringLiteral("Cadastrar um novo pedido de Compras ?"));
        QCOMPARE(f.prompt.titles.last(), QStringLiteral("Cadastrar"));
        QCOMPARE(scl5(f), 42);
        QCOMPARE(text(*s, "EditPedido"), QStringLiteral("42"));
        QCOMPARE(focused(), QStringLiteral("EditData"));

        // An unknown supplier is refused and the cursor goes back to its box.
        typeAlong({"010324", "150324", "30 dias", "99"});
        QCOMPARE(f.prompt.messages, QStringList{"        Fornecedor não Localizado          "});
        QCOMPARE(focused(), QStringLiteral("EditForne"));
        typeAlong({"5"});
        QCOMPARE(text(*s, "LabelForneNome"), QStringLiteral("ACME"));
        QCOMPARE(focused(), QStringLiteral("EditObs"));
        typeAlong({"urgente"});
        QCOMPARE(focused(), QStringLiteral("BtnConfirme"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("BtnInserir"));
        // findOrder takes the order's number, while storeOrderHeader takes the row's id; the two
        // must not be swapped.
        const auto stored = findOrder(f.db(), 42);
        // Dates are typed as day, month and two-digit year without separators: 010324 is 1 March
        // 2024.
        QCOMPARE(stored->header.data, QDate(2024, 3, 1));
        QCOMPARE(stored->header.entrega, QDate(2024, 3, 15));
        // Typed in small letters and stored in capitals.
        QCOMPARE(stored->header.prazo, QStringLiteral("30 DIAS"));
        QCOMPARE(stored->header.forne, std::optional<int>(5));
        QCOMPARE(stored->header.obs, QStringLiteral("URGENTE"));

        f.prompt.answerYes();
        click(*s, "BtnExcluirPedido");
        QCOMPARE(f.prompt.questions.last(), QStringLiteral("Deseja excluir este pedido?"));
        QCOMPARE(text(*s, "EditPedido"), QString());
        f.prompt.answerYes();
        click(*s, "BtnNovoPedido");
        // COMPRAS was empty again at this point, so 43 shows that the number comes from the
        // counter and not from the highest order left in the table.
        QCOMPARE(text(*s, "EditPedido"), QStringLiteral("43"));
        QVERIFY(f.prompt.done());
    }

    // A supplier code no supplier has is never stored: not by "Confirme", not with a new
    // order, not by the rule itself; the cursor goes back to the supplier box.
    void unknownSupplierNeverStored()
    {
        Fixture f;
        f.supplier(5, QStringLiteral("ACME"));
        const Order o = newOrder(f.db());
        auto s = open<TFormCompras>(f);
        child<QLineEdit>(*s, "EditPrazo")->setFocus();
        typeAlong({"a vista"});
        QCOMPARE(focused(), QStringLiteral("EditForne"));
        // No Enter follows, so the check made on leaving the box with Enter has not run, and the
        // confirm button meets the unknown code itself.
        QTest::keyClicks(child<QLineEdit>(*s, "EditForne"), "99"); // Alt+D before the box is left
        click(*s, "BtnConfirme");
        QVERIFY(!f.prompt.messages.isEmpty());
        QCOMPARE(f.prompt.messages.last(), kOrderSupplierNotFound);
        QCOMPARE(focused(), QStringLiteral("EditForne"));
        QVERIFY(f.db().scalar(QStringLiteral("SELECT FORNE FROM COMPRAS")).isNull());
        // The term "a vista" was valid, yet it is not stored either: a refused supplier holds back
        // the whole header.
        QVERIFY(f.db().scalar(QStringLiteral("SELECT PRAZO FROM COMPRAS")).isNull());

        f.prompt.answerYes();
        click(*s, "BtnNovoPedido");
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), 1);
        // Making a new order first stores the header still on screen. As that fails, the new order
        // fails with it: no second row, and the counter still stands at the first order's number.
        QCOMPARE(scl5(f), o.codigo);
        QVERIFY(f.db().scalar(QStringLiteral("SELECT FORNE FROM COMPRAS")).isNull());

        OrderHeader h;
        h.forne = 99;
        QVERIFY_THROWS_EXCEPTION(Error, storeOrderHeader(f.db(), o.id, h));
        // The same rule without a screen: a pending header that is refused must also undo the new
        // order, as the row count below confirms.
        QVERIFY_THROWS_EXCEPTION(Error, newOrder(f.db(), PendingHeader{o.id, h}));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), 1);
        h.forne = 5;
        storeOrderHeader(f.db(), o.id, h);
        // The helper returns the number a query yields, here the supplier code 5 and not a number
        // of rows.
        QCOMPARE(f.count(QStringLiteral("SELECT FORNE FROM COMPRAS")), 5);
    }

    // An impossible date is reported when its box is left.
    void impossibleDate()
    {
        Fixture f;
        newOrder(f.db());
        auto s = open<TFormCompras>(f);
        child<QLineEdit>(*s, "EditData")->setFocus();
        typeAlong({"310224"});
        // Exactly one message: putting the cursor back in the box must not report the date a
        // second time.
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY2(f.prompt.messages[0].contains(QStringLiteral("31/02/24")), qPrintable(f.prompt.messages[0]));
        QCOMPARE(focused(), QStringLiteral("EditData"));
    }

    // A header typed and not stored is stored when a new order is made and dropped when the
    // pending list opens.
    void headerNotStored()
    {
        Fixture f;
        const Order first = newOrder(f.db());
        auto s = open<TFormCompras>(f);
        child<QLineEdit>(*s, "EditPrazo")->setFocus();
        typeAlong({"a vista"});
        f.prompt.answerYes();
        click(*s, "BtnNovoPedido");
        QCOMPARE(findOrder(f.db(), first.codigo)->header.prazo, QStringLiteral("A VISTA"));

        // The screen now shows the second order, so this text belongs to it and not to the first
        // one.
        child<QLineEdit>(*s, "EditPrazo")->setFocus();
        typeAlong({"perdido"});
        // Stands in for the pending list: it leaves the chosen number where the real window would
        // and accepts.
        f.opener.answer = [&](QDialog &) {
            CodigoSelecionado() = QString::number(first.codigo);
            return int(QDialog::Accepted);
        };
        click(*s, "BtnVerPedidos");
        QCOMPARE(f.opener.opened, QStringList{"TFormVerPedComp"});
        QCOMPARE(text(*s, "EditPedido"), QString::number(first.codigo));
        QCOMPARE(text(*s, "EditPrazo"), QStringLiteral("A VISTA"));
        // The second order never received the text, which shows that opening the list discards an
        // unconfirmed header instead of storing it.
        QVERIFY(findOrder(f.db(), first.codigo + 1)->header.prazo.isEmpty());
    }

    // Items entered in the insertion window: the product look-up fills name, unit and cost,
    // the rates are rounded half to even, and the totals follow.
    void itemsAndTotals()
    {
        Fixture f;
        f.product(QStringLiteral("000007"), {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO")},
                                             {QStringLiteral("UNIDADE"), QStringLiteral("CX")},
                                             {QStringLiteral("CUSTO"), 2.5}});
        // No unit and no cost are given, so the cost of this item comes from the typing.
        f.product(QStringLiteral("000008"), {{QStringLiteral("NOME"), QStringLiteral("PORCA")}});
        newOrder(f.db());
        auto s = open<TFormCompras>(f);

        ItemTyping first{{"7", "10", "2", "17,5", "10"}};
        f.opener.answer = std::ref(first);
        click(*s, "BtnInserir");
        QCOMPARE(f.opener.opened, QStringList{"TFormInsItens"});
        // "7" was completed to "000007" and the cost came from the product. The typed 2 then
        // replaces 2,5 for this item.
        QCOMPARE(first.seen, (QStringList{"000007", "PARAFUSO", "Unidade.:CX", "2,5", "        2,50"}));
        ItemTyping second{{"8", "5", "4", "16,5", "0"}};
        f.opener.answer = std::ref(second);
        click(*s, "BtnInserir");
        // 10 x 2 plus 5 x 4 gives 40. The IPI is 10% of the first 20 and nothing on the second, so
        // 2, and the total is 42.
        QCOMPARE(text(*s, "LabelPedido"), QStringLiteral("       40,00"));
        QCOMPARE(text(*s, "LabelIpi"), QStringLiteral("        2,00"));
        QCOMPARE(text(*s, "LabelTotal"), QStringLiteral("       42,00"));
        const QList<int> icm{f.count(QStringLiteral("SELECT ICM FROM COMPPED WHERE CODIGO = '000007'")),
                             f.count(QStringLiteral("SELECT ICM FROM COMPPED WHERE CODIGO = '000008'"))};
        // Both rates lie halfway: 17,5 goes up to the even 18 and 16,5 down to the even 16.
        // Rounding halves up would give 17 for the second.
        QCOMPARE(icm, (QList<int>{18, 16}));
        auto *grid = child<QTableView>(*s, "GridItens");
        QCOMPARE(cell(grid, 0, 1), QStringLiteral("PARAFUSO"));
        QCOMPARE(cell(grid, 0, 2), QStringLiteral("CX"));
        QCOMPARE(cell(grid, 0, 4), QStringLiteral("2,00"));
        QCOMPARE(cell(grid, 0, 7), QStringLiteral("20,00"));

        // A product no one has: the message, the cursor back in the product box.
        ItemTyping unknown{{"9"}};
        // The focus has to be checked while the window is open, so the typing is wrapped and the
        // window is then rejected by hand.
        f.opener.answer = [&](QDialog &d) {
            unknown(d);
            [&] { QCOMPARE(focused(), QStringLiteral("EditProduto")); }();
            d.reject();
            return int(QDialog::Rejected);
        };
        click(*s, "BtnInserir");
        QCOMPARE(f.prompt.messages.last(), QStringLiteral("        Produto Nao Localizado          "));
        QCOMPARE(grid->model()->rowCount(), 2);
    }

    // A box left with text that is no number reads "0"; a box never filled refuses the item;
    // "Retornar" after that leaves the items as they were.
    void itemErrors()
    {
        Fixture f;
        f.product(QStringLiteral("000007"), {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO")}});
        newOrder(f.db());
        auto s = open<TFormCompras>(f);
        f.opener.answer = [&](QDialog &d) {
            d.show();
            [&] { QVERIFY(QTest::qWaitForWindowExposed(&d)); }();
            child<QLineEdit>(d, "EditProduto")->setFocus();
            typeAlong({"7", "abc"});
            [&] { QCOMPARE(child<QLineEdit>(d, "EditQuant")->text(), QStringLiteral("0")); }();
            // The quantity "0" passes as a number, but the two rate boxes are still empty, and
            // that is what refuses the item.
            click(d, "BtnConfirmar"); // ICMS and IPI never visited
            [&] {
                QCOMPARE(f.prompt.messages.last(), QStringLiteral("|        Erro no preenchimento....         |"));
                QCOMPARE(focused(), QStringLiteral("EditProduto"));
                // A refused item keeps the window open so that it can be corrected; it has to be
                // closed explicitly below.
                QVERIFY(d.isVisible());
            }();
            click(d, "BtnRetornar");
            return d.result();
        };
        click(*s, "BtnInserir");
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM COMPPED")), 0);

        // Figures beyond a billion are slips: refused with the field named, the cursor in it.
        for (const auto &[boxes, field, box] :
             {std::tuple{QStringList{"7", "2000000000", "1", "0", "0"}, "Quantidade", "EditQuant"},
              std::tuple{QStringList{"7", "1", "1000000000,01", "0", "0"}, "Custo", "EditCusto"}}) {
            ItemTyping typing{boxes};
            f.opener.answer = [&](QDialog &d) {
                // The refusal leaves the window open and the cursor in the faulty box, so both can
                // be checked before "Retornar" closes it.
                typing(d);
                [&] {
                    QCOMPARE(f.prompt.messages.last(), figureTooLargeMessage(QString::fromLatin1(field)));
                    QCOMPARE(focused(), QString::fromLatin1(box));
                }();
                click(d, "BtnRetornar");
                return d.result();
            };
            click(*s, "BtnInserir");
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM COMPPED")), 0);
        }
    }

    // The change window starts with the item's numbers; confirmed unchanged it rewrites the
    // same values. Deleting an item asks first.
    void changeAndDeleteItems()
    {
        Fixture f;
        // The product costs 9 and the item 1,25, so the cost shown in the window tells which of
        // the two it was filled from.
        f.product(QStringLiteral("000007"),
                  {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO")}, {QStringLiteral("CUSTO"), 9.0}});
        const Order o = newOrder(f.db());
        insertItem(f.db(), o.codigo, ItemValues{QStringLiteral("000007"), 2.5, 1.25, 18, 5});
        auto s = open<TFormCompras>(f);
        QStringList shown;
        f.opener.answer = [&](QDialog &d) {
            d.show();
            [&] { QVERIFY(QTest::qWaitForWindowExposed(&d)); }();
            for (const char *b : {"EditProduto", "EditQuant", "EditCusto", "EditIcm", "EditIpi"})
                shown << child<QLineEdit>(d, b)->text();
            shown << child<QLabel>(d, "LabelNome")->text();
            click(d, "BtnConfirmar");
            return d.result();
        };
        click(*s, "BtnAlterar");
        QCOMPARE(f.opener.opened, QStringList{"TFormAltItens"});
        // The name is empty because the product box has not been left yet: opening the window
        // fills in the item's numbers without looking up the product.
        QCOMPARE(shown, (QStringList{"000007", "2,5", "1,25", "18", "5", ""}));
        const Record r = f.db().select(QStringLiteral("SELECT * FROM COMPPED")).front();
        QCOMPARE(r.value(QStringLiteral("QUANT")).toDouble(), 2.5);
        QCOMPARE(r.value(QStringLiteral("CUSTO")).toDouble(), 1.25);
        QCOMPARE(r.value(QStringLiteral("ICM")).toInt(), 18);
        QCOMPARE(r.value(QStringLiteral("IPI")).toInt(), 5);
        // Items are tied to their order by its number, not by the row's id.
        QCOMPARE(r.value(QStringLiteral("CODPED")).toInt(), o.codigo);

        // The answers are used in order: the first click gets No and keeps the item, the second
        // gets Yes and deletes it.
        f.prompt.answerNo().answerYes();
        click(*s, "BtnExcluirItem");
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM COMPPED")), 1);
        click(*s, "BtnExcluirItem");
        QCOMPARE(f.prompt.questions, (QStringList{"Deseja Excluir Este Registro ?", "Deseja Excluir Este Registro ?"}));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM COMPPED")), 0);
        QCOMPARE(text(*s, "LabelTotal"), QStringLiteral("        0,00"));
    }

    // "&P-Imprimir" previews the order form of the order shown.
    void printsTheOrderForm()
    {
        Fixture f;
        f.db().exec(QStringLiteral("UPDATE EMPRESA SET SCL5 = 41"));
        const Order o = newOrder(f.db());
        // No product 000007 was created in this test; the item is stored and the form printed all
        // the same.
        insertItem(f.db(), o.codigo, ItemValues{QStringLiteral("000007"), 10, 2, 18, 10});
        auto s = open<TFormCompras>(f);
        f.opener.answer = [&](QDialog &d) {
            // Another kind of window would skip the page check silently, so the name of the opened
            // window is compared after the click.
            if (auto *p = qobject_cast<report::ReportPreview *>(&d))
                [&] { QCOMPARE(p->pageCount(), 1); }();
            return int(QDialog::Accepted);
        };
        click(*s, "BtnImprimir");
        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
        QVERIFY(f.prompt.questions.isEmpty()); // nothing changed: nothing asked
    }

    // A header changed on screen and not confirmed: printing asks to store it first; No
    // prints the stored order, Yes stores the screen's header and prints it.
    void printingAsksToStoreTheHeader()
    {
        Fixture f;
        const Order o = newOrder(f.db());
        OrderHeader stored;
        stored.prazo = QStringLiteral("30/60/90 DIAS C");
        storeOrderHeader(f.db(), o.id, stored);
        auto s = open<TFormCompras>(f);
        QStringList printed;
        // Collects the texts of the first page, which lets the test tell the stored term from the
        // one on screen in what was really laid out.
        f.opener.answer = [&](QDialog &d) {
            if (auto *p = qobject_cast<report::ReportPreview *>(&d))
                for (const auto &item : p->document().pages.front().items)
                    printed << item.text;
            return int(QDialog::Accepted);
        };
        child<QLineEdit>(*s, "EditPrazo")->setFocus();
        typeAlong({"a vista"});
        f.prompt.answerNo();
        click(*s, "BtnImprimir");
        QCOMPARE(f.prompt.questions, QStringList{"Gravar as alterações do pedido antes de imprimir?"});
        QVERIFY(printed.contains(QStringLiteral("30/60/90 DIAS C")));
        // No must leave the database alone as well as print the old term.
        QCOMPARE(findOrder(f.db(), o.codigo)->header.prazo, QStringLiteral("30/60/90 DIAS C"));
        QCOMPARE(text(*s, "EditPrazo"), QStringLiteral("A VISTA")); // the typing stays

        // The collecting lambda appends, so without this the texts of the first preview would
        // still be in the list and the last check would fail.
        printed.clear();
        f.prompt.answerYes();
        // The header is still unconfirmed after the No, so printing asks again and this Yes
        // answers it.
        click(*s, "BtnImprimir");
        QCOMPARE(findOrder(f.db(), o.codigo)->header.prazo, QStringLiteral("A VISTA"));
        QVERIFY(printed.contains(QStringLiteral("A VISTA")));
        QVERIFY(!printed.contains(QStringLiteral("30/60/90 DIAS C")));
        QVERIFY(f.prompt.done());
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TestPurchasingScreens)
#include "tst_screens.moc"
