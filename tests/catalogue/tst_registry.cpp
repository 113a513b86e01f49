// The product registry driven through its widgets: code normalisation and creation, the
// automatic numbering, what is shown beside a product, confirm with the log and the
// initial stock, delete with the stock card, clone and the supplier choice.
#include "CatalogueFixture.h"

#include "catalogue/screens/TFormLcPro.h"
#include "catalogue/screens/TFormProd.h"
#include "data/Helpers.h"
#include "data/TableDataset.h"
#include "shell/OperatorSession.h"
#include "stock/Posting.h"
#include "ui/NumberDelegate.h"
#include "ui/ScreenRegistry.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// The initial stock dialog belongs to the stock screens; here a stand-in that the opener
// answers by seeding the stock the way the dialog does.
struct InitialStock {
    // The codes the dialog was opened for, in order. An empty list proves that no initial stock
    // was asked for.
    QStringList codes;
    double quantity = 5;
    // When false, the opener still records the code but leaves the stock as it was.
    bool seed = true;
};

// The fixture with a registry screen on top. Being a member of the derived class, the screen is
// destroyed before the Fixture base, so it never outlives the context it was built with.
struct Registry : Fixture {
    InitialStock stock;
    std::unique_ptr<TFormProd> screen;

    Registry()
    {
        // Stands in for running a dialog: it takes the code from CodigoSelecionado(), where the
        // screen has put it, and reports Accepted. The lambda holds this object's address, so a
        // Registry must stay where it was built. A test may put its own answer in its place.
        opener.answer = [this](QDialog &d) {
            if (d.objectName() == QLatin1String("FormEstIni")) {
                stock.codes << CodigoSelecionado();
                if (stock.seed)
                    DefinirEstoqueInicial(db(), CodigoSelecionado(), stock.quantity, QDate(2009, 1, 2));
            }
            return int(QDialog::Accepted);
        };
    }
    // Call this after the products are inserted, since the screen reads its list on opening. The
    // helpers below dereference the screen and need this call first.
    TFormProd &open()
    {
        screen = std::make_unique<TFormProd>(ctx);
        screen->show();
        return *screen;
    }
    QString text(const char *name) { return child<QLineEdit>(*screen, name)->text(); }
    QString label(const char *name) { return child<QLabel>(*screen, name)->text(); }
    void click(const char *name) { QTest::mouseClick(child<QPushButton>(*screen, name), Qt::LeftButton); }
    // Reads the stored value past the screen, so a test can tell what was written from what is
    // merely shown. A column name cannot be a query parameter and is joined into the text, while
    // the code is bound.
    QVariant column(const QString &code, const QString &col)
    {
        return db().scalar(QStringLiteral("SELECT ") + col + QStringLiteral(" FROM PRODUTOS WHERE CODIGO = ?"), {code});
    }
};

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    // Registers a plain dialog as the initial stock screen. Its object name is what the opener's
    // answer looks for. The operator's name is set for the whole run and turns up again in the log
    // check of confirmExisting.
    void initTestCase()
    {
        registerScreen(QStringLiteral("TFormEstIni"), [](AppContext &, QWidget *parent) -> QWidget * {
            auto *d = new QDialog(parent);
            d->setObjectName(QStringLiteral("FormEstIni"));
            return d;
        });
        OperatorSession::current().operatorName = QStringLiteral("BRENVIK");
    }

    // A code that reads as a whole number is padded to six digits, and other text is only trimmed.
    // The sign decides nothing about that: "+5" loses it, while "-5" keeps it in front of the six
    // digits as "-000005".
    void typedCode_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // -1 no question expected, 0 No, 1 Yes
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("rows"); // rows of the normalised code afterwards
        QTest::newRow("7 finds 000007") << QStringList{"000001", "000007"} << "7" << -1 << "000007" << 1;
        QTest::newRow("7 created as 000007") << QStringList{"000001"} << "7" << 1 << "000007" << 1;
        // After No the field goes back to the product shown before, and the refused code has no
        // row.
        QTest::newRow("No leaves the catalogue") << QStringList{"000001"} << "7" << 0 << "000001" << 0;
        QTest::newRow("letters only trimmed") << QStringList{"000001"} << "  AB-1 " << 1 << "AB-1" << 1;
        QTest::newRow("+5 finds 000005") << QStringList{"000001", "000005"} << "+5" << -1 << "000005" << 1;
        QTest::newRow("-5 is a number too") << QStringList{"000001"} << "-5" << 1 << "-000005" << 1;
    }
    void typedCode()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(int, rows);
        Registry r;
        for (const QString &c : existing)
            r.product(c, {{"NOME", "PRODUTO " + c}});
        // The answer has to be queued before the code is typed, because the question comes during
        // the typing. For -1 nothing is queued and the number of questions must stay zero.
        if (answer == 1)
            r.prompt.answerYes();
        else if (answer == 0)
            r.prompt.answerNo();
        auto &s = r.open();
        type(s, "EditCodigo", typed);
        QCOMPARE(r.prompt.unexpected, QStringList());
        QCOMPARE(r.prompt.questions.size(), answer < 0 ? 0 : 1);
        if (answer >= 0) {
            QCOMPARE(r.prompt.questions.first(), QStringLiteral("Produto nao Localizado, Cadastra?"));
            QCOMPARE(r.prompt.titles.first(), QStringLiteral("Aviso"));
        }
        QCOMPARE(r.text("EditCodigo"), shown);
        // After No the field shows the old product again, so the refused code has to be worked out
        // from the typed text to check that it has no row.
        const QString code = answer == 0 ? normaliseProductCode(typed) : shown;
        QCOMPARE(r.count("SELECT COUNT(*) FROM PRODUTOS WHERE CODIGO = ?", {code}), rows);
        // Cloning is offered for a product just created, not for one that was found.
        QCOMPARE(child<QPushButton>(s, "BtnClonar")->isEnabled(), answer == 1);
        QCOMPARE(s.registeringNew(), answer == 1);
        // A code that was found or created moves the cursor on to the next field. A refused one
        // leaves it in the code field for another try.
        if (answer != 0)
            QCOMPARE(s.focusWidget(), child<QWidget>(s, "EditReferencia"));
        else
            QCOMPARE(s.focusWidget(), child<QWidget>(s, "EditCodigo"));
    }

    // Typing another code while the shown product holds typed changes: they are stored,
    // whether the code is then created, refused or found only after rereading the list.
    void typingAnotherCodeKeepsTheChanges_data()
    {
        QTest::addColumn<int>("answer"); // -1 the code exists, 0 No, 1 Yes
        QTest::newRow("new code created") << 1;
        QTest::newRow("new code refused") << 0;
        QTest::newRow("made by another station") << -1;
    }
    // The name is typed but never confirmed, so leaving the product by way of the code field must
    // itself store it.
    void typingAnotherCodeKeepsTheChanges()
    {
        QFETCH(int, answer);
        Registry r;
        r.product("000001", {{"NOME", "ALICATE"}, {"ESTGERAL", 1.0}});
        auto &s = r.open();
        // Inserted after the screen has read its list, so the code is found only by reading the
        // list again, and no question may be asked.
        if (answer < 0)
            r.product("000007", {{"NOME", "TRENA"}}); // not in the list the screen read
        else if (answer == 1)
            r.prompt.answerYes();
        else
            r.prompt.answerNo();
        type(s, "EditNome", "alicate de bico");
        type(s, "EditCodigo", "7");
        QCOMPARE(r.prompt.unexpected, QStringList());
        QCOMPARE(r.prompt.messages, QStringList());
        QCOMPARE(r.column("000001", "NOME").toString(), QStringLiteral("ALICATE DE BICO"));
        QCOMPARE(r.text("EditCodigo"), answer == 0 ? QStringLiteral("000001") : QStringLiteral("000007"));
        // What the name field holds tells the three outcomes apart: the changed text of the old
        // product after No, the other station's product, or nothing for a row just created.
        QCOMPARE(r.text("EditNome"), answer == 0  ? QStringLiteral("ALICATE DE BICO")
                                     : answer < 0 ? QStringLiteral("TRENA")
                                                  : QString());
    }

    // A product created and then left for another (by a click in the list, a typed code or
    // the search) is no longer being registered: Confirme on the other opens no initial
    // stock and leaves its stock alone, and the clone button goes off.
    void newProductEndsWhenAnotherIsShown_data()
    {
        // Names the way the new product is left. The test branches on this text, and whatever is
        // neither "list" nor "code" goes through the search.
        QTest::addColumn<QString>("how");
        QTest::newRow("list click") << "list";
        QTest::newRow("typed code") << "code";
        QTest::newRow("search") << "search";
    }
    // The list shows every sale price by the column's pattern, whole or not.
    void listShowsPricesByThePattern()
    {
        Registry r;
        r.product("000001", {{"VALOR", 1.5}});
        r.product("000002", {{"VALOR", 2.0}});
        r.product("000003", {{"VALOR", 12.25}});
        // No price is given here, which must show as an empty cell and not as 0,00.
        r.product("000004");
        auto &s = r.open();
        auto *grid = child<QTableView>(s, "GridProdutos");
        // The pattern belongs to the delegate and not to the model, so the texts are asked of the
        // delegate of column 2. The cast gives null if the column has a delegate of another kind.
        auto *prices = qobject_cast<NumberDelegate *>(grid->itemDelegateForColumn(2));
        QVERIFY(prices);
        QStringList shown;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            shown << prices->text(grid->model()->index(row, 2));
        QCOMPARE(shown, (QStringList{"1,50", "2,00", "12,25", ""}));
    }

    // Each way of leaving must end on 000001 with the registration over. Its stock of 7 is already
    // set, so an initial stock dialog on Confirme could come just from a registration that was
    // still running.
    void newProductEndsWhenAnotherIsShown()
    {
        QFETCH(QString, how);
        Registry r;
        r.product("000001", {{"NOME", "ALICATE"}, {"ESTGERAL", 7.0}});
        auto &s = r.open();
        r.prompt.answerYes();
        type(s, "EditCodigo", "9");
        QVERIFY(s.registeringNew());
        auto *grid = child<QTableView>(s, "GridProdutos");
        if (how == "list") {
            // A real click at the middle of the cell goes through the mouse handling an operator
            // would use, unlike setting the current index.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, 1)).center());
        } else if (how == "code") {
            type(s, "EditCodigo", "1");
        } else {
            // The dialog is never shown to anyone: rejecting it is enough, because closing hands
            // back the code under its cursor in any case.
            r.opener.answer = [](QDialog &d) {
                d.reject(); // the first by code is under the cursor
                return int(QDialog::Rejected);
            };
            r.click("BtnLocNome");
        }
        QCOMPARE(r.text("EditCodigo"), QStringLiteral("000001"));
        QVERIFY(!s.registeringNew());
        QVERIFY(!child<QPushButton>(s, "BtnClonar")->isEnabled());
        r.click("BtnConfirme");
        QCOMPARE(r.prompt.unexpected, QStringList());
        QCOMPARE(r.stock.codes, QStringList());
        QCOMPARE(r.column("000001", "ESTGERAL").toDouble(), 7.0);
        QCOMPARE(r.count("SELECT COUNT(*) FROM ESTFIC"), 0);
    }

    // "Cor" and "Serie" edit one column: what is typed in either is upper case in both.
    void colourUnderTwoCaptions()
    {
        Registry r;
        // The stock is set so that Confirme does not ask for the initial stock, which has no part
        // in this test.
        r.product("000001", {{"NOME", "TINTA"}, {"ESTGERAL", 1.0}});
        auto &s = r.open();
        type(s, "EditCor", "azul");
        // Checked before Confirme, so the second field must follow the first as soon as the typing
        // is done.
        QCOMPARE(r.text("EditSerie"), QStringLiteral("AZUL"));
        r.click("BtnConfirme");
        QCOMPARE(r.column("000001", "COR").toString(), QStringLiteral("AZUL"));
        QCOMPARE(r.text("EditCor"), QStringLiteral("AZUL"));
        QCOMPARE(r.text("EditSerie"), QStringLiteral("AZUL"));
    }

    // A value that does not convert stops a click in the list: the list stays on the product
    // the fields show, with the typing.
    void refusedValueHoldsTheList()
    {
        Registry r;
        r.product("000001", {{"NOME", "SERROTE"}});
        r.product("000002", {{"NOME", "TRENA"}});
        auto &s = r.open();
        // Typing into the field raises no objection yet. The conversion is tried when the click
        // below would leave the product.
        type(s, "EditMinimo", "abc");
        auto *grid = child<QTableView>(s, "GridProdutos");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
        QCOMPARE(r.prompt.messages.size(), 1);
        // The grid's cursor and the dataset's current row must both stay at 0. If one moved alone,
        // the list would point at a product other than the one in the fields.
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(s.dataset().current(), 0);
        QCOMPARE(r.text("EditCodigo"), QStringLiteral("000001"));
        QCOMPARE(r.text("EditMinimo"), QStringLiteral("abc"));
    }

    // The database refusing the store: its message, the log of the confirm all the same, the
    // typing kept and the cursor in the code field.
    void refusedStoreKeepsTyping()
    {
        Registry r;
        r.product("000001", {{"NOME", "SERROTE"}, {"ESTGERAL", 1.0}});
        r.db().exec("CREATE EXCEPTION RECUSADO 'Produto recusado pelo banco'");
        // The trigger refuses just this one name, so inserting the product above and any other
        // update still go through.
        r.db().exec("CREATE TRIGGER RECUSA_PRODUTO FOR PRODUTOS BEFORE UPDATE AS BEGIN "
                    "IF (NEW.NOME = 'RECUSADO') THEN EXCEPTION RECUSADO; END");
        auto &s = r.open();
        QApplication::setActiveWindow(&s);
        type(s, "EditNome", "recusado");
        r.click("BtnConfirme");
        QCOMPARE(r.prompt.messages.size(), 1);
        QVERIFY2(r.prompt.messages.first().contains("Produto recusado pelo banco"),
                 qPrintable(r.prompt.messages.first()));
        // The log row carries the typed name although the product keeps the old one, so it must
        // not be undone together with the refused update.
        QCOMPARE(r.count("SELECT COUNT(*) FROM LOGS WHERE HISTORICO = ?", {"Alt/Cad Produto RECUSADO"}), 1);
        QCOMPARE(r.column("000001", "NOME").toString(), QStringLiteral("SERROTE"));
        QCOMPARE(r.text("EditNome"), QStringLiteral("RECUSADO"));
        QCOMPARE(s.focusWidget(), child<QWidget>(s, "EditCodigo"));
    }

    // A character the database cannot store (an emoji) is dropped where it is pasted, so the
    // store and the search both go through.
    void emojiNeverReachesTheDatabase()
    {
        Registry r;
        r.product("000001", {{"NOME", "PREGO"}, {"ESTGERAL", 1.0}});
        auto &s = r.open();
        // This character lies outside the 16-bit range and takes two units in a QString, and both
        // have to go.
        const QString smile = QString::fromUcs4(U"\U0001F600");
        auto *nome = child<QLineEdit>(s, "EditNome");
        nome->selectAll();
        // The character sits between the blank and "17x21". Dropping it without a substitute gives
        // "PREGO 17X21" with a single blank.
        QApplication::clipboard()->setText("prego " + smile + "17x21");
        nome->paste();
        r.click("BtnConfirme");
        QCOMPARE(r.prompt.messages, QStringList());
        QCOMPARE(r.column("000001", "NOME").toString(), QStringLiteral("PREGO 17X21"));
        TFormLcPro search(r.ctx);
        auto *busca = child<QLineEdit>(search, "EditNome");
        // The clipboard still holds the same text. The search finds the product just stored only
        // if its field drops the character too.
        busca->paste();
        QTest::mouseClick(child<QPushButton>(search, "BtnFiltrar"), Qt::LeftButton);
        QCOMPARE(r.prompt.messages, QStringList());
        QCOMPARE(child<QTableView>(search, "GridProdutos")->model()->rowCount(), 1);
    }

    // A long text shows its beginning when a product is shown.
    void longTextsShowTheirStart()
    {
        Registry r;
        // The texts are 77 and 57 characters long. QLineEdit::setText leaves the cursor at the
        // end, which would scroll a long text away from its beginning, so the cursor must be put
        // back to 0.
        r.product("000001", {{"EXTENDIDA", "INICIO " + QString(70, u'X')}, {"MEMO", "COMECO " + QString(50, u'Y')}});
        auto &s = r.open();
        for (const char *name : {"EditExtendida", "EditMemo"})
            QCOMPARE(child<QLineEdit>(s, name)->cursorPosition(), 0);
    }

    // The proposal is the highest numeric code plus one, without padding: 000123 gives 124. Codes
    // with letters do not count, and with no numeric code the numbering starts at 1.
    void automaticNumbering_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("after 000123") << QStringList{"000009", "000123", "ABC"} << "124";
        QTest::newRow("no numeric code") << QStringList{"ABC", "X-1"} << "1";
        QTest::newRow("empty catalogue") << QStringList{} << "1";
        // The 13-digit number is left out of the search for the highest, so 000009 leads to 10 and
        // not to the bar code plus one.
        QTest::newRow("bar-code numbers ignored") << QStringList{"000009", "7891234567895"} << "10";
    }
    // The button fills in the code field and no more. The row is created by Enter and the Yes that
    // follows, and by then the code has its six digits: "124" is stored as 000124.
    void automaticNumbering()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, proposed);
        Registry r;
        for (const QString &c : existing)
            r.product(c);
        auto &s = r.open();
        r.click("BtnAutomatico");
        QCOMPARE(r.text("EditCodigo"), proposed);
        r.prompt.answerYes();
        QTest::keyClick(child<QLineEdit>(s, "EditCodigo"), Qt::Key_Return);
        const QString code = normaliseProductCode(proposed);
        QCOMPARE(r.text("EditCodigo"), code);
        QCOMPARE(r.count("SELECT COUNT(*) FROM PRODUTOS WHERE CODIGO = ?", {code}), 1);
        // The new row must also have received an ID of its own.
        QVERIFY(r.count("SELECT ID FROM PRODUTOS WHERE CODIGO = ?", {code}) > 0);
    }

    // The margin is the gain over the cost: (15 - 10) / 10 is 50,0% and (6 - 8) / 8 is -25,0%. A
    // zero or empty cost cannot be divided by and gives the fixed text "0.0%", with a point
    // instead of the comma.
    void shownValues_data()
    {
        QTest::addColumn<QVariant>("custo");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("margin");
        QTest::newRow("50%") << QVariant(10.0) << QVariant(15.0) << "50,0%";
        QTest::newRow("zero cost") << QVariant(0.0) << QVariant(15.0) << "0.0%";
        QTest::newRow("empty cost") << QVariant() << QVariant(15.0) << "0.0%";
        QTest::newRow("below cost") << QVariant(8.0) << QVariant(6.0) << "-25,0%";
    }
    void shownValues()
    {
        QFETCH(QVariant, custo);
        QFETCH(QVariant, valor);
        QFETCH(QString, margin);
        Registry r;
        QVariantMap v{{"NOME", "MARTELO"}, {"VALOR", valor}, {"MEDIO", 7.5}};
        // Leaving the key out keeps CUSTO null in the row, which is not the same case as a cost of
        // 0.
        if (custo.isValid())
            v.insert("CUSTO", custo);
        r.product("000001", v);
        r.product("000002");
        r.card("000001", 12.5);
        // Today's entry counts and the one from the year 2000 does not: 12.5 + 0.25 = 12.75. With
        // the old entry the label would show 111,75.
        r.card("000001", 0.25, QDate::currentDate());
        r.card("000001", 99, QDate(2000, 12, 31)); // before the card starts
        r.card("000002", 40);
        auto &s = r.open();
        QCOMPARE(r.text("EditCodigo"), QStringLiteral("000001"));
        QCOMPARE(r.label("LabelMargem"), margin);
        QCOMPARE(r.label("LabelMedio"), QStringLiteral("7,50"));
        QCOMPARE(r.label("LabelEstoque"), QStringLiteral("12,75"));
        QCOMPARE(r.label("LabelContagem"), QStringLiteral("Prod Cadastrado.:002"));
        QCOMPARE(r.text("EditValor"), valor.toDouble() == 15.0 ? QStringLiteral("15,00") : QStringLiteral("6,00"));
        QVERIFY(!child<QLabel>(s, "LabelFoto")->isVisible());
        r.click("BtnProximo");
        QCOMPARE(r.text("EditCodigo"), QStringLiteral("000002"));
        // A whole quantity keeps one decimal, while 12,75 above shows the two it needs. The 40
        // also shows that the first product's sum was not carried over.
        QCOMPARE(r.label("LabelEstoque"), QStringLiteral("40,0"));
    }

    void openingDeletesRowsWithoutCode()
    {
        Registry r;
        r.product("000001");
        // This row has an ID and no code, so it could not be reached by typing. Opening the screen
        // removes it and keeps 000001.
        r.db().exec("INSERT INTO PRODUTOS (ID) VALUES (GEN_ID(PRODUTO, 1))");
        r.open();
        QCOMPARE(r.count("SELECT COUNT(*) FROM PRODUTOS"), 1);
        QCOMPARE(initialStockDefaultDate(), QDate::currentDate());
    }

    // An empty code is the way out of the screen: it closes as Rejected, asks nothing and creates
    // no row.
    void emptyCodeCloses()
    {
        Registry r;
        r.product("000001");
        auto &s = r.open();
        type(s, "EditCodigo", QString());
        QVERIFY(!s.isVisible());
        QCOMPARE(s.result(), int(QDialog::Rejected));
        QCOMPARE(r.count("SELECT COUNT(*) FROM PRODUTOS"), 1);
    }

    // An existing product: the typed fields are stored, the log row written, and the
    // initial stock asked for only while ESTGERAL is empty.
    void confirmExisting_data()
    {
        QTest::addColumn<QVariant>("estgeral");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("stock set") << QVariant(3.0) << 0;
        QTest::newRow("stock empty") << QVariant() << 1;
    }
    // Three fields are typed and one is picked, while MINIMO is left alone, so the test also shows
    // that storing does not disturb an untouched column.
    void confirmExisting()
    {
        QFETCH(QVariant, estgeral);
        QFETCH(int, dialogs);
        Registry r;
        QVariantMap v{{"NOME", "ALICATE"}, {"MINIMO", 2.0}};
        if (estgeral.isValid())
            v.insert("ESTGERAL", estgeral);
        r.product("000001", v);
        r.db().exec("INSERT INTO TIPOS (ID, CODIGO, NOME) VALUES (GEN_ID(TIPO, 1), 3, 'HIDRAULICA')");
        auto &s = r.open();
        type(s, "EditNome", "alicate universal");
        // A decimal point is accepted here, as the stored 12.5 shows.
        type(s, "EditCusto", "12.5");
        // Six digits are read as day, month and year, so 020109 is 2 January 2009.
        type(s, "EditValidade", "020109");
        auto *classe = child<QComboBox>(s, "ComboClasse");
        // The one row of TIPOS. Its code 3 is stored in CLASSE with six digits, as 000003.
        classe->setCurrentIndex(0);
        r.click("BtnConfirme");
        QCOMPARE(r.prompt.unexpected, QStringList());
        QCOMPARE(r.prompt.messages, QStringList());
        QCOMPARE(r.column("000001", "NOME").toString(), QStringLiteral("ALICATE UNIVERSAL"));
        QCOMPARE(r.column("000001", "CUSTO").toDouble(), 12.5);
        QCOMPARE(r.column("000001", "MINIMO").toDouble(), 2.0);
        QCOMPARE(r.column("000001", "VALIDADE").toDate(), QDate(2009, 1, 2));
        QCOMPARE(r.column("000001", "CLASSE").toString(), QStringLiteral("000003"));
        QCOMPARE(r.opener.opened.count("FormEstIni"), dialogs);
        QCOMPARE(r.count("SELECT COUNT(*) FROM LOGS WHERE HISTORICO = ? AND USUARIO = ?",
                         {"Alt/Cad Produto ALICATE UNIVERSAL", "BRENVIK"}),
                 1);
        // Holds in both cases: the stock was there from the start, or the opener's answer has just
        // set it.
        QVERIFY(!r.column("000001", "ESTGERAL").isNull());
    }

    // Typing the code creates the row, the fields are filled in, and Confirme stores them and asks
    // for the initial stock once. Afterwards the product counts as an existing one, with the
    // cloning switched off.
    void confirmNewProductSeedsStock()
    {
        Registry r;
        r.product("000001");
        auto &s = r.open();
        r.prompt.answerYes();
        type(s, "EditCodigo", "7");
        type(s, "EditNome", "prego 17x21");
        type(s, "EditUnidade", "kg");
        r.click("BtnConfirme");
        QCOMPARE(r.prompt.unexpected, QStringList());
        QCOMPARE(r.stock.codes, QStringList{"000007"});
        QCOMPARE(r.column("000007", "NOME").toString(), QStringLiteral("PREGO 17X21"));
        QCOMPARE(r.column("000007", "UNIDADE").toString(), QStringLiteral("KG"));
        QCOMPARE(r.column("000007", "ESTGERAL").toDouble(), 5.0);
        QVERIFY(!s.registeringNew());
        QVERIFY(!child<QPushButton>(s, "BtnClonar")->isEnabled());
        QCOMPARE(r.text("EditCodigo"), QStringLiteral("000007"));
        // The 5 was written while Confirme was still running, so the label must have been
        // refreshed after the dialog and not before it.
        QCOMPARE(r.label("LabelEstoque"), QStringLiteral("5,0"));
    }

    // A value the column cannot take is refused with a message, nothing is written but the
    // log of the confirm, the typing stays to be corrected and the cursor goes to the code.
    void refusedValueKeepsTyping_data()
    {
        // One value for each kind of column: letters in a quantity, two decimal commas in a price,
        // and 30 February in a date.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("minimum") << "EditMinimo"
                                 << "abc";
        QTest::newRow("cost") << "EditCusto"
                              << "1,2,3";
        QTest::newRow("expiry") << "EditValidade"
                                << "300209";
    }
    void refusedValueKeepsTyping()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        Registry r;
        r.product("000001", {{"NOME", "SERROTE"}, {"ESTGERAL", 1.0}});
        auto &s = r.open();
        // This change is valid by itself. It must stay out of the database all the same, which
        // shows that one bad value holds back the whole row.
        type(s, "EditNome", "SERROTE 20");
        type(s, field.toLatin1().constData(), typed);
        // Taken from the field after typing, since a field may show a value differently from the
        // keys pressed. What matters is that Confirme leaves it as it was.
        const QString shown = r.text(field.toLatin1().constData());
        r.click("BtnConfirme");
        QCOMPARE(r.prompt.messages.size(), 1);
        QCOMPARE(r.column("000001", "NOME").toString(), QStringLiteral("SERROTE"));
        QCOMPARE(r.count("SELECT COUNT(*) FROM LOGS WHERE HISTORICO = ?", {"Alt/Cad Produto SERROTE 20"}), 1);
        QCOMPARE(s.focusWidget(), child<QWidget>(s, "EditCodigo"));
        QCOMPARE(r.text(field.toLatin1().constData()), shown);
        QCOMPARE(r.text("EditNome"), QStringLiteral("SERROTE 20"));
    }

    // Deleting takes the product and its stock card, and leaves its photo, its supplier links and
    // the card of the other product. A No beforehand must change nothing.
    void deleteTakesTheStockCard()
    {
        Registry r;
        r.product("000001");
        r.product("000005", {{"NOME", "TRENA"}});
        r.product("000009");
        for (int i = 0; i < 9; ++i)
            r.card("000005", i + 1);
        // The blanks belong to the stored code, so the delete has to match such entries as well.
        // The count further down trims the column in order to see them.
        r.card("000005  ", 1); // stored with trailing blanks
        r.card("000009", 4);
        r.db().exec("INSERT INTO FOTOS (ID, CODIGO) VALUES (GEN_ID(FOTO, 1), '000005')");
        r.db().exec("INSERT INTO FORNEPROD (ID, FORNE, PROD, NOME) VALUES (GEN_ID(FORPROD, 1), 1, '000005', 'X')");
        auto &s = r.open();
        type(s, "EditCodigo", "5");
        r.prompt.answerNo();
        r.click("BtnExcluir");
        QCOMPARE(r.count("SELECT COUNT(*) FROM PRODUTOS WHERE CODIGO = '000005'"), 1);
        r.prompt.answerYes();
        r.click("BtnExcluir");
        QCOMPARE(r.prompt.unexpected, QStringList());
        QCOMPARE(r.prompt.questions.last(), QStringLiteral("Deseja Excluir Este Registro ?"));
        QCOMPARE(r.prompt.titles.last(), QStringLiteral("Excluir"));
        QCOMPARE(r.count("SELECT COUNT(*) FROM PRODUTOS WHERE CODIGO = '000005'"), 0);
        QCOMPARE(r.count("SELECT COUNT(*) FROM ESTFIC WHERE TRIM(CODIGO) = '000005'"), 0);
        QCOMPARE(r.count("SELECT COUNT(*) FROM ESTFIC WHERE CODIGO = '000009'"), 1);
        QCOMPARE(r.count("SELECT COUNT(*) FROM FOTOS WHERE CODIGO = '000005'"), 1);
        QCOMPARE(r.count("SELECT COUNT(*) FROM FORNEPROD WHERE PROD = '000005'"), 1);
        // With 000005 gone the screen moves on to the product that followed it, not back to the
        // first.
        QCOMPARE(r.text("EditCodigo"), QStringLiteral("000009"));
    }

    // Cloning fills a product just created from another one. The new row keeps its own code and
    // takes part of the other's fields, and those left out stay null.
    void cloneCopiesTheRightFields()
    {
        Registry r;
        r.product("000001", {{"NOME", "CHAVE DE FENDA"},
                             {"REFERENCIA", "CF-3"},
                             {"CUSTO", 10.0},
                             {"VALOR", 15.0},
                             {"MINIMO", 4.0},
                             {"MAXIMO", 40.0},
                             {"NCM", "8205"},
                             {"MEMO", "NAO"},
                             {"VALIDADE", QDate(2030, 6, 1)},
                             {"FORNECEDOR", 3}});
        auto &s = r.open();
        r.prompt.answerYes();
        type(s, "EditCodigo", "2");
        // The blanks around the code are there on purpose: the source must be found in spite of
        // them.
        r.prompt.answerInput(" 000001 ");
        r.click("BtnClonar");
        QCOMPARE(r.prompt.unexpected, QStringList());
        QCOMPARE(r.column("000002", "NOME").toString(), QStringLiteral("CHAVE DE FENDA"));
        QCOMPARE(r.column("000002", "REFERENCIA").toString(), QStringLiteral("CF-3"));
        QCOMPARE(r.column("000002", "CUSTO").toDouble(), 10.0);
        QCOMPARE(r.column("000002", "VALOR").toDouble(), 15.0);
        QCOMPARE(r.column("000002", "FORNECEDOR").toInt(), 3);
        QCOMPARE(r.column("000002", "VALIDADE").toDate(), QDate(2030, 6, 1));
        // The source has a value in each of these columns, so a null here means that it was not
        // copied and not that there was nothing to copy.
        for (const char *notCopied : {"MINIMO", "MAXIMO", "NCM", "MEMO"})
            QVERIFY2(r.column("000002", notCopied).isNull(), notCopied);
        QCOMPARE(r.text("EditCodigo"), QStringLiteral("000002"));
        QCOMPARE(r.text("EditNome"), QStringLiteral("CHAVE DE FENDA"));
        QCOMPARE(s.focusWidget(), child<QWidget>(s, "EditReferencia"));

        // A code longer than any code copies nothing and fails nothing.
        r.prompt.answerYes();
        type(s, "EditCodigo", "3");
        // Twenty digits are more than a product code can have. The answer must end as a source not
        // found, without an error from the database.
        r.prompt.answerInput(QString(20, u'1'));
        r.click("BtnClonar");
        QCOMPARE(r.prompt.messages, QStringList());
        QVERIFY(r.column("000003", "NOME").isNull());
    }

    void supplierChoiceLinksOnce()
    {
        Registry r;
        r.supplier(1, "ZETA DISTRIBUIDORA");
        r.supplier(2, "ALFA COMERCIO DE FERRAGENS E FERRAMENTAS LTDA");
        // The stock is zero and not empty, because an empty one would make Confirme ask for the
        // initial stock.
        r.product("000001", {{"ESTGERAL", 0.0}});
        auto &s = r.open();
        auto *list = child<QTableView>(s, "GridFornecedores");
        // The same supplier is picked twice. The second round must find the existing link and not
        // add another, as the count of 1 below checks.
        for (int round = 0; round < 2; ++round) {
            r.click("BtnFornecedor");
            QVERIFY(list->isVisible());
            QTest::keyClick(list, Qt::Key_Return); // the first by name: ALFA
            QVERIFY(!list->isVisible());
        }
        QCOMPARE(r.count("SELECT COUNT(*) FROM FORNEPROD WHERE PROD = '000001' AND FORNE = 2"), 1);
        QCOMPARE(r.count("SELECT COUNT(*) FROM FORNEPROD WHERE PROD = '000001' AND FORNE = 2 AND DATA IS NULL"), 1);
        // The supplier's name is cut to 30 characters in the link, which ends it after the "F" of
        // FERRAMENTAS. The combo box shows the same shortened name.
        QCOMPARE(r.db().scalar("SELECT NOME FROM FORNEPROD").toString(),
                 QStringLiteral("ALFA COMERCIO DE FERRAGENS E F"));
        QCOMPARE(child<QComboBox>(s, "ComboFornecedores")->currentText(),
                 QStringLiteral("ALFA COMERCIO DE FERRAGENS E F"));
        QVERIFY(r.column("000001", "FORNECEDOR").isNull()); // stored by the next confirm
        r.click("BtnConfirme");
        QCOMPARE(r.column("000001", "FORNECEDOR").toInt(), 2);
    }

    // The pick made in the search must become the shown product, in the fields as well as in the
    // dataset, although the dialog ends as Rejected.
    void searchByNameShowsThePick()
    {
        Registry r;
        r.product("000001", {{"NOME", "BROCA"}});
        r.product("000002", {{"NOME", "ARRUELA"}});
        auto &s = r.open();
        r.opener.answer = [](QDialog &d) {
            auto *grid = child<QTableView>(d, "GridProdutos");
            // The dialog opens in code order, so row 1 is 000002. In name order ARRUELA would
            // stand first and this row would be BROCA.
            grid->setCurrentIndex(grid->model()->index(1, 0));
            d.reject();
            return int(QDialog::Rejected);
        };
        r.click("BtnLocNome");
        QCOMPARE(r.opener.opened, QStringList{"FormLcPro"});
        QCOMPARE(r.text("EditCodigo"), QStringLiteral("000002"));
        QCOMPARE(r.text("EditNome"), QStringLiteral("ARRUELA"));
        QCOMPARE(s.dataset().current(), 1);
    }
};

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
