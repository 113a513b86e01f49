// Families and cost centres (the "Novo" proposals, confirm by numeric code, the list
// order), the price update by family, and the supplier-product link list.
#include "CatalogueFixture.h"

#include "catalogue/screens/TFormAtuPreco.h"
#include "catalogue/screens/TFormCCustos.h"
#include "catalogue/screens/TFormTipos.h"
#include "catalogue/screens/TFormforpro.h"
#include "data/DatabaseCreator.h"
#include "data/TableDataset.h"
#include "support/FirebirdServer.h"

#include <QThread>

#include <atomic>
#include <thread>

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

using namespace tavrin;
using namespace tavrin::test;

namespace {
// Rows go in by list order, so a test can store codes out of sequence and see whether the screen
// sorts them. Code 2 gets the name "NOME 2", which later checks rely on. Table, column and
// generator names are put into the SQL text, since they can't be bound; code and name are bound
// values.
void addCodes(Fixture &f, const QString &table, const QString &nameColumn, const QString &gen, const QList<int> &codes)
{
    for (int c : codes)
        f.db().exec(
            QStringLiteral("INSERT INTO %1 (ID, CODIGO, %2) VALUES (GEN_ID(%3, 1), ?, ?)").arg(table, nameColumn, gen),
            {c, QStringLiteral("NOME %1").arg(c)});
}

// Gives both screens back as their common base, so one test body serves families and cost centres.
// The screen is already shown on return, so rows it should list on opening have to be stored
// first. Callers declare the Fixture before the screen, which therefore is destroyed before the
// context it was given.
std::unique_ptr<CodeScreen> codeScreen(Fixture &f, bool families)
{
    std::unique_ptr<CodeScreen> s;
    if (families)
        s = std::make_unique<TFormTipos>(f.ctx);
    else
        s = std::make_unique<TFormCCustos>(f.ctx);
    s->show();
    return s;
}

// The click is handled before this returns, so its effects can be checked on the next line.
// Answers to questions the button raises must therefore be queued in the prompt beforehand.
void click(QWidget &w, const char *name)
{
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test it is named after. Test bodies build their own Fixture, so the counts they expect include
// just the rows they stored themselves.
class TestTables : public QObject {
    Q_OBJECT
private slots:
    // Codes are stored out of order to show that opening lands on the lowest code, not on the
    // first one inserted. Families show six digits, cost centres the bare number.
    void novoProposes_data()
    {
        QTest::addColumn<bool>("families");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("opened"); // the code shown on opening
        QTest::addColumn<QString>("proposed");
        // The proposal is the highest code plus one: 5 gives 000006, and the gap at 3 and 4 is not
        // filled.
        QTest::newRow("families 1 2 5") << true << QList<int>{5, 1, 2} << "000001"
                                        << "000006";
        // An empty table opens with a blank code and proposes 1.
        QTest::newRow("no family") << true << QList<int>{} << ""
                                   << "000001";
        QTest::newRow("cost centres 1 2 3") << false << QList<int>{3, 1, 2} << "1"
                                            << "4";
        QTest::newRow("no cost centre") << false << QList<int>{} << ""
                                        << "1";
    }
    void novoProposes()
    {
        QFETCH(bool, families);
        QFETCH(QList<int>, codes);
        QFETCH(QString, opened);
        QFETCH(QString, proposed);
        Fixture f;
        // For cost centres GENERO is at once the table, the name column and the generator; for
        // families the three names differ.
        addCodes(f, families ? "TIPOS" : "GENERO", families ? "NOME" : "GENERO", families ? "TIPO" : "GENERO", codes);
        auto s = codeScreen(f, families);
        QCOMPARE(child<QLineEdit>(*s, "EditCodigo")->text(), opened);
        click(*s, "BtnNovo");
        QCOMPARE(child<QLineEdit>(*s, "EditCodigo")->text(), proposed);
        QCOMPARE(child<QLineEdit>(*s, "EditNome")->text(), QString());
    }

    // Confirm looks the code up as a number: an existing one is renamed, a new one added,
    // anything else saves nothing.
    void confirm_data()
    {
        QTest::addColumn<bool>("families");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rows");      // rows afterwards (two before)
        QTest::addColumn<QString>("name2"); // name of code 2 afterwards
        // Six digits must find the row stored as the number 2. A lookup by text would miss it and
        // leave three rows.
        QTest::newRow("family 000002 renamed") << true << "000002" << 2 << "FIXACAO";
        QTest::newRow("family 7 added") << true << "7" << 3 << "NOME 2";
        QTest::newRow("family ABC") << true << "ABC" << 2 << "NOME 2";
        QTest::newRow("family 0") << true << "0" << 2 << "NOME 2";
        QTest::newRow("cost centre 2 renamed") << false << "2" << 2 << "FIXACAO";
        QTest::newRow("cost centre 7 added") << false << "7" << 3 << "NOME 2";
        QTest::newRow("cost centre ABC") << false << "ABC" << 2 << "NOME 2";
    }
    void confirm()
    {
        QFETCH(bool, families);
        QFETCH(QString, code);
        QFETCH(int, rows);
        QFETCH(QString, name2);
        Fixture f;
        const QString table = families ? "TIPOS" : "GENERO", name = families ? "NOME" : "GENERO";
        // Codes 2 and 9 leave room for 7 between them, so the place of the added row tells a
        // sorted list from one that appends.
        addCodes(f, table, name, families ? "TIPO" : "GENERO", {2, 9});
        auto s = codeScreen(f, families);
        type(*s, "EditCodigo", code);
        type(*s, "EditNome", "fixacao");
        // Typing the name must already have moved the focus to the confirm button. The name is
        // typed in lower case and expected in capitals in the table.
        QCOMPARE(s->focusWidget(), child<QWidget>(*s, "BtnConfirme"));
        click(*s, "BtnConfirme");
        // Codes 0 and ABC are dropped without a message, unlike the negative codes in
        // refusedEntries.
        QCOMPARE(f.prompt.messages, QStringList());
        QCOMPARE(f.count("SELECT COUNT(*) FROM " + table), rows);
        QCOMPARE(f.db().scalar("SELECT " + name + " FROM " + table + " WHERE CODIGO = 2").toString(), name2);
        if (code == "ABC")
            QCOMPARE(child<QLineEdit>(*s, "EditCodigo")->text(), QStringLiteral("0")); // read as 0
        if (rows == 3) {
            QCOMPARE(f.db().scalar("SELECT " + name + " FROM " + table + " WHERE CODIGO = 7").toString(),
                     QStringLiteral("FIXACAO"));
            QVERIFY(f.count("SELECT ID FROM " + table + " WHERE CODIGO = 7") > 0);
            // Families are listed in code order again; cost centres keep the new one last.
            auto &ds = s->dataset();
            // Row 1 is the second row. Families then read 2, 7, 9 and give 7; cost centres read 2,
            // 9, 7 and give 9.
            QCOMPARE(ds.valueAt(1, "CODIGO").toInt(), families ? 7 : 9);
        }
    }

    // A negative code and an empty name are refused with a message naming the field; the
    // typing stays and nothing is stored.
    void refusedEntries_data()
    {
        QTest::addColumn<bool>("families");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString negative = "O código deve ser um número inteiro positivo.", noName = "Informe o nome.";
        QTest::newRow("family -3") << true << "-3"
                                   << "fixacao" << negative << "EditCodigo";
        QTest::newRow("family without a name") << true << "7"
                                               << "" << noName << "EditNome";
        // A name of blanks counts as empty, yet the three blanks stay in the field after the
        // refusal.
        QTest::newRow("family, blanks for a name") << true << "7"
                                                   << "   " << noName << "EditNome";
        QTest::newRow("cost centre -3") << false << "-3"
                                        << "fixacao" << negative << "EditCodigo";
        QTest::newRow("cost centre without a name") << false << "7"
                                                    << "" << noName << "EditNome";
    }
    void refusedEntries()
    {
        QFETCH(bool, families);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Fixture f;
        const QString table = families ? "TIPOS" : "GENERO";
        addCodes(f, table, families ? "NOME" : "GENERO", families ? "TIPO" : "GENERO", {2});
        auto s = codeScreen(f, families);
        // Novo comes first so that the entry is a new one; code 2 is there to show that the
        // refusal leaves the table at one row.
        click(*s, "BtnNovo");
        type(*s, "EditCodigo", code);
        type(*s, "EditNome", name);
        click(*s, "BtnConfirme");
        QCOMPARE(f.prompt.messages, QStringList{message});
        QCOMPARE(f.count("SELECT COUNT(*) FROM " + table), 1);
        QCOMPARE(child<QLineEdit>(*s, "EditCodigo")->text(), code);
        // The field itself holds the name in capitals, so the text kept after a refusal is
        // "FIXACAO", not what was typed.
        QCOMPARE(child<QLineEdit>(*s, "EditNome")->text(), name.toUpper());
        // Focus returns to the field the message names, ready for correction.
        QCOMPARE(s->focusWidget()->objectName(), focus);
    }

    // Deleting a family that products still name asks first; the products keep their CLASSE.
    void deleteFamilyInUse_data()
    {
        QTest::addColumn<int>("users");
        QTest::addColumn<bool>("yes");
        QTest::newRow("unused") << 0 << true;
        QTest::newRow("two products, Sim") << 2 << true;
        QTest::newRow("two products, Não") << 2 << false;
    }
    void deleteFamilyInUse()
    {
        QFETCH(int, users);
        QFETCH(bool, yes);
        Fixture f;
        addCodes(f, "TIPOS", "NOME", "TIPO", {3});
        f.product("000001", {{"CLASSE", "000003"}});
        // CLASSE is text, so the two users hold family 3 as "000003" and as "3". The question must
        // count both forms, giving 2.
        f.product("000002", {{"CLASSE", users > 0 ? "3" : "000004"}});
        if (users == 0)
            f.db().exec("UPDATE PRODUTOS SET CLASSE = '000004'");
        auto s = codeScreen(f, true);
        // Answers are queued in the order the questions come: first the usual delete question,
        // then the one about products in use. The second is queued just when there are users,
        // since an unused family must be deleted after one question.
        f.prompt.answerYes();
        if (users > 0)
            yes ? f.prompt.answerYes() : f.prompt.answerNo();
        click(*s, "BtnExcluir");
        QStringList asked{"Deseja Excluir Este Registro ?"};
        if (users > 0)
            asked << QStringLiteral("%1 produtos usam esta família. Excluir assim mesmo?").arg(users);
        QCOMPARE(f.prompt.questions, asked);
        QCOMPARE(f.count("SELECT COUNT(*) FROM TIPOS"), yes ? 0 : 1);
        // The count of products naming the family is the same after Sim and after Não: deleting
        // the family does not clear their CLASSE.
        QCOMPARE(f.count("SELECT COUNT(*) FROM PRODUTOS WHERE CLASSE IN ('000003', '3')"), users);
        QVERIFY(f.prompt.done());
    }

    // Moving by button shows the code padded to six digits, while picking a row in the grid shows
    // it as stored. The delete at the end must take the row picked in the grid.
    void navigationAndDelete()
    {
        Fixture f;
        addCodes(f, "TIPOS", "NOME", "TIPO", {1, 12});
        auto s = codeScreen(f, true);
        click(*s, "BtnUltimo");
        QCOMPARE(child<QLineEdit>(*s, "EditCodigo")->text(), QStringLiteral("000012"));
        // Item views take mouse events on their viewport, and visualRect gives viewport
        // coordinates, so the click has to be sent there rather than to the grid.
        auto *grid = child<QTableView>(*s, "GridCodigos");
        // A click on the row already under the cursor shows it as stored too.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
        QCOMPARE(child<QLineEdit>(*s, "EditCodigo")->text(), QStringLiteral("12"));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(child<QLineEdit>(*s, "EditCodigo")->text(), QStringLiteral("1")); // as stored
        f.prompt.answerYes();
        click(*s, "BtnExcluir");
        QCOMPARE(f.prompt.questions, QStringList{"Deseja Excluir Este Registro ?"});
        // The cursor was on code 1 when Excluir was clicked, so 12 is the row left.
        QCOMPARE(f.db().scalar("SELECT CODIGO FROM TIPOS").toInt(), 12);
    }

    // Station A stores family 7 and holds its unit open a moment; station B, whose list was
    // read before, confirms 7 meanwhile. One row is left, A's, and B is told why.
    void twoStationsCreateOneFamily()
    {
        Fixture f;
        // The race needs two separate connections to one database, so this test runs a server and
        // creates its own file there instead of using the Fixture's database.
        FirebirdServer server;
        QString error;
        if (!server.start(&error))
            QFAIL(qPrintable(QStringLiteral("servidor Firebird: ") + error));
        const QString file = server.dataDir() + QStringLiteral("/familias.fdb");
        createDatabase(file, QString::fromLatin1(TestDatabase::kInitialPassword));
        const QString name = server.address() + u':' + file;
        Database stationB;
        stationB.open(name, server.user(), server.password());
        // Station B has its own connection but shares the Fixture's prompt, which is where its
        // message is checked later.
        AppContext ctxB{stationB, f.t.settings(), f.prompt, f.opener};
        TFormTipos screenB(ctxB);
        // Showing the screen now, before A starts, leaves B with an empty list that doesn't know
        // about family 7.
        screenB.show();

        // Written by A's thread and read by the waiting loop, hence atomic. failureA can be a
        // plain string because it is read after the join.
        std::atomic<bool> aHolds = false;
        QString failureA;
        std::thread stationA([&] {
            // An exception leaving a thread function ends the whole program, so an Error is turned
            // into text for the main thread to check.
            try {
                Database db;
                db.open(name, server.user(), server.password());
                TableDataset ds(db, "TIPOS", "Tipo", "CODIGO");
                ds.open();
                // The hook runs before the commit, when A's work is done but not yet visible to B.
                // The 400 ms keep that state open while B types and confirms.
                db.beforeCommit = [&] {
                    aHolds = true;
                    QThread::msleep(400);
                };
                saveCode(db, CodeTable::families(), ds, "7", "DA ESTACAO A");
            } catch (const Error &e) {
                failureA = e.text();
            }
        });
        // B must not confirm before A has reached its hook, or B could be the station that stores
        // the family first.
        while (!aHolds)
            QThread::msleep(5);
        type(screenB, "EditCodigo", "7");
        type(screenB, "EditNome", "da estacao b");
        click(screenB, "BtnConfirme");
        stationA.join();
        // Checked first, because the results for B mean nothing if A failed to save.
        QCOMPARE(failureA, QString());
        QCOMPARE(stationB.scalar("SELECT COUNT(*) FROM TIPOS WHERE CODIGO = 7").toInt(), 1);
        QCOMPARE(stationB.scalar("SELECT NOME FROM TIPOS").toString(), QStringLiteral("DA ESTACAO A"));
        QCOMPARE(f.prompt.messages, QStringList{"O código 7 já foi cadastrado em outra estação."});
        QCOMPARE(screenB.dataset().value("NOME").toString(), QStringLiteral("DA ESTACAO A")); // list reread
    }

    // Prices before the update are 20, 30 and 40, costs 10, 15 and 20. Thus 10% on family 1 turns
    // 20 into 22, -50 halves the costs to 5, 7.5 and 10, and 2.5% on family 2 turns 30 into 30.75.
    // Text that is no number changes nothing and gives no message, while 0 changes nothing but
    // still confirms.
    void priceUpdate_data()
    {
        QTest::addColumn<int>("family"); // index in the list: 0 is every product
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QList<double>>("after"); // the column of A (family 1), B (family 2), C (no family)
        QTest::addColumn<bool>("message");
        QTest::newRow("10% on a family") << 1 << true << "10" << QList<double>{22, 30, 40} << true;
        QTest::newRow("-50 on every cost") << 0 << false << "-50" << QList<double>{5, 7.5, 10} << true;
        QTest::newRow("0 still confirms") << 0 << true << "0" << QList<double>{20, 30, 40} << true;
        QTest::newRow("decimal percent") << 2 << true << "2.5" << QList<double>{20, 30.75, 40} << true;
        QTest::newRow("not a number") << 0 << true << "dez" << QList<double>{20, 30, 40} << false;
    }
    void priceUpdate()
    {
        QFETCH(int, family);
        QFETCH(bool, sale);
        QFETCH(QString, percent);
        QFETCH(QList<double>, after);
        QFETCH(bool, message);
        Fixture f;
        addCodes(f, "TIPOS", "NOME", "TIPO", {1, 2});
        f.product("A", {{"CLASSE", "000001"}, {"VALOR", 20.0}, {"CUSTO", 10.0}, {"MEDIO", 3.0}});
        f.product("B", {{"CLASSE", "000002"}, {"VALOR", 30.0}, {"CUSTO", 15.0}});
        // C has no family, so an update by family must pass it over and the choice of all products
        // must include it.
        f.product("C", {{"VALOR", 40.0}, {"CUSTO", 20.0}});
        TFormAtuPreco s(f.ctx);
        s.show();
        auto *combo = child<QComboBox>(s, "ComboGrupo");
        QCOMPARE(combo->itemText(0), QStringLiteral("000000 - Todos"));
        QCOMPARE(combo->itemText(2), QStringLiteral("000002 - NOME 2"));
        // Index 0 is the entry for all products, so with families 1 and 2 stored the index equals
        // the family code.
        combo->setCurrentIndex(family);
        const char *edit = sale ? "EditVenda" : "EditCusto";
        QCOMPARE(child<QLineEdit>(s, edit)->text(), QStringLiteral("0"));
        type(s, edit, percent);
        QCOMPARE(s.focusWidget(), child<QWidget>(s, sale ? "BtnConfirmaVenda" : "BtnConfirmaCusto"));
        click(s, sale ? "BtnConfirmaVenda" : "BtnConfirmaCusto");
        const QString col = sale ? "VALOR" : "CUSTO";
        const QStringList codes{"A", "B", "C"};
        // Checking all three products shows both that the chosen family changed and that the
        // others did not. QCOMPARE compares doubles with a small tolerance, so rounding in the
        // percentage does no harm.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.db().scalar("SELECT " + col + " FROM PRODUTOS WHERE CODIGO = ?", {codes[i]}).toDouble(),
                     after[i]);
        // Updating one column must leave the other alone, and MEDIO too: A keeps its cost of 10
        // after a sale update, or its price of 20 after a cost update, and its 3 in either case.
        const QString other = sale ? "CUSTO" : "VALOR";
        QCOMPARE(f.db().scalar("SELECT " + other + " FROM PRODUTOS WHERE CODIGO = 'A'").toDouble(), sale ? 10.0 : 20.0);
        QCOMPARE(f.db().scalar("SELECT MEDIO FROM PRODUTOS WHERE CODIGO = 'A'").toDouble(), 3.0);
        QCOMPARE(f.prompt.messages, message ? QStringList{sale ? "|      Preços de Vendas Atualizados         |"
                                                               : "|      Preços de Custos Atualizados         |"}
                                            : QStringList{});
    }

    void deleteSupplierLink()
    {
        Fixture f;
        // The links are stored in reverse of the expected list order. The first pair is spelled
        // out so that the compiler can deduce the element type for the other two.
        for (auto [forne, prod] : {std::pair{2, "000009"}, {1, "000009"}, {1, "000001"}})
            f.db().exec("INSERT INTO FORNEPROD (ID, FORNE, PROD, NOME) VALUES (GEN_ID(FORPROD, 1), ?, ?, 'X')",
                        {forne, QString::fromLatin1(prod)});
        TFormforpro s(f.ctx);
        s.show();
        auto *grid = child<QTableView>(s, "GridLinks");
        // Column 0 is the supplier and column 1 the product. The list should read 1/000001,
        // 1/000009, 2/000009, which makes row 2 the single link of supplier 2.
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("000001"));
        QCOMPARE(grid->model()->index(1, 0).data().toInt(), 1);
        grid->setCurrentIndex(grid->model()->index(2, 0));
        // A refusal must leave all three links and keep the current row, as the second click
        // deletes without selecting again.
        f.prompt.answerNo();
        click(s, "BtnExcluir");
        QCOMPARE(f.count("SELECT COUNT(*) FROM FORNEPROD"), 3);
        f.prompt.answerYes();
        click(s, "BtnExcluir");
        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(f.count("SELECT COUNT(*) FROM FORNEPROD"), 2);
        // The total alone would not show which link went; supplier 2 having none proves it was the
        // selected one.
        QCOMPARE(f.count("SELECT COUNT(*) FROM FORNEPROD WHERE FORNE = 2"), 0);
        QCOMPARE(grid->model()->rowCount(), 2);
    }
};

// The widgets need the application object that this macro creates before running the tests. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestTables)
#include "tst_tables.moc"
