// Kit rules without a window: the cost from the components' current product costs, the new
// kit, components, deletes, and the two printed documents on their layout data.
#include "reports/ReportFixture.h"

#include "data/Errors.h"
#include "data/Helpers.h"
#include "kits/KitReports.h"
#include "kits/Kits.h"
#include "partners/UniqueCode.h"
#include "stock/Posting.h"

#include <QtTest>

using namespace tavrin;
using tavrin::test::TestDatabase;

namespace {

// Checks the kit functions and both kit reports directly against a database, with no window
// involved. Each test starts from its own empty database, so none depends on another's rows or on
// the order they run in. Products, kits and components go in first, then the stored rows, the
// formatted cost or the text rows of a laid-out page are compared. Figures are passed as typed
// text with a decimal comma, because reading and refusing such text is part of what is tested. The
// component cost, worked out from the products, is kept apart throughout from the value typed on
// the kit itself.
void product(Database &db, const QString &code, const QString &name, double custo)
{
    test::insertProduct(db, code, {{QStringLiteral("NOME"), name}, {QStringLiteral("CUSTO"), custo}});
}

// Takes the whole statement, not just a table, and reads its first value as an integer.
int count(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toInt();
}

// Kit K1 of 2 × A (1,50) and 0,5 × B (10,00), valued 20.
void recipe(Database &db)
{
    // The costs give 2 × 1,50 + 0,5 × 10,00 = 8,00, deliberately different from the typed value of
    // 20, so a test can tell which of the two it is reading.
    product(db, QStringLiteral("000001"), QStringLiteral("PRODUTO A"), 1.5);
    product(db, QStringLiteral("000002"), QStringLiteral("PRODUTO B"), 10);
    createKit(db, QStringLiteral("K1"), QStringLiteral("cesta basica"), QStringLiteral("20"));
    addComponent(db, QStringLiteral("K1"), QStringLiteral("000001"), QStringLiteral("PRODUTO A"), QStringLiteral("2"));
    addComponent(db, QStringLiteral("K1"), QStringLiteral("000002"), QStringLiteral("PRODUTO B"),
                 QStringLiteral("0,5"));
}

} // namespace

class TestKits : public QObject {
    Q_OBJECT
private slots:
    void costFollowsTheProducts();
    void newKit();
    void components();
    void deletingAKitTakesItsComponents();
    void kitsReportListsByName();
    void technicalSheet();
    void technicalSheetOfAnEmptyKit();
};

void TestKits::costFollowsTheProducts()
{
    TestDatabase t;
    Database &db = t.db();
    recipe(db);
    // The cost text is padded on the left to 12 characters, so the leading spaces are part of the
    // expected value.
    QCOMPARE(kitCostText(kitCost(db, QStringLiteral("K1"))), QStringLiteral("        8,00"));

    // With B at 12 the cost becomes 3,00 + 0,5 × 12 = 9,00 without touching the kit, which shows
    // the cost is read from the products each time. The kit's own VALOT stays at 20.
    db.exec(QStringLiteral("UPDATE PRODUTOS SET CUSTO = 12 WHERE CODIGO = '000002'"));
    QCOMPARE(kitCostText(kitCost(db, QStringLiteral("K1"))), QStringLiteral("        9,00"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT VALOT FROM KITMASTER WHERE CODIGO = 'K1'")).toDouble(), 20.0);

    // A component whose product is gone adds nothing; a code stored twice counts once.
    addComponent(db, QStringLiteral("K1"), QStringLiteral("000099"), QStringLiteral("SUMIU"), QStringLiteral("4"));
    // If this second row's cost of 100 were used instead of 1,50, the kit would come to 206; if
    // both rows were added, to 209. It has to stay at 9,00.
    product(db, QStringLiteral("000001"), QStringLiteral("PRODUTO A OUTRA VEZ"), 100);
    QCOMPARE(kitCostText(kitCost(db, QStringLiteral("K1"))), QStringLiteral("        9,00"));
    // A kit code that does not exist costs zero instead of raising an error.
    QCOMPARE(kitCostText(kitCost(db, QStringLiteral("NENHUM"))), QStringLiteral("        0,00"));
}

void TestKits::newKit()
{
    TestDatabase t;
    Database &db = t.db();
    // The code is trimmed, put in upper case and cut to 10 characters, and the returned value is
    // the code as stored. The unreadable value "abc" becomes 0 on a new kit, whereas storeKit
    // below refuses such text.
    QCOMPARE(createKit(db, QStringLiteral("  kit-do-cafe-da-manha "), QStringLiteral("cafe"), QStringLiteral("abc")),
             std::optional<QString>(QStringLiteral("KIT-DO-CAF")));
    const Record k = db.select(QStringLiteral("SELECT * FROM KITMASTER")).front();
    QCOMPARE(k.value(QStringLiteral("CODIGO")).toString(), QStringLiteral("KIT-DO-CAF"));
    QCOMPARE(k.value(QStringLiteral("NOME")).toString(), QStringLiteral("CAFE"));
    QCOMPARE(k.value(QStringLiteral("VALOT")).toDouble(), 0.0);
    QVERIFY(k.value(QStringLiteral("ID")).toInt() > 0); // numbered by the database

    // The same code, also written differently before the cut, is refused and nothing is stored.
    try {
        // Cut to 10 characters this is KIT-DO-CAF again, so the check for a code in use has to run
        // on the shortened code, not on what was typed.
        createKit(db, QStringLiteral("KIT-DO-CAFE"), QStringLiteral("OUTRO"), QStringLiteral("1"));
        QFAIL("a kit code in use was accepted");
    } catch (const CodeInUse &e) {
        QCOMPARE(e.text(), QStringLiteral("  Codigo ja em Uso....  "));
    }
    // A blank code is not an error: nothing is stored and the result is empty, so callers must
    // test it before using the code.
    QVERIFY(!createKit(db, QStringLiteral("   "), QStringLiteral("VAZIO"), QStringLiteral("1")));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM KITMASTER")), 1);

    createKit(db, QStringLiteral("K2"), QStringLiteral("B"), QStringLiteral("12,5"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT VALOT FROM KITMASTER WHERE CODIGO = 'K2'")).toDouble(), 12.5);
    // A stored value is never lost to a slip: an unreadable or oversized value is refused
    // with the whole kit row kept; an emptied box is 0.
    const int k2 = listKits(db).at(0).id;
    // The cases are a stray letter after a number, plain text, and figures too large on the
    // positive and the negative side. The new name is valid each time, so finding the old one
    // afterwards proves that the value is checked before anything is written.
    for (const char *typed : {"15,5o", "x", "2000000000", "-1e10"}) {
        QVERIFY_THROWS_EXCEPTION(ConversionError,
                                 storeKit(db, k2, QStringLiteral("novo nome"), QString::fromLatin1(typed)));
        QCOMPARE(listKits(db).at(0).valot, 12.5);
        QCOMPARE(listKits(db).at(0).nome, QStringLiteral("B"));
    }
    storeKit(db, k2, QStringLiteral("novo nome"), QStringLiteral("15,75"));
    const KitRow changed = listKits(db).at(0);
    QCOMPARE(changed.codigo, QStringLiteral("K2"));
    QCOMPARE(changed.nome, QStringLiteral("NOVO NOME"));
    QCOMPARE(changed.valot, 15.75);
    // Blank text is read as zero, unlike the unreadable text above, so clearing the box does
    // overwrite the stored 15,75.
    storeKit(db, k2, QStringLiteral("novo nome"), QStringLiteral(" "));
    QCOMPARE(listKits(db).at(0).valot, 0.0);
    // A new kit forgives text it cannot read but not a figure that is too large: this one is just
    // past a billion. The count of 2 confirms that K3 was not stored.
    QVERIFY_THROWS_EXCEPTION(ConversionError,
                             createKit(db, QStringLiteral("K3"), QStringLiteral("C"), QStringLiteral("1000000000,5")));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM KITMASTER")), 2);
}

void TestKits::components()
{
    TestDatabase t;
    Database &db = t.db();
    product(db, QStringLiteral("000007"), QStringLiteral("CHAVE DE FENDA PHILLIPS GRANDE"), 3);
    createKit(db, QStringLiteral("K1"), QStringLiteral("FERRAMENTAS"), QStringLiteral("0"));

    // Nothing is added without a kit, a product or a quantity that reads as a number.
    QVERIFY(!addComponent(db, QString(), QStringLiteral("000007"), QStringLiteral("X"), QStringLiteral("1")));
    // These refusals come back as false, while the oversized quantity further down raises a
    // ConversionError. A caller has to handle both.
    QVERIFY(!addComponent(db, QStringLiteral("K1"), QStringLiteral(" "), QStringLiteral("X"), QStringLiteral("1")));
    QVERIFY(
        !addComponent(db, QStringLiteral("K1"), QStringLiteral("000007"), QStringLiteral("X"), QStringLiteral("um")));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM KITPROD")), 0);
    // A quantity beyond a billion is a slip: refused with the field named.
    try {
        addComponent(db, QStringLiteral("K1"), QStringLiteral("000007"), QStringLiteral("X"), QStringLiteral("1e308"));
        addComponent(db, QStringLiteral("K1"), QStringLiteral("000007"), QStringLiteral("X"),
                     QStringLiteral("2000000000"));
        QFAIL("an oversized quantity was accepted");
    } catch (const ConversionError &e) {
        QCOMPARE(e.text(), figureTooLargeMessage(QStringLiteral("Quantidade")));
    }
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM KITPROD")), 0);

    // The short code "7" is filled with zeros to six digits, and the full code comes back with the
    // name. A missing product is told by the empty name, so nome has to be tested before it is
    // read.
    const ComponentProduct found = lookUpComponent(db, QStringLiteral("7"));
    QCOMPARE(found.codigo, QStringLiteral("000007"));
    QCOMPARE(found.nome, std::optional<QString>(QStringLiteral("CHAVE DE FENDA PHILLIPS GRANDE")));
    QVERIFY(!lookUpComponent(db, QStringLiteral("8")).nome);
    QVERIFY(!lookUpComponent(db, QString(20, u'9')).nome); // longer than any product code
    QCOMPARE(QString::fromUtf8(kComponentNotFound), QStringLiteral("         Produto não localizado          "));

    // The same product may be added to a kit twice. The rows are kept apart, not merged, which the
    // size of 2 below relies on.
    QVERIFY(addComponent(db, QStringLiteral("K1"), found.codigo, *found.nome, QStringLiteral("1,5")));
    QVERIFY(addComponent(db, QStringLiteral("K1"), found.codigo, *found.nome, QStringLiteral("2")));
    // Ordering by ID puts the first row added in front, the one with quantity 1,5. It is also the
    // row deleted at the end of this test.
    const Record c = db.select(QStringLiteral("SELECT * FROM KITPROD ORDER BY ID")).front();
    QCOMPARE(c.value(QStringLiteral("CODIGO")).toString(), QStringLiteral("K1"));
    QCOMPARE(c.value(QStringLiteral("CODPROD")).toString(), QStringLiteral("000007"));
    QCOMPARE(c.value(QStringLiteral("NOME")).toString(), QStringLiteral("CHAVE DE FENDA PHILL")); // 20
    QCOMPARE(c.value(QStringLiteral("QUANT")).toDouble(), 1.5);

    // The stock posting of the kit reads the same rows.
    const auto posted = kitComponents(db, QStringLiteral("K1"), 2);
    QCOMPARE(posted.size(), size_t(2));
    QCOMPARE(posted[0].quantidade, 3.0);

    // Deletion goes by the row's ID, so the other row of the same product remains: 2 × 3,00 =
    // 6,00.
    deleteComponent(db, c.value(QStringLiteral("ID")).toInt());
    QCOMPARE(kitCostText(kitCost(db, QStringLiteral("K1"))), QStringLiteral("        6,00"));
}

void TestKits::deletingAKitTakesItsComponents()
{
    TestDatabase t;
    Database &db = t.db();
    recipe(db);
    createKit(db, QStringLiteral("K2"), QStringLiteral("OUTRO"), QStringLiteral("1"));
    // K2 uses a product that K1 also has, so a delete that went by product rather than by kit code
    // would show up in the last count.
    addComponent(db, QStringLiteral("K2"), QStringLiteral("000001"), QStringLiteral("PRODUTO A"), QStringLiteral("1"));
    // Row 0 is K1, as the list goes by code. The ID and the code passed here must belong to the
    // same kit: KITPROD rows carry the kit's code.
    deleteKit(db, listKits(db).at(0).id, QStringLiteral("K1"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM KITMASTER WHERE CODIGO = 'K1'")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM KITPROD WHERE CODIGO = 'K1'")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM KITPROD WHERE CODIGO = 'K2'")), 1);
}

void TestKits::kitsReportListsByName()
{
    TestDatabase t;
    Database &db = t.db();
    test::setCompany(db, QStringLiteral("LOJA MODELO"), QStringLiteral("RUA A, 1"), QStringLiteral("CAMPINAS"),
                     QStringLiteral("SP"), QStringLiteral("11.111.111/0001-11"));
    // Codes and names sort in opposite ways on purpose: by code the order is A1, B1, C1, by name
    // it is B1, C1, A1. The last kit has no value at all and must print as 0,00.
    createKit(db, QStringLiteral("A1"), QStringLiteral("ZEBRA"), QStringLiteral("1,5"));
    createKit(db, QStringLiteral("B1"), QStringLiteral("ABACATE"), QStringLiteral("1234,567"));
    createKit(db, QStringLiteral("C1"), QStringLiteral("MANGA"), QString());

    KitsReport r(db);
    QCOMPARE(r.report().page.paper, report::PageSetup::Paper::Letter);
    const report::Document doc = r.layout();
    const QList<QStringList> rows = test::pageRows(doc, 0);
    QCOMPARE(rows.at(0).at(0), QStringLiteral("RELATÓRIO DE KITS - LISTAGEM GERAL DOS KITS"));
    QVERIFY(rows.contains(QStringList{"EMPRESA", "LOJA MODELO"}));
    const int headings = int(rows.indexOf(QStringList{"CODIGO", "DESCRIÇÃO", "VALOR"}));
    // indexOf gives -1 when the heading row is missing, and mid would then start at the first row
    // of the page. Checking the index first makes that failure plain.
    QVERIFY(headings > 0);
    // Everything after the headings is compared, so an extra row at the end also fails. 1234,567
    // is rounded to 1234,57 and printed without a thousands separator, unlike the figures on the
    // technical sheet.
    QCOMPARE(rows.mid(headings + 1),
             (QList<QStringList>{{"B1", "ABACATE", "1234,57"}, {"C1", "MANGA", "0,00"}, {"A1", "ZEBRA", "1,50"}}));
    QCOMPARE(doc.find(0, QStringLiteral("1234,57")).front()->align, report::Align::Right);
    // The screen's own walk stays by code.
    QCOMPARE(listKits(db).front().codigo, QStringLiteral("A1"));
}

void TestKits::technicalSheet()
{
    TestDatabase t;
    Database &db = t.db();
    test::setCompany(db, QStringLiteral("LOJA MODELO"), QStringLiteral("RUA A, 1"), QStringLiteral("CAMPINAS"),
                     QStringLiteral("SP"), QStringLiteral("11.111.111/0001-11"));
    recipe(db);
    // This component reaches the thousands separators and the rounding: the quantity prints with 8
    // decimals as 1.000,12345679, and 1000,123456789 × 1.234,50 gives about 1.234.652,407, printed
    // as 1.234.652,41.
    product(db, QStringLiteral("000003"), QStringLiteral("PRODUTO C"), 1234.5);
    addComponent(db, QStringLiteral("K1"), QStringLiteral("000003"), QStringLiteral("PRODUTO C"),
                 QStringLiteral("1000,123456789"));

    TechnicalSheet sheet(db, QStringLiteral("K1"));
    // The print time is set by hand before the layout, so the page does not depend on when the
    // test runs.
    sheet.report().pinPrintedAt = true;
    sheet.report().printedAt = QDateTime(QDate(2024, 6, 1), QTime(9, 30));
    const report::Document doc = sheet.layout();
    const QList<QStringList> rows = test::pageRows(doc, 0);
    QCOMPARE(rows.at(0).at(0), QStringLiteral("FICHA TÉCNICA"));
    QVERIFY(rows.contains(QStringList({"Produto", "K1 / CESTA BASICA"})));
    QVERIFY(doc.texts(0).filter(QStringLiteral("DATA ")).size() == 1);
    const int headings = int(rows.indexOf(QStringList{"CODIGO", "PRODUTO", "QUANT.", "CUSTO", "TOTAL"}));
    QVERIFY(headings > 0);
    // The total is 3,00 + 5,00 + 1.234.652,41 = 1.234.660,41 and is repeated as the composition
    // cost. "Custo Total" is not a sum: it shows the value of 20 typed on the kit.
    const QList<QStringList> lines{
        {"000001", "PRODUTO A", "   2,00000000", "        1,50", "        3,00"},
        {"000002", "PRODUTO B", "   0,50000000", "       10,00", "        5,00"},
        {"000003", "PRODUTO C", "1.000,12345679", "    1.234,50", "1.234.652,41"},
        {"TOTAL GERAL", "1.234.660,41"},
        {"Custo da Composição", "1.234.660,41"},
        {"Custo Total", "       20,00"},
    };
    QCOMPARE(rows.mid(headings + 1), lines);
    QCOMPARE(doc.find(0, QStringLiteral("000001")).front()->align, report::Align::Right);

    // Drawn again (printing from the preview), the sum starts from zero again.
    QCOMPARE(test::pageRows(sheet.layout(), 0).mid(headings + 1), lines);
}

void TestKits::technicalSheetOfAnEmptyKit()
{
    TestDatabase t;
    // With no components the composition cost and the typed value part clearly: the sheet must
    // print 0,00 for the first and 5,00 for the second.
    createKit(t.db(), QStringLiteral("K9"), QStringLiteral("VAZIO"), QStringLiteral("5"));
    TechnicalSheet sheet(t.db(), QStringLiteral("K9"));
    const QList<QStringList> rows = test::pageRows(sheet.layout(), 0);
    const int headings = int(rows.indexOf(QStringList{"CODIGO", "PRODUTO", "QUANT.", "CUSTO", "TOTAL"}));
    // The total rows follow the headings directly, so an empty kit prints no blank component line
    // and still gets all its totals.
    QCOMPARE(rows.mid(headings + 1), (QList<QStringList>{{"TOTAL GERAL", "        0,00"},
                                                         {"Custo da Composição", "        0,00"},
                                                         {"Custo Total", "        5,00"}}));
}

// This main starts a QCoreApplication rather than a QApplication, so nothing reached from these
// tests may create a widget.
QTEST_GUILESS_MAIN(TestKits)
#include "tst_kits.moc"
