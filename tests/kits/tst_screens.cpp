// The kit screen driven from the keyboard, over the run's shared kit datasets, checked in
// the database.
#include "catalogue/CatalogueFixture.h"
#include "support/ShownScreen.h"

#include "data/SharedDatasets.h"
#include "data/TableDataset.h"
#include "kits/Kits.h"
#include "kits/screens/TFormKit.h"
#include "kits/screens/TFormVerKits.h"
#include "ui/NumberDelegate.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Drives the kit screen as a user would, by clicks and keys on widgets found by object name, and
// reads the outcome back from the widgets and with SQL. A test builds this fixture, seeds it with
// recipe(), and then opens TFormKit on the fixture's context, so the rows are there when the first
// kit is shown. The screen works on the SharedDatasets held here, which lets a test look at their
// state after the screen has gone. Prompts and dialogs go through the fixture's prompt and opener,
// where answers are set beforehand and messages and opened names are read afterwards.
struct KitFixture : Fixture {
    // Built after the Fixture base, so db() is ready for it, and destroyed before that base.
    SharedDatasets tables{db()};
    // The context keeps a plain pointer to the member, so the fixture must outlive the screens
    // opened on it; tests declare it first for that reason.
    KitFixture() { ctx.tables = &tables; }
    // Kit K1: 2 × 000001 (1,50) and 0,5 × 000002 (10,00), value 20; kit K2 without components.
    void recipe()
    {
        // These costs give K1 a cost of 2 × 1,50 + 0,5 × 10,00 = 8,00, the figure the tests start
        // from.
        product(QStringLiteral("000001"),
                {{QStringLiteral("NOME"), QStringLiteral("PRODUTO A")}, {QStringLiteral("CUSTO"), 1.5}});
        product(QStringLiteral("000002"),
                {{QStringLiteral("NOME"), QStringLiteral("PRODUTO B")}, {QStringLiteral("CUSTO"), 10}});
        // K2 goes in before K1, so a screen that followed the order of insertion instead of the
        // code would open on the wrong kit.
        createKit(db(), QStringLiteral("K2"), QStringLiteral("SEGUNDO"), QStringLiteral("1"));
        createKit(db(), QStringLiteral("K1"), QStringLiteral("CESTA"), QStringLiteral("20"));
        addComponent(db(), QStringLiteral("K1"), QStringLiteral("000001"), QStringLiteral("PRODUTO A"),
                     QStringLiteral("2"));
        addComponent(db(), QStringLiteral("K1"), QStringLiteral("000002"), QStringLiteral("PRODUTO B"),
                     QStringLiteral("0,5"));
    }
};

// Reads a label or an edit box by the same call: the typed label search gives null when the name
// belongs to another kind of widget, and the line edit is then looked up.
QString text(QWidget &s, const char *name)
{
    if (auto *l = s.findChild<QLabel *>(QString::fromLatin1(name)))
        return l->text();
    return child<QLineEdit>(s, name)->text();
}

void click(QWidget &s, const char *name)
{
    QTest::mouseClick(child<QPushButton>(s, name), Qt::LeftButton);
}

// With no focus the result is an empty string, so a comparison fails with a readable message
// instead of a null pointer being followed.
QString focused()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Fills a chain of boxes, one text each, ending each with Enter. The focus widget is asked for
// again before every step because Enter may have moved it. Some widget must already have the
// focus, and text already in a box is not cleared first.
void typeAlong(const QStringList &texts)
{
    for (const QString &t : texts) {
        QTest::keyClicks(QApplication::focusWidget(), t);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
}

// Counts the component lines of the kit on screen, through the grid's model.
int rows(QWidget &s)
{
    return child<QTableView>(s, "GridComponentes")->model()->rowCount();
}

// Matches both texts exactly, the "&" of the shortcut included, and triggers the first entry
// found. QFAIL leaves this helper alone: the test is marked as failed, but its caller runs on.
void menu(QWidget &s, const QString &top, const QString &entry)
{
    for (QAction *a : s.findChild<QMenuBar *>()->actions())
        if (a->text() == top)
            for (QAction *e : a->menu()->actions())
                if (e->text() == entry) {
                    e->trigger();
                    return;
                }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + entry));
}

} // namespace

// Each slot builds its own fixture and screen as locals, so it does not lean on what another slot
// left. The screen is declared after the fixture and is therefore destroyed before it.
class TestKitScreen : public QObject {
    Q_OBJECT
private slots:
    // Kits walk in code order; each shows its own components and its cost, which follows the
    // products' current costs.
    void navigationAndCost()
    {
        KitFixture f;
        f.recipe();
        auto s = showScreen<TFormKit>(f.ctx);
        QCOMPARE(s->windowTitle(), QStringLiteral(".: Composição de Custo :."));
        QCOMPARE(text(*s, "EditCodigo"), QStringLiteral("K1"));
        QCOMPARE(text(*s, "EditNome"), QStringLiteral("CESTA"));
        QCOMPARE(text(*s, "EditValor"), QStringLiteral("20,00"));
        // The cost is padded on the left to twelve characters: eight spaces before 8,00 here,
        // seven before 14,00 in components().
        QCOMPARE(text(*s, "LabelCusto"), QStringLiteral("        8,00"));
        QCOMPARE(rows(*s), 2);
        auto *grid = child<QTableView>(*s, "GridComponentes");
        // Row 1, column 2 is the quantity of the second component, 000002.
        const QModelIndex half = grid->model()->index(1, 2);
        auto *numbers = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForIndex(half));
        // The C locale would write a point, so the comma has to come from the delegate itself.
        QCOMPARE(numbers->displayText(half.data(), QLocale::c()), QStringLiteral("0,5"));
        click(*s, "BtnProximo");
        QCOMPARE(text(*s, "EditCodigo"), QStringLiteral("K2"));
        QCOMPARE(rows(*s), 0);
        QCOMPARE(text(*s, "LabelCusto"), QStringLiteral("        0,00"));
        // The cost changes behind the screen's back while K2 is shown. Returning to K1 must work
        // it out again from the product: 2 × 1,50 + 0,5 × 12,00 = 9,00.
        f.db().exec(QStringLiteral("UPDATE PRODUTOS SET CUSTO = 12 WHERE CODIGO = '000002'"));
        click(*s, "BtnPrimeiro");
        QCOMPARE(text(*s, "LabelCusto"), QStringLiteral("        9,00"));
        // The cost is for display; the kit's stored value stays at 20 although the cost moved.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT VALOT FROM KITMASTER WHERE CODIGO = 'K1'")).toDouble(), 20.0);
    }

    // Name and value edits are stored when another kit is shown, and dropped when the screen
    // closes; the component filter is lifted then.
    void editsStoredOnNavigation()
    {
        KitFixture f;
        f.recipe();
        {
            // The block ends the screen's life before the checks, so they see what closing did,
            // while the datasets live on in the fixture.
            auto s = showScreen<TFormKit>(f.ctx);
            // Typed in small letters and expected in capitals in the database.
            type(*s, "EditNome", QStringLiteral("cesta nova"));
            QCOMPARE(focused(), QStringLiteral("EditValor"));
            // A decimal point is accepted as well as the comma the screen shows, and is stored as
            // 25.5.
            type(*s, "EditValor", QStringLiteral("25.5"), false);
            click(*s, "BtnProximo");
            // This edit belongs to K2 and no navigation follows it, so closing the screen must
            // leave SEGUNDO in the table.
            type(*s, "EditNome", QStringLiteral("PERDIDO"), false);
        }
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT NOME FROM KITMASTER WHERE CODIGO = 'K1'")).toString(),
                 QStringLiteral("CESTA NOVA"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT VALOT FROM KITMASTER WHERE CODIGO = 'K1'")).toDouble(), 25.5);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT NOME FROM KITMASTER WHERE CODIGO = 'K2'")).toString(),
                 QStringLiteral("SEGUNDO"));
        // The dataset is shared, so a filter left behind would hide other kits' components from
        // its next user.
        QVERIFY(!f.tables.TabKitProd.isFiltered());
    }

    // The new-kit panel: the code cut to 10, an unreadable value stored as 0, the new kit
    // shown with the cursor in its name; a code in use is refused and the panel hides.
    void newKitPanel()
    {
        KitFixture f;
        f.recipe();
        auto s = showScreen<TFormKit>(f.ctx);
        auto *panel = child<QWidget>(*s, "PanelNovoKit");
        QVERIFY(!panel->isVisible());
        click(*s, "BtnNovoKit");
        QVERIFY(panel->isVisible());
        QCOMPARE(text(*s, "EditNovoValor"), QStringLiteral("0"));
        // While the panel is open the cost reads zero, as the new kit has no components; returning
        // brings back K1's 8,00.
        QCOMPARE(text(*s, "LabelCusto"), QStringLiteral("        0,00"));
        QCOMPARE(focused(), QStringLiteral("EditNovoCodigo"));
        click(*s, "BtnConfirmarNovo"); // an empty code does nothing
        QVERIFY(panel->isVisible());
        click(*s, "BtnRetornarNovo");
        QVERIFY(!panel->isVisible());
        QCOMPARE(text(*s, "LabelCusto"), QStringLiteral("        8,00"));
        click(*s, "BtnNovoKit");
        // typeAlong() types into whatever has the focus, so the code box is given it explicitly
        // after the button click.
        child<QLineEdit>(*s, "EditNovoCodigo")->setFocus();
        // The box opens holding "0"; it is emptied so that "abc" is its whole content.
        child<QLineEdit>(*s, "EditNovoValor")->clear();
        // The three Enters walk from code to name to value and on to the confirm button, which the
        // next Enter presses.
        typeAlong({"kit-cafe-da-manha", "cafe", "abc"});
        QCOMPARE(focused(), QStringLiteral("BtnConfirmarNovo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!panel->isVisible());
        QCOMPARE(text(*s, "EditCodigo"), QStringLiteral("KIT-CAFE-D"));
        QCOMPARE(text(*s, "EditNome"), QStringLiteral("CAFE"));
        QCOMPARE(focused(), QStringLiteral("EditNome"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT VALOT FROM KITMASTER WHERE CODIGO = 'KIT-CAFE-D'")).toDouble(),
                 0.0);

        click(*s, "BtnNovoKit");
        child<QLineEdit>(*s, "EditNovoCodigo")->setFocus();
        // Small letters again: "k1" has to be recognised as the existing K1.
        typeAlong({"k1"});
        click(*s, "BtnConfirmarNovo");
        // The whole list is compared, so the empty code confirmed earlier must have passed without
        // a message.
        QCOMPARE(f.prompt.messages, QStringList{"  Codigo ja em Uso....  "});
        QVERIFY(!panel->isVisible());
        // K1, K2 and KIT-CAFE-D; the refused K1 added nothing.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM KITMASTER")), 3);
    }

    // Components from the keyboard: Enter in the product box skips the name, Enter in the
    // quantity presses "Confirma"; an unknown product is refused; nothing is added without a
    // product or a quantity; deleting asks first.
    void components()
    {
        KitFixture f;
        f.recipe();
        // The name is longer than twenty characters, to show the cut in the name box below.
        f.product(QStringLiteral("000003"), {{QStringLiteral("NOME"), QStringLiteral("ACUCAR REFINADO UNIAO 1KG")},
                                             {QStringLiteral("CUSTO"), 4.0}});
        auto s = showScreen<TFormKit>(f.ctx);
        click(*s, "BtnNovoProd");
        QCOMPARE(focused(), QStringLiteral("EditProduto"));
        typeAlong({"99"});
        QCOMPARE(f.prompt.messages, QStringList{"         Produto não localizado          "});
        QCOMPARE(focused(), QStringLiteral("EditProduto"));
        // The typed code is padded to six digits even when no such product exists.
        QCOMPARE(text(*s, "EditProduto"), QStringLiteral("000099"));

        // The refused 000099 is still in the box, so it is selected for the next typing to replace
        // it.
        child<QLineEdit>(*s, "EditProduto")->selectAll();
        typeAlong({"3"});
        QCOMPARE(text(*s, "EditProduto"), QStringLiteral("000003"));
        QCOMPARE(text(*s, "EditNomeProduto"), QStringLiteral("ACUCAR REFINADO UNIA"));
        QCOMPARE(focused(), QStringLiteral("EditQuantidade"));
        typeAlong({"1.5"});
        QCOMPARE(focused(), QStringLiteral("BtnConfirma"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(rows(*s), 3);
        // 8,00 plus 1,5 × 4,00 for the new component.
        QCOMPARE(text(*s, "LabelCusto"), QStringLiteral("       14,00"));
        QCOMPARE(text(*s, "EditProduto"), QString());
        QCOMPARE(text(*s, "EditQuantidade"), QString());
        const Record r = f.db().select(QStringLiteral("SELECT * FROM KITPROD WHERE CODPROD = '000003'")).front();
        // The new row takes the code of the kit on screen.
        QCOMPARE(r.value(QStringLiteral("CODIGO")).toString(), QStringLiteral("K1"));
        QCOMPARE(r.value(QStringLiteral("QUANT")).toDouble(), 1.5);

        // No quantity, or no product: nothing added, nothing said.
        click(*s, "BtnNovoProd");
        typeAlong({"3"});
        click(*s, "BtnConfirma");
        QCOMPARE(rows(*s), 3);

        auto *grid = child<QTableView>(*s, "GridComponentes");
        // Row 2 is the component just added; removing it brings the cost back to 8,00.
        grid->setCurrentIndex(grid->model()->index(2, 0));
        // Answers are used in the order queued: the first click is declined and keeps three rows,
        // the second is accepted and leaves two.
        f.prompt.answerNo().answerYes();
        click(*s, "BtnExcluirComponente");
        QCOMPARE(rows(*s), 3);
        click(*s, "BtnExcluirComponente");
        QCOMPARE(rows(*s), 2);
        QCOMPARE(text(*s, "LabelCusto"), QStringLiteral("        8,00"));
        // The one message is the unknown product from the start, so neither the confirmation
        // without a quantity nor the delete questions count here.
        QCOMPARE(f.prompt.messages.size(), 1);
    }

    // Deleting a kit takes its components; the next kit is shown, the one before after the last.
    void deleteKits()
    {
        KitFixture f;
        f.recipe();
        // A third kit leaves K2 with a neighbour on both sides: deleting K1 moves forward to it,
        // deleting the last, K3, moves back to it.
        createKit(f.db(), QStringLiteral("K3"), QStringLiteral("TERCEIRO"), QStringLiteral("1"));
        auto s = showScreen<TFormKit>(f.ctx);
        f.prompt.answerYes();
        click(*s, "BtnExcluirKit");
        QCOMPARE(text(*s, "EditCodigo"), QStringLiteral("K2"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM KITPROD WHERE CODIGO = 'K1'")), 0);
        click(*s, "BtnUltimo");
        f.prompt.answerYes();
        click(*s, "BtnExcluirKit");
        QCOMPARE(text(*s, "EditCodigo"), QStringLiteral("K2"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM KITMASTER")), 1);
    }

    // The kit list moves the kit on screen; the two reports open their preview.
    // A value typed wrong is refused with a message, and the kit keeps its stored value.
    void valueTypoKeepsTheStoredValue()
    {
        KitFixture f;
        f.recipe();
        f.db().exec(QStringLiteral("UPDATE KITMASTER SET VALOT = 12.5 WHERE CODIGO = 'K1'"));
        auto s = showScreen<TFormKit>(f.ctx);
        QCOMPARE(text(*s, "EditValor"), QStringLiteral("12,50"));
        // The last character is a letter o, not a zero. Unlike the new-kit panel, which stores an
        // unreadable value as 0, an existing kit must not lose its value this way.
        type(*s, "EditValor", QStringLiteral("15,5o"), false);
        click(*s, "BtnProximo");
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY2(f.prompt.messages.front().contains(QStringLiteral("15,5o")), qPrintable(f.prompt.messages.front()));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT VALOT FROM KITMASTER WHERE CODIGO = 'K1'")).toDouble(), 12.5);
        QCOMPARE(text(*s, "EditValor"), QStringLiteral("15,5o")); // the typing stays to be corrected
    }

    void listAndReports()
    {
        KitFixture f;
        f.recipe();
        f.db().exec(QStringLiteral("UPDATE KITMASTER SET VALOT = 12.5 WHERE CODIGO = 'K2'"));
        auto s = showScreen<TFormKit>(f.ctx);
        QStringList values;
        // Takes the place of running the dialog: it gets the dialog, works it by keyboard and
        // hands back its result. It writes to `values` by reference, so that list must still exist
        // when the menu entry is triggered.
        f.opener.answer = [&](QDialog &d) {
            d.show();
            auto *grid = child<QTableView>(d, "GridKits");
            // Every value by the column's pattern, whatever the number.
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                values
                    << qobject_cast<NumberDelegate *>(grid->itemDelegateForColumn(2))->text(grid->model()->index(r, 2));
            grid->setFocus();
            // Down goes from K1 to K2, the kit expected on the screen afterwards.
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_X);
            return d.result();
        };
        menu(*s, QStringLiteral("&1-Manutenção"), QStringLiteral("&A-Visualizar Arquivos"));
        QCOMPARE(f.opener.opened, QStringList{"TFormVerKits"});
        QCOMPARE(values, (QStringList{"20,00", "12,50"}));
        QCOMPARE(text(*s, "EditCodigo"), QStringLiteral("K2"));
        // K2 has no components, so an empty grid shows that the components followed the kit.
        QCOMPARE(rows(*s), 0);

        // The function above looks for GridKits, so it is taken off before the report previews are
        // opened.
        f.opener.answer = {};
        menu(*s, QStringLiteral("&2-Relatórios"), QStringLiteral("&A-Relatorios dos Kits"));
        menu(*s, QStringLiteral("&2-Relatórios"), QStringLiteral("&B-Imprimir Composição"));
        QCOMPARE(f.opener.opened, (QStringList{"TFormVerKits", "ReportPreview", "ReportPreview"}));
        QVERIFY(f.prompt.unexpected.isEmpty());
    }
};

// The class is declared in a source file, so its generated meta-object code has to be included
// after it.
QTEST_MAIN(TestKitScreen)
#include "tst_screens.moc"
