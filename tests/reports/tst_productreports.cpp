// The working tables and documents of the product reports: stock position, general
// listing, monthly balance, inventory, count sheet, minimum stock and expiry.
#include "ReportFixture.h"

#include "data/Helpers.h"
#include "reports/CountSheetReport.h"
#include "reports/InventoryReport.h"
#include "reports/MinimumExpiryReports.h"
#include "reports/MonthlyBalanceReport.h"
#include "reports/PartnerMovementReports.h"
#include "reports/StockPositionReport.h"

using namespace tavrin;
using namespace tavrin::test;
using namespace tavrin::report;

namespace {

// The map is taken by value, so the inserts below never touch the caller's map. CLASSE always
// comes from the parameter and replaces one given in values.
void product(ReportFixture &f, const QString &code, const QString &classe, QVariantMap values = {})
{
    values.insert(QStringLiteral("CLASSE"), classe);
    // Tests contains() rather than an empty value, so a caller can store a product without a name
    // on purpose: monthlyBalance passes a null NOME for 000008 and it stays null.
    if (!values.contains(QStringLiteral("NOME")))
        values.insert(QStringLiteral("NOME"), QStringLiteral("PRODUTO ") + code);
    insertProduct(f.db(), code, values);
}

// Gives a class a name through TIPOS. The code is stored as a number and has to match a class such
// as "000001" in the printed headings; a class with no row here prints without a name.
void family(ReportFixture &f, int code, const QString &name)
{
    insertRow(f.db(), QStringLiteral("TIPOS"), QStringLiteral("TIPO"),
              {{QStringLiteral("CODIGO"), code}, {QStringLiteral("NOME"), name}});
}

// The visible rows of a source as "FIELD1 FIELD2 ...", numbers in their general form.
QStringList rowsOf(const Source &s, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < s.rowCount(); ++r) {
        QStringList line;
        for (const QString &f : fields)
            line << fieldText(s.value(r, f));
        out << line.join(QLatin1Char(' '));
    }
    return out;
}

// Every printed line of every page, texts joined by " | ".
QStringList lines(const Document &doc)
{
    QStringList out;
    // Pages are run together, so a heading repeated on a second page would appear twice. The
    // checks on filter(...).size() == 1 therefore also hold the document to one page or one such
    // heading.
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QStringList &l : pageRows(doc, p))
            out << l.join(QStringLiteral(" | "));
    return out;
}

double counter(Database &db, const QString &codigo, const char *column = "ESTGERAL")
{
    return db.scalar(QStringLiteral("SELECT %1 FROM PRODUTOS WHERE CODIGO = ?").arg(QLatin1String(column)), {codigo})
        .toDouble();
}

} // namespace

// Each slot builds its own ReportFixture, so the slots share no rows and can run alone or in any
// order. Most follow one path: store products and card rows, fill a working table or run a query,
// then compare its rows or the laid-out document.
class TestProductReports : public QObject {
    Q_OBJECT
private slots:
    // ---- stock position ----------------------------------------------------------------

    void stockPosition_data()
    {
        QTest::addColumn<QString>("familyChoice");
        QTest::addColumn<int>("valuation");
        QTest::addColumn<int>("sign");
        QTest::addColumn<QStringList>("rows"); // CODIGO ESTOQUE CUSTO
        const int venda = int(Valuation::Venda), medio = int(Valuation::Medio);
        QTest::newRow("Todos keeps a balance of 0")
            << "000000" << venda << int(StockSign::Todos) << QStringList{"000001 10 2,5", "000002 0 4", "000003 -3 6"};
        QTest::newRow("Positivo") << "000000" << venda << int(StockSign::Positivo) << QStringList{"000001 10 2,5"};
        QTest::newRow("Negativo") << "000000" << venda << int(StockSign::Negativo) << QStringList{"000003 -3 6"};
        // The family filter and the valuation are independent: the same balance of -3 comes with
        // MEDIO 5 here and with VALOR 6 in the rows above.
        QTest::newRow("one family at average cost")
            << "000002" << medio << int(StockSign::Todos) << QStringList{"000003 -3 5"};
        QTest::newRow("all families at average cost")
            << "000000" << medio << int(StockSign::Todos) << QStringList{"000001 10 1,5", "000002 0 3", "000003 -3 5"};
    }
    void stockPosition()
    {
        QFETCH(QString, familyChoice);
        QFETCH(int, valuation);
        QFETCH(int, sign);
        QFETCH(QStringList, rows);
        ReportFixture f;
        product(f, "000001", "000001", {{"CUSTO", 1.0}, {"VALOR", 2.5}, {"MEDIO", 1.5}});
        product(f, "000002", "000001", {{"CUSTO", 2.0}, {"VALOR", 4.0}, {"MEDIO", 3.0}});
        product(f, "000003", "000002", {{"CUSTO", 4.0}, {"VALOR", 6.0}, {"MEDIO", 5.0}});
        // The balance is entries minus exits up to and including the chosen day, 10/03. 000001
        // gets 10, because the 100 of 11/03 is too late; 000002 gets 2 - 2 = 0; 000003 gets -3
        // from an exit on the day itself.
        f.card("000001", {2024, 3, 1}, "COMPRA", 10.0);
        f.card("000001", {2024, 3, 11}, "DEPOIS DA DATA", 100.0);
        f.card("000002", {2024, 3, 1}, "COMPRA", 2.0, 2.0);
        f.card("000003", {2024, 3, 10}, "VENDA", {}, 3.0);
        // A card row whose code has no product must not create a line; no expected list contains
        // 999999.
        f.card("999999", {2024, 3, 1}, "SEM PRODUTO", 1.0);
        WorkingTable rela = makeStockPositionTable();
        StockPositionChoice choice{QDate(2024, 3, 10), familyChoice, Valuation(valuation), StockSign(sign)};
        fillStockPosition(f.db(), choice, rela);
        QCOMPARE(rowsOf(rela, {"CODIGO", "ESTOQUE", "CUSTO"}), rows);
        // Checks the default of the choice itself, whatever the data row. stockPositionDocument
        // relies on it when it passes only a date.
        QCOMPARE(StockPositionChoice{}.valuation, Valuation::Venda);
    }

    void stockPositionDocument()
    {
        ReportFixture f;
        family(f, 1, "FERRAMENTAS");
        // The NCM has ten digits on purpose: the document prints the first eight, 12345678.
        product(f, "000001", "000001", {{"VALOR", 2.5}, {"REFERENCIA", "R1"}, {"NCM", "1234567890"}});
        product(f, "000002", "ABC", {{"VALOR", 1.0}});
        f.card("000001", {2024, 3, 1}, "COMPRA", 1234.0);
        f.card("000002", {2024, 3, 1}, "COMPRA", 2.0);
        WorkingTable rela = makeStockPositionTable();
        // Only the date is given; the defaults of the other fields must list both families for the
        // group checks below to hold.
        fillStockPosition(f.db(), {QDate(2024, 3, 10)}, rela);
        TFormRapQui doc(rela, readCompanyRow(f.db()), readFamilyNames(f.db()));
        doc.setChoices("10/03/24", Valuation::Venda);
        const QStringList l = lines(doc.layout());
        QVERIFY2(l.contains("Controle de Estoque - Estoque "), qPrintable(l.join('\n')));
        QVERIFY(l.filter("DATA 10/03/24").size() == 1);
        QVERIFY(l.contains("CODIGO | REFERENCIA | NCM | ICMs | UNID | PRODUTO | ESTOQUE | VENDA | TOTAL"));
        QVERIFY(l.contains("GRUPO/FAMILIA: 000001 FERRAMENTAS"));
        // 1234 x 2,50 = 3.085,00. The heading has nine columns and this row seven texts, because
        // the product has no ICMs and no UNID and empty cells leave no text. The quantity has no
        // thousands separator here, but the group total does.
        QVERIFY(l.contains("000001 | R1 | 12345678 | PRODUTO 000001 | 1234,00 | 2,50 | 3.085,00"));
        QVERIFY(l.contains("TOTAL  | 1.234,00 | 3.085,00"));
        // A class that is not a number and has no TIPOS row still gets its own group, with the
        // dash and no name after it.
        QVERIFY(l.contains("GRUPO/FAMILIA: ABC -"));
        // The two groups together: 3.085,00 plus 2 x 1,00 of product 000002.
        QVERIFY(l.contains("TOTAL GERAL | 3.087,00"));
        QCOMPARE(doc.report().page.marginBottom, 20.0);
    }

    // ---- general listing ---------------------------------------------------------------

    void generalListing_data()
    {
        QTest::addColumn<QString>("familyChoice");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("rows");
        // The class comes before the chosen order in both listings, so 000002 of class 000002 is
        // last by code and by name, although BETO sorts before ZECA.
        QTest::newRow("by code") << "000000" << int(ListingOrder::Codigo)
                                 << QStringList{"000001 ZECA", "000003 ÁGUA", "000002 BETO"};
        QTest::newRow("by name, accents beside their letters")
            << "000000" << int(ListingOrder::Alfabetica) << QStringList{"000003 ÁGUA", "000001 ZECA", "000002 BETO"};
        QTest::newRow("one family") << "000002" << int(ListingOrder::Alfabetica) << QStringList{"000002 BETO"};
    }
    void generalListing()
    {
        QFETCH(QString, familyChoice);
        QFETCH(int, order);
        QFETCH(QStringList, rows);
        ReportFixture f;
        family(f, 1, "FERRAMENTAS");
        // Stored in neither code nor name order, so a listing that simply kept the order of
        // insertion would fail.
        product(f, "000002", "000002", {{"NOME", "BETO"}});
        product(f, "000003", "000001", {{"NOME", "ÁGUA"}});
        product(f, "000001", "000001", {{"NOME", "ZECA"}});
        // The namespace is needed: inside this class the plain name finds the test slot
        // generalListing() first and hides the function.
        const QueryResult listing = tavrin::generalListing(f.db(), familyChoice, ListingOrder(order));
        QCOMPARE(rowsOf(listing, {"CODIGO", "NOME"}), rows);
        TFormLGeral doc(listing, readCompanyRow(f.db()), readFamilyNames(f.db()));
        const QStringList l = lines(doc.layout());
        QVERIFY(l.contains("CENTRO DE CUSTO : 000002 -"));
        // Compares two booleans, so it checks both ways: the heading of family 1 must be there
        // when all families are chosen and must be gone when only 000002 is.
        QCOMPARE(l.contains("CENTRO DE CUSTO : 000001 FERRAMENTAS"), familyChoice == "000000");
    }

    // A code stored twice is listed once, with the product of the lowest ID, even when that
    // one was stored last (the code index then meets it second).
    void codeStoredTwice()
    {
        ReportFixture f;
        product(f, "000001", "000001", {{"ID", 900}, {"NOME", "SEGUNDO"}, {"CUSTO", 9.0}});
        product(f, "000001", "000001", {{"ID", 800}, {"NOME", "PRIMEIRO"}, {"CUSTO", 8.0}});
        product(f, "000002", "000001", {{"NOME", "OUTRO"}});
        f.card("000001", {2024, 3, 1}, "COMPRA", 10.0);
        f.card("000002", {2024, 3, 1}, "COMPRA", 1.0);
        // One expectation serves the three reports below, so they must agree on which of the two
        // products stands for the code. Taking ID 900 would give "SEGUNDO 9", and listing both
        // would give three rows. 000002 has no CUSTO and shows 0.
        const QStringList expected{"000001 PRIMEIRO 8", "000002 OUTRO 0"};
        WorkingTable position = makeStockPositionTable();
        fillStockPosition(f.db(), {QDate(2024, 3, 10), QStringLiteral("000000"), Valuation::Custo}, position);
        QCOMPARE(rowsOf(position, {"CODIGO", "NOME", "CUSTO"}), expected);
        WorkingTable sheet = makeCountSheetTable();
        fillCountSheet(f.db(), {QStringLiteral("000000"), false, false, QDate(2024, 3, 10)}, sheet);
        QCOMPARE(rowsOf(sheet, {"CODIGO", "NOME", "CUSTO"}), expected);
        WorkingTable balance = makeMonthlyBalanceTable();
        fillMonthlyBalance(f.db(), {QDate(2024, 3, 1), QDate(2024, 3, 31), "000000-Todos", Valuation::Custo, false},
                           balance);
        QCOMPARE(rowsOf(balance, {"CODIGO", "NOME", "CUSTO"}), expected);
    }

    // ---- monthly balance ---------------------------------------------------------------

    void monthlyBalance_data()
    {
        QTest::addColumn<bool>("positivo");
        QTest::addColumn<QString>("familyChoice");
        QTest::addColumn<QStringList>("rows"); // CODIGO ANTERIOR ENTRADA SAIDA
        // ANTERIOR stays empty for a product first moved inside the period; classes in order,
        // codes in order within each.
        const QStringList all{"000001  5 5", "000005  2 0", "000007 -8 0 3", "000004 7  ", "000006 1 1 0"};
        // 000002 and 000008 are missing even here: the first has m = 0 and the second has no name.
        // m adds opening, entries and exits, without subtracting the exits.
        QTest::newRow("Todos") << false << "000000-Todos" << all;
        QTest::newRow("Positivo drops m below 0")
            << true << "000000-Todos" << QStringList{all[0], all[1], all[3], all[4]};
        // The class is compared by its number, so "000003" and "3" both belong to the family
        // chosen as "000003-TINTAS".
        QTest::newRow("family 3 as a number") << false << "000003-TINTAS" << QStringList{"000004 7  ", "000006 1 1 0"};
    }
    void monthlyBalance()
    {
        QFETCH(bool, positivo);
        QFETCH(QString, familyChoice);
        QFETCH(QStringList, rows);
        ReportFixture f;
        const QDate start(2010, 3, 1), end(2010, 3, 31);
        for (const char *c : {"000001", "000002", "000005", "000007"})
            product(f, c, "000001");
        product(f, "000004", "000003");
        product(f, "000006", "3");
        // The null name is kept by product(). The card gives this product an entry of 3 inside the
        // period, so only the missing name can keep it out of the rows.
        product(f, "000008", "000001", {{"NOME", QString()}});
        f.card("000001", {2010, 3, 5}, "ENTRA", 5.0); // opening 0, entries 5, exits 5: m = 10
        f.card("000001", {2010, 3, 6}, "SAI", {}, 5.0);
        f.card("000002", {2010, 2, 1}, "ENTRA", {}, 5.0); // opening -5, exits 5: m = 0
        f.card("000002", {2010, 3, 6}, "SAI", {}, 5.0);
        // Opening 7 and no movement in March: ANTERIOR is filled while ENTRADA and SAIDA stay
        // empty, which gives "000004 7  ". With m = 7 it also passes Positivo.
        f.card("000004", {2009, 1, 1}, "ANTES", 7.0);    // only before the period
        f.card("000005", {2010, 3, 1}, "INICIO", 2.0);   // first movement on the start day
        f.card("000006", {2010, 2, 28}, "VESPERA", 1.0); // the day before counts in ANTERIOR
        f.card("000006", {2010, 3, 31}, "ULTIMO", 1.0);
        // One day after the end, so it must not count; the entries of 000006 stay at 1, from the
        // last day of the period.
        f.card("000006", {2010, 4, 1}, "DEPOIS", 50.0);
        f.card("000007", {2010, 1, 1}, "SAI", {}, 8.0); // opening -8, exits 3: m = -5
        f.card("000007", {2010, 3, 2}, "SAI", {}, 3.0);
        f.card("000008", {2010, 3, 2}, "SEM NOME", 3.0);
        WorkingTable rela = makeMonthlyBalanceTable();
        MonthlyBalanceChoice choice{start, end, familyChoice, Valuation::Custo, positivo};
        fillMonthlyBalance(f.db(), choice, rela);
        QCOMPARE(rowsOf(rela, {"CODIGO", "ANTERIOR", "ENTRADA", "SAIDA"}), rows);
        // A database without the card's sums (not upgraded yet) reads the card: the same rows.
        f.db().exec(QStringLiteral("ALTER TRIGGER ESTFIC_SALDOS INACTIVE"));
        // The same table is filled a second time. The comparison only holds if the fill replaces
        // the earlier rows, since adding to them would list each product twice.
        fillMonthlyBalance(f.db(), choice, rela);
        QCOMPARE(rowsOf(rela, {"CODIGO", "ANTERIOR", "ENTRADA", "SAIDA"}), rows);
    }

    void monthlyBalanceValueAndDocument()
    {
        ReportFixture f;
        // At Medio a MEDIO of 0 falls back to CUSTO, so this product is valued at 2. 000002 uses
        // its own MEDIO of 3, and 000003, which has none, takes its CUSTO of 1.
        product(f, "000001", "000001", {{"CUSTO", 2.0}, {"MEDIO", 0.0}});
        product(f, "000002", "000001", {{"CUSTO", 2.0}, {"MEDIO", 3.0}});
        product(f, "000003", "000002", {{"CUSTO", 1.0}});
        f.card("000001", {2010, 2, 1}, "ANTES", 10.0);
        f.card("000001", {2010, 3, 2}, "ENTRA", 4.0);
        f.card("000002", {2010, 3, 3}, "SAI", {}, 1.0);
        f.card("000003", {2010, 3, 3}, "ENTRA", 1.0);
        WorkingTable rela = makeMonthlyBalanceTable();
        fillMonthlyBalance(f.db(), {QDate(2010, 3, 1), QDate(2010, 3, 31), "000000-Todos", Valuation::Medio, false},
                           rela);
        QCOMPARE(rowsOf(rela, {"CODIGO", "CUSTO"}), QStringList({"000001 2", "000002 3", "000003 1"}));
        TFormBal doc(rela, readCompanyRow(f.db()));
        doc.setChoices("01/03/10", "31/03/10", Valuation::Medio);
        const Document laid = doc.layout();
        const QStringList l = lines(laid);
        QVERIFY2(l.filter("DATA 01/03/10 a 31/03/10").size() == 1, qPrintable(l.join('\n')));
        // The ninth heading is the name of the chosen valuation, so it changes with the Valuation
        // passed to setChoices().
        QVERIFY(l.contains("CODIGO | PRODUTO | NCM | UNID | ANTERIOR | ENTRADAS | SAIDAS | ATUAL | Medio | TOTAL"));
        QVERIFY(l.contains("CENTRO DE CUSTO : 000001"));
        // ATUAL is ANTERIOR + ENTRADAS - SAIDAS, here 10 + 4 - 0 = 14, and TOTAL is 14 x 2,00 =
        // 28,00.
        QVERIFY(l.contains("000001 | PRODUTO 000001 | 10,0 | 4,0 | 0,0 | 14,0 | 2,00 | 28,00"));
        // This product was first moved inside the period, so its ANTERIOR is empty in the table
        // but prints as 0,0. 0 + 0 - 1 = -1 at 3,00 gives -3,00, and negative values are summed
        // too: 28,00 - 3,00 = 25,00 for the group.
        QVERIFY(l.contains("000002 | PRODUTO 000002 | 0,0 | 0,0 | 1,0 | -1,0 | 3,00 | -3,00"));
        // The footer: the group's entries under ANTERIOR, its exits under ATUAL.
        QVERIFY(l.contains("TOTAL  | 4,0 | 1,0 | 25,00"));
        QVERIFY2(l.contains("TOTAL GERAL | 26,00"), qPrintable(l.join('\n')));
        QCOMPARE(lines(doc.layout()), l); // the preview's print gives the same totals
    }

    // ---- inventory ---------------------------------------------------------------------

    void inventory()
    {
        ReportFixture f;
        // The stored counters 99, 5 and 8 disagree with the card on purpose, so a counter that was
        // not rewritten shows at once.
        product(f, "000001", "000001", {{"VALOR", 2.5}, {"ESTGERAL", 99.0}});
        product(f, "000002", "000001", {{"VALOR", 1.0}, {"ESTGERAL", 5.0}});
        product(f, "000003", "000002", {{"VALOR", 2.0}});
        product(f, "000004", "000002", {{"VALOR", 1.0}, {"ESTGERAL", 8.0}}); // no card rows
        f.card("000001", {2024, 1, 1}, "COMPRA", 3.0);
        f.card("000001", {2024, 2, 1}, "DEPOIS", 50.0);
        f.card("000002", {2024, 1, 1}, "COMPRA", 10.0, 10.0);
        f.card("000003", {2024, 1, 1}, "VENDA", {}, 4.0);
        // Has to run before the selections below, which read ESTGERAL. The result 4 counts 000004
        // too: a product without card rows is set to 0, not skipped.
        QCOMPARE(recomputeCounters(f.db(), {2024, 1, 31}), 4);
        // Every product, also outside the listed family.
        QCOMPARE(counter(f.db(), "000001"), 3.0);
        QCOMPARE(counter(f.db(), "000002"), 0.0);
        QCOMPARE(counter(f.db(), "000003"), -4.0);
        QCOMPARE(counter(f.db(), "000004"), 0.0);
        const QueryResult one = inventorySelection(f.db(), "000002");
        QCOMPARE(rowsOf(one, {"CODIGO", "ESTGERAL"}), QStringList{"000003 -4"});
        // Products whose counter is now 0 are left out, a negative one stays: 000002 (10 - 10) and
        // 000004 are gone, 000003 with -4 is listed.
        const QueryResult all = inventorySelection(f.db(), "000000");
        QCOMPARE(rowsOf(all, {"CODIGO", "ESTGERAL"}), QStringList({"000001 3", "000003 -4"}));
        TFormInvQui doc(all, readCompanyRow(f.db()), "31/01/24", InventoryValue::Venda);
        const QStringList l = lines(doc.layout());
        QVERIFY2(l.filter("INVENTÁRIO :31/01/24").size() == 1, qPrintable(l.join('\n')));
        // Both classes fit on one page, so the label appears once although the counter is set back
        // after the first class total.
        QVERIFY(l.filter("Pagina :0002").size() == 1);
        QVERIFY(l.filter(QRegularExpression("^CNPJ.*Venda$")).size() == 1);
        QVERIFY(l.contains("000001 | PRODUTO 000001 | 3,0 | 2,50 | 7,50"));
        QVERIFY(l.contains("000003 | PRODUTO 000003 | -4,0 | 2,00 | -8,00"));
        QVERIFY(l.contains("TOTAL | -8,00"));
        // 3 x 2,50 = 7,50 and -4 x 2,00 = -8,00 make -0,50; a negative stock lowers the
        // inventory's value.
        QVERIFY(l.contains("TOTAL GERAL | -0,50"));
    }

    // The counter runs 0002, 0003 ... and goes back to 2 after each class total.
    void inventoryPageCounter()
    {
        QueryResult rows({"CODIGO", "NOME", "UNIDADE", "CLASSE", "ESTGERAL", "CUSTO"}, {});
        // 70 rows of the first class overflow one page but end on the second, so the third page is
        // the first one laid out after a class total. The rows are built by hand because the page
        // break, not the database, is under test.
        for (int i = 0; i < 120; ++i)
            rows.addRow({QString::number(i), "P", "PC", i < 70 ? "000001" : "000002", 1.0, 1.0});
        TFormInvQui doc(rows, {}, "31/01/24", InventoryValue::Custo);
        const auto pageLabel = [](const Document &d, int p) {
            for (const QString &t : d.texts(p))
                if (t.startsWith("Pagina :"))
                    return t;
            // A page without the label gives an empty string, which fails the comparison instead
            // of passing unseen.
            return QString();
        };
        const Document d = doc.layout();
        QVERIFY(d.pageCount() >= 3);
        QCOMPARE(pageLabel(d, 0), QStringLiteral("Pagina :0002"));
        QCOMPARE(pageLabel(d, 1), QStringLiteral("Pagina :0003"));
        QCOMPARE(pageLabel(d, 2), QStringLiteral("Pagina :0002")); // after the first class total
        // The counter has to start again with each layout, or a second print from the same
        // document would continue the numbers of the first.
        QCOMPARE(pageLabel(doc.layout(), 0), QStringLiteral("Pagina :0002"));
    }

    // An interruption leaves every product as it was, never some at 0.
    void interruptedRunsChangeNothing()
    {
        ReportFixture f;
        // The old VALIDADE matters: it puts this product among the expired ones, so
        // recomputeExpiredStock() has something to write. Both functions would otherwise set 3,
        // the card's sum, in place of the 7.
        product(f, "000001", "000001", {{"ESTGERAL", 7.0}, {"ESTOQUE", 7.0}, {"VALIDADE", QDate(2020, 1, 1)}});
        product(f, "000002", "000001", {{"ESTGERAL", 9.0}});
        f.card("000001", {2024, 1, 1}, "COMPRA", 3.0);
        f.db().maxAttempts = 1;
        // Throwing just before the commit means the updates have already run, so the old values
        // can only be there afterwards if the transaction was rolled back.
        f.db().beforeCommit = [] { throw DbError(QStringLiteral("interrompido"), -1); };
        QVERIFY_THROWS_EXCEPTION(DbError, recomputeCounters(f.db(), {2024, 1, 31}));
        QVERIFY_THROWS_EXCEPTION(DbError, recomputeExpiredStock(f.db(), {2024, 1, 31}));
        // The hook is removed before reading, so the checks below cannot run into it themselves.
        f.db().beforeCommit = {};
        QCOMPARE(counter(f.db(), "000001"), 7.0);
        QCOMPARE(counter(f.db(), "000002"), 9.0);
        QCOMPARE(counter(f.db(), "000001", "ESTOQUE"), 7.0);
    }

    // ---- count sheet -------------------------------------------------------------------

    void countSheet_data()
    {
        QTest::addColumn<QString>("familyChoice");
        QTest::addColumn<bool>("onlyWithBalance");
        QTest::addColumn<bool>("alphabetical");
        QTest::addColumn<QStringList>("rows"); // CODIGO ESTOQUE
        // Classes come first and codes second, which is why 000003 of class 000001 stands before
        // 000002 of class 000002.
        QTest::newRow("by code, zero and negative listed")
            << "000000" << false << false << QStringList{"000001 0", "000003 -2", "000002 4"};
        // Names are sorted within the class: BROCA, ZINCO, then ARAME of the next class. A sort by
        // name alone would put ARAME first.
        QTest::newRow("by name") << "000000" << false << true << QStringList{"000003 -2", "000001 0", "000002 4"};
        QTest::newRow("one family by name") << "000001" << false << true << QStringList{"000003 -2", "000001 0"};
        // "With balance" means different from 0, so the -2 of 000003 stays and only 000001 (5 - 5
        // = 0) goes.
        QTest::newRow("only with balances") << "000000" << true << false << QStringList{"000003 -2", "000002 4"};
    }
    void countSheet()
    {
        QFETCH(QString, familyChoice);
        QFETCH(bool, onlyWithBalance);
        QFETCH(bool, alphabetical);
        QFETCH(QStringList, rows);
        ReportFixture f;
        const QDate today(2024, 5, 10);
        product(f, "000001", "000001", {{"NOME", "ZINCO"}});
        product(f, "000002", "000002", {{"NOME", "ARAME"}});
        product(f, "000003", "000001", {{"NOME", "BROCA"}});
        // Has no card rows and is missing from every expected list. That differs from 000001,
        // which was moved, stands at 0 and is listed.
        product(f, "000004", "000001", {{"NOME", "NUNCA MOVIDO"}});
        f.card("000001", {2024, 1, 1}, "COMPRA", 5.0, 5.0);
        f.card("000002", {2024, 1, 1}, "COMPRA", 4.0);
        // The date in the choice is the limit: a row dated one day later must not raise the 4 to
        // 14.
        f.card("000002", today.addDays(1), "AMANHA", 10.0);
        f.card("000003", {2024, 1, 1}, "VENDA", {}, 2.0);
        WorkingTable rela = makeCountSheetTable();
        fillCountSheet(f.db(), {familyChoice, onlyWithBalance, alphabetical, today}, rela);
        QCOMPARE(rowsOf(rela, {"CODIGO", "ESTOQUE"}), rows);
    }

    void countSheetDocument()
    {
        ReportFixture f;
        // The name has 40 letters and the sheet prints 35 of them, so a long name cannot run into
        // the LOCAL column.
        product(f, "000001", "000001",
                {{"NOME", QString(40, QLatin1Char('N'))},
                 {"LOCACAO", "A1"},
                 {"UNIDADE", "PC"},
                 {"MINIMO", 2.0},
                 {"FORNECEDOR", 7}});
        f.card("000001", {2024, 1, 1}, "COMPRA", 1234.5);
        WorkingTable rela = makeCountSheetTable();
        // An empty choice uses the defaults for family, filter, order and date, and must still
        // reach the 2024 card row.
        fillCountSheet(f.db(), {}, rela);
        TFormConQui doc(rela, readCompanyRow(f.db()));
        const Document laid = doc.layout();
        const QStringList l = lines(laid);
        QVERIFY2(l.contains("CODIGO | PRODUTO | LOCAL | Und | FORNEC. | MINIMO | ATUAL"), qPrintable(l.join('\n')));
        QVERIFY(l.contains("000001 | " + QString(35, QLatin1Char('N')) + " | A1 | PC | 7 | 2,0 | 1.234,5"));
        // The count sheet prints neither a date nor a page number, unlike the stock position and
        // the inventory.
        QVERIFY(l.filter("DATA").isEmpty());
        QVERIFY(l.filter("Pagina").isEmpty());
    }

    // ---- minimum stock and expiry ------------------------------------------------------

    void minimumStock()
    {
        ReportFixture f;
        // Only a counter strictly below the minimum is listed: 4 < 5 is, 5 = 5 of 000002 is not.
        // 000003 without a MINIMO and 000004 without an ESTGERAL stay out, so an unset value is
        // not taken as 0 in 000004, which would put it below 5.
        product(f, "000001", "000002", {{"ESTGERAL", 4.0}, {"MINIMO", 5.0}, {"CUSTO", 1.5}});
        product(f, "000002", "000001", {{"ESTGERAL", 5.0}, {"MINIMO", 5.0}});
        product(f, "000003", "000001", {{"ESTGERAL", 1.0}});
        product(f, "000004", "000001", {{"MINIMO", 5.0}});
        // A minimum of 0 is still a minimum: -1 is below it. Its class 000001 also puts it before
        // product 000001, which is in class 000002.
        product(f, "000005", "000001", {{"ESTGERAL", -1.0}, {"MINIMO", 0.0}});
        const QueryResult rows = minimumStockRows(f.db());
        QCOMPARE(rowsOf(rows, {"CODIGO"}), QStringList({"000005", "000001"}));
        TFormMinQui doc(rows, readCompanyRow(f.db()));
        const QStringList l = lines(doc.layout());
        QVERIFY2(l.contains("000001 | PRODUTO 000001 | 4 | 5 | 1,5"), qPrintable(l.join('\n')));
        QVERIFY(l.contains("CODIGO | PRODUTO | Und | ATUAL | MINIMO | CUSTO"));
    }

    void expiry()
    {
        ReportFixture f;
        const QDate date(2024, 6, 10);
        // Expired means a VALIDADE before the chosen date. The day before counts, while 000002,
        // which expires on the date itself, does not.
        product(f, "000001", "000001", {{"VALIDADE", date.addDays(-1)}, {"UNIDADE", "PC"}});
        product(f, "000002", "000001", {{"VALIDADE", date}});
        product(f, "000003", "000002", {{"VALIDADE", QDate(2020, 1, 1)}});
        product(f, "000004", "000001", {{"VALIDADE", QDate(2020, 1, 1)}, {"ESTOQUE", 5.0}}); // no rows
        // The sum has no lower date limit; a row of 1999 counts like the others.
        f.card("000001", {1999, 1, 1}, "ANTIGO", 2.5);
        f.card("000002", {2024, 1, 1}, "COMPRA", 1.0);
        f.card("000003", {2024, 1, 1}, "VENDA", {}, 2.0);
        // The three are 000001, 000003 and 000004. The last has no card rows, so its ESTOQUE goes
        // from 5 to 0 and it then drops out of expiredRows(), which is why that has only two rows.
        // Run in the other order, the listing would still show the old 5.
        QCOMPARE(recomputeExpiredStock(f.db(), date), 3);
        const QueryResult rows = expiredRows(f.db(), date);
        QCOMPARE(rowsOf(rows, {"CODIGO", "ESTOQUE"}), QStringList({"000001 2,5", "000003 -2"}));
        TFormDatValidQ doc(rows, readCompanyRow(f.db()));
        const QStringList l = lines(doc.layout());
        QVERIFY2(l.contains("000001 | PRODUTO 000001 | PC | 09/06/24 | 2,5"), qPrintable(l.join('\n')));
        QVERIFY(l.contains("CENTRO DE CUSTO : 000002"));
        QVERIFY(l.filter("Controle de Estoque - Relatório produtos com validade vencida").size() == 1);
    }
};

// The Q_OBJECT class is declared in this source file, so the generated .moc has to be included
// after it; without it the test slots would not link.
QTEST_MAIN(TestProductReports)
#include "tst_productreports.moc"
