// The supplier and client registers driven from the keyboard, checked in the database.
#include "catalogue/CatalogueFixture.h"
#include "support/ShownScreen.h"

#include "data/TableDataset.h"
#include "partners/screens/TFormCliente.h"
#include "partners/screens/TFormForne.h"
#include "shell/OperatorSession.h"

#include <QLabel>
#include <QPushButton>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// The screen type cannot be deduced from the arguments and is named at the call. The caller owns
// the screen. Declare the Fixture first, as the tests below do: locals are destroyed in reverse
// order, so the screen goes before the fixture whose context it was given.
template <typename Screen> std::unique_ptr<Screen> open(Fixture &f)
{
    return showScreen<Screen>(f.ctx);
}

// Boxes are found by object name, so renaming a widget in a screen breaks these tests at run time
// and not at compile time.
QLineEdit *edit(QWidget &s, const char *name)
{
    return child<QLineEdit>(s, name);
}

// The click is sent as mouse events to the button and not as a direct call of its handler, so the
// button's own wiring is tested too.
void click(QWidget &s, const char *name)
{
    QTest::mouseClick(child<QPushButton>(s, name), Qt::LeftButton);
}

// With no focused widget the result is an empty string. A comparison then fails with a readable
// message instead of crashing on a null pointer.
QString focused()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// SQL cannot bind table and column names as parameters, so they are put into the text and must be
// literals of the test. The code is bound as a value. It is the visible CODIGO and not the row id.
QVariant column(Fixture &f, const char *table, int code, const char *col)
{
    return f.db().scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE CODIGO = ?").arg(QLatin1String(col), QLatin1String(table)), {code});
}

} // namespace

class TestPartnerScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function. The session outlives the single test, so the
    // name is set again each time, and the supplier test expects it in OPERADOR.
    void init() { OperatorSession::current().operatorName = QStringLiteral("MARIA"); }

    // "Novo" proposes 000008 after 1, 2 and 7; the new supplier is typed from the keyboard,
    // the e-mail kept in lower case, and Enter at the end of the chain stores it.
    void newSupplierFromTheKeyboard()
    {
        Fixture f;
        for (int c : {1, 2, 7})
            f.supplier(c, QStringLiteral("F%1").arg(c));
        auto s = open<TFormForne>(f);
        // The screen opens on the supplier with the lowest code, already filled in.
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000001"));
        QCOMPARE(edit(*s, "EditNome")->text(), QStringLiteral("F1"));
        click(*s, "BtnNovo");
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000008"));
        QCOMPARE(focused(), QStringLiteral("EditCodigo"));

        // The answer is queued before the key is pressed, because the question is asked and
        // answered inside keyClick. There is no moment in between to supply it.
        f.prompt.answerYes();
        QTest::keyClick(edit(*s, "EditCodigo"), Qt::Key_Return);
        QCOMPARE(f.prompt.questions, QStringList{"Fornecedor Nao Cadastrado"});
        QCOMPARE(f.prompt.titles, QStringList{"Cadastra?"});
        QCOMPARE(focused(), QStringLiteral("EditNome"));
        // The row exists right after the Yes, before a name is typed. What follows fills in a
        // supplier that is already stored.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM FORNECEDOR WHERE CODIGO = 8")), 1);

        // Name, address, city, state, CEP, CNPJ, registration, phone, fax, e-mail, page, contact.
        const char *typed[] = {"acme ferragens",  "rua a",        "santos", "sp", "11000-000", "1", "2", "3", "4",
                               "Vendas@ACME.com", "WWW.ACME.COM", "jose"};
        // Each text goes to whatever has the focus and Enter moves on, so the list must follow the
        // focus chain box by box. One box more or less in the screen shifts all later values, and
        // the focus check after the loop then fails.
        for (const char *t : typed) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(t));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(focused(), QStringLiteral("BtnConfirme"));
        // Return on the focused button confirms the form. The columns checked next show both rules
        // for letters: name and contact in capitals, e-mail and page in small letters.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(column(f, "FORNECEDOR", 8, "NOME").toString(), QStringLiteral("ACME FERRAGENS"));
        QCOMPARE(column(f, "FORNECEDOR", 8, "EMAIL").toString(), QStringLiteral("vendas@acme.com"));
        QCOMPARE(column(f, "FORNECEDOR", 8, "PAGINA").toString(), QStringLiteral("www.acme.com"));
        QCOMPARE(column(f, "FORNECEDOR", 8, "CONTATO").toString(), QStringLiteral("JOSE"));
        QCOMPARE(column(f, "FORNECEDOR", 8, "OPERADOR").toString(), QStringLiteral("MARIA"));
        // The operator was not typed, so the box shows that the screen was refreshed from what was
        // stored.
        QCOMPARE(edit(*s, "EditOperador")->text(), QStringLiteral("MARIA"));
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000008"));
        // No question or message came up beyond the one that was prepared.
        QVERIFY(f.prompt.unexpected.isEmpty());
    }

    // The code box: an existing code shows its supplier; abc, 0 and a refused question bring
    // back the current supplier's code with the cursor still in the box.
    void supplierCodeBox()
    {
        Fixture f;
        f.supplier(1, QStringLiteral("UM"));
        f.supplier(2, QStringLiteral("DOIS"));
        auto s = open<TFormForne>(f);
        type(*s, "EditCodigo", QStringLiteral("2"));
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000002"));
        QCOMPARE(edit(*s, "EditNome")->text(), QStringLiteral("DOIS"));
        QCOMPARE(focused(), QStringLiteral("EditNome"));
        // Supplier 2 is the current one from the step above, so 000002 is the code that must
        // return. Neither text leads to the question about a new supplier.
        for (const char *t : {"abc", "0"}) {
            type(*s, "EditCodigo", QString::fromLatin1(t));
            QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000002"));
            QCOMPARE(focused(), QStringLiteral("EditCodigo"));
        }
        // Code 9 is a valid number that nobody has, so it does reach the question. The No must
        // leave the two suppliers as they were.
        f.prompt.answerNo();
        type(*s, "EditCodigo", QStringLiteral("9"));
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000002"));
        QCOMPARE(focused(), QStringLiteral("EditCodigo"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM FORNECEDOR")), 2);
        QVERIFY(f.prompt.done());
    }

    // Moving to another supplier stores what was typed; "Novo" and "Localizar" drop it.
    void whenTypedChangesAreStored()
    {
        Fixture f;
        for (int c : {1, 2, 3})
            f.supplier(c, QStringLiteral("F%1").arg(c));
        auto s = open<TFormForne>(f);
        // The name is changed without "Confirma", so the move to the next supplier is the only
        // thing that can store it.
        type(*s, "EditNome", QStringLiteral("PRIMEIRO"), false);
        click(*s, "BtnProximo");
        QCOMPARE(column(f, "FORNECEDOR", 1, "NOME").toString(), QStringLiteral("PRIMEIRO"));
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000002"));

        // The screen now stands on supplier 2. Its name must still be F2 after "Novo", although
        // the box held PERDIDO.
        type(*s, "EditNome", QStringLiteral("PERDIDO"), false);
        click(*s, "BtnNovo");
        QCOMPARE(column(f, "FORNECEDOR", 2, "NOME").toString(), QStringLiteral("F2"));

        // This stands in for the search dialog, which is never shown. The choice reaches the
        // screen through the shared text CodigoSelecionado() together with the Accepted result, so
        // both must be set before the button is clicked.
        f.opener.answer = [](QDialog &) {
            CodigoSelecionado() = QStringLiteral("3");
            return int(QDialog::Accepted);
        };
        // "Novo" left the screen on a new code. Going back to supplier 2 gives the typing a stored
        // row that it could wrongly overwrite.
        type(*s, "EditCodigo", QStringLiteral("2"));
        type(*s, "EditNome", QStringLiteral("PERDIDO"), false);
        click(*s, "BtnLocalizar");
        QCOMPARE(f.opener.opened, QStringList{"FormBuscaFor"});
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000003"));
        QCOMPARE(edit(*s, "EditNome")->text(), QStringLiteral("F3"));
        QCOMPARE(column(f, "FORNECEDOR", 2, "NOME").toString(), QStringLiteral("F2"));
    }

    // A store the database refuses shows its message and keeps what was typed.
    void refusedStoreKeepsTheTyping()
    {
        Fixture f;
        f.supplier(1, QStringLiteral("UM"));
        // The trigger refuses updates whose city is 'X'. The supplier was inserted before it
        // existed, and reading the row when the screen opens is not affected.
        f.db().exec(QStringLiteral("CREATE EXCEPTION RECUSA 'fornecedor recusado'"));
        f.db().exec(QStringLiteral("CREATE TRIGGER FORNECEDOR_RECUSA FOR FORNECEDOR BEFORE UPDATE AS "
                                   "BEGIN IF (NEW.CIDADE = 'X') THEN EXCEPTION RECUSA; END"));
        auto s = open<TFormForne>(f);
        // Only the city causes the refusal. The name is typed along with it to show two things: it
        // stays in the box, and it does not reach the table by itself.
        type(*s, "EditNome", QStringLiteral("NOVO NOME"), false);
        type(*s, "EditCidade", QStringLiteral("X"), false);
        click(*s, "BtnConfirme");
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY(f.prompt.messages[0].contains(QStringLiteral("fornecedor recusado")));
        QCOMPARE(edit(*s, "EditNome")->text(), QStringLiteral("NOVO NOME"));
        QCOMPARE(column(f, "FORNECEDOR", 1, "NOME").toString(), QStringLiteral("UM"));
    }

    // Excluir deletes the supplier alone and shows the next one; after the last, the one before.
    void deleteSupplier()
    {
        Fixture f;
        // The gap between 2 and 7 matters: after 2 is deleted the next supplier is 7, which a
        // plain step of one in the code would miss.
        for (int c : {1, 2, 7})
            f.supplier(c, QStringLiteral("F%1").arg(c));
        f.product(QStringLiteral("000001"), {{QStringLiteral("FORNECEDOR"), 2}});
        auto s = open<TFormForne>(f);
        type(*s, "EditCodigo", QStringLiteral("2"));
        // Each deletion asks once, so an answer is queued before each click and not once for both.
        f.prompt.answerYes();
        click(*s, "BtnExcluir");
        QCOMPARE(f.prompt.questions, QStringList{"Deseja Excluir Este Registro ?"});
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000007"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM FORNECEDOR WHERE CODIGO = 2")), 0);
        // The product keeps its supplier code 2 although that supplier is gone.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE FORNECEDOR = 2")), 1);
        // Supplier 7 is now the last. With 2 already deleted, the one before it is 1.
        f.prompt.answerYes();
        click(*s, "BtnExcluir");
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000001"));
    }

    // The client count follows "Confirma / Alterar"; the phone box writes FAX.
    void newClientAndItsCount()
    {
        Fixture f;
        for (int c = 1; c <= 12; ++c)
            f.client(c, QStringLiteral("C%1").arg(c));
        auto s = open<TFormCliente>(f);
        // The label belongs to the screen, so the pointer stays valid while s lives, and reading
        // it again later shows the current text.
        auto *count = child<QLabel>(*s, "LabelQuant");
        QCOMPARE(count->text(), QStringLiteral("Quant Clientes.: 12"));
        click(*s, "BtnNovo");
        // The client's "Novo" leaves the code box empty, where the supplier's proposes the next
        // number. The user has to choose the code.
        QCOMPARE(edit(*s, "EditCodigo")->text(), QString());
        QCOMPARE(focused(), QStringLiteral("EditCodigo"));
        f.prompt.answerYes();
        QTest::keyClicks(edit(*s, "EditCodigo"), QStringLiteral("13"));
        QTest::keyClick(edit(*s, "EditCodigo"), Qt::Key_Return);
        QCOMPARE(f.prompt.questions, QStringList{"Cliente Nao Cadastrado"});
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000013"));
        QCOMPARE(focused(), QStringLiteral("EditNome"));
        // The label still reads 12 after the Yes, although the code is already accepted. It
        // changes to 13 only once the form has been confirmed below.
        QCOMPARE(count->text(), QStringLiteral("Quant Clientes.: 12"));
        // The eight texts follow the client's own focus chain, which is shorter than the
        // supplier's and ends at the phone box.
        for (const char *t : {"maria silva", "rua b", "campinas", "sp", "13000-000", "123", "456", "(19) 3333-4444"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(t));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(focused(), QStringLiteral("BtnConfirme"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(count->text(), QStringLiteral("Quant Clientes.: 13"));
        QCOMPARE(column(f, "CLIENTES", 13, "NOME").toString(), QStringLiteral("MARIA SILVA"));
        QCOMPARE(column(f, "CLIENTES", 13, "FAX").toString(), QStringLiteral("(19) 3333-4444"));
        QVERIFY(column(f, "CLIENTES", 13, "FONE").isNull());

        // An existing code is typed without its zeros and shown with them. It raises no question,
        // which the check for unexpected prompts confirms.
        type(*s, "EditCodigo", QStringLiteral("5"));
        QCOMPARE(edit(*s, "EditCodigo")->text(), QStringLiteral("000005"));
        QCOMPARE(edit(*s, "EditNome")->text(), QStringLiteral("C5"));
        QVERIFY(f.prompt.unexpected.isEmpty());
    }

    // A code with decimals is refused with a message and no row; No empties the box.
    void clientCodeRefusals()
    {
        Fixture f;
        f.client(1, QStringLiteral("UM"));
        auto s = open<TFormCliente>(f);
        // Even with a Yes ready, "5,5" creates nothing: one message quotes the typed text and the
        // table keeps its single client.
        f.prompt.answerYes();
        type(*s, "EditCodigo", QStringLiteral("5,5"));
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY2(f.prompt.messages[0].contains(QStringLiteral("5,5")), qPrintable(f.prompt.messages[0]));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")), 1);
        // After a No this screen empties the box, while the supplier screen puts the current code
        // back. The cursor stays in the box and the screen stays open.
        f.prompt.answerNo();
        type(*s, "EditCodigo", QStringLiteral("9"));
        QCOMPARE(edit(*s, "EditCodigo")->text(), QString());
        QCOMPARE(focused(), QStringLiteral("EditCodigo"));
        QVERIFY(s->isVisible());
    }

    // "Novo" and then leaving the empty code box closes the screen.
    void emptyClientCodeCloses()
    {
        Fixture f;
        f.client(1, QStringLiteral("UM"));
        auto s = open<TFormCliente>(f);
        // "Novo" is needed first: it empties the box, so Return then leaves it with nothing typed.
        click(*s, "BtnNovo");
        QTest::keyClick(edit(*s, "EditCodigo"), Qt::Key_Return);
        QVERIFY(!s->isVisible());
        // The unique_ptr still owns the closed dialog, so its result can be read. It closes as a
        // cancel, and without any question.
        QCOMPARE(s->result(), int(QDialog::Rejected));
        QVERIFY(f.prompt.done() && f.prompt.unexpected.isEmpty());
    }
};

// Widgets and keyboard focus need a full QApplication, so this main differs from the one used by
// tests without a window.
QTEST_MAIN(TestPartnerScreens)
#include "tst_screens.moc"
