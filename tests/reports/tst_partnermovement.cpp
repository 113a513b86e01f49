// Movement by supplier, cost centre and client: which products or card rows each lists,
// their sums and values, the groups and totals as printed, and the choosers' items.
#include "ReportFixture.h"

#include "reports/PartnerMovementReports.h"

using namespace tavrin;
using namespace tavrin::test;

namespace {

// The three prices are the ones a report can be valued at: custo, valor and medio answer to
// Valuation::Custo, Venda and Medio. The location is longer than five characters on purpose of the
// client test, which expects it cut to PRAT-. Codes are not checked for being new, so a test can
// store the same one twice.
void product(ReportFixture &f, const char *code, const char *name, const char *classe, double custo, double valor,
             double medio)
{
    insertProduct(f.db(), QString::fromLatin1(code),
                  {{QStringLiteral("NOME"), QString::fromLatin1(name)},
                   {QStringLiteral("CLASSE"), QString::fromLatin1(classe)},
                   {QStringLiteral("UNIDADE"), QStringLiteral("UN")},
                   {QStringLiteral("LOCACAO"), QStringLiteral("PRAT-12")},
                   {QStringLiteral("CUSTO"), custo},
                   {QStringLiteral("VALOR"), valor},
                   {QStringLiteral("MEDIO"), medio}});
}

// The quantities go in after the copy of the extra columns and replace any given there. Pass {}
// for a quantity without a value and 0.0 for a stored zero; the cost-centre test uses both and
// expects neither to count as an exit.
void card(ReportFixture &f, const char *code, const QDate &date, const QVariant &entrada, const QVariant &saida,
          const QVariantMap &more = {})
{
    QVariantMap v = more;
    v.insert(QStringLiteral("ENTRADA"), entrada);
    v.insert(QStringLiteral("SAIDA"), saida);
    insertCard(f.db(), QString::fromLatin1(code), date, v);
}

// Stores the link as given, without looking for the product or for an equal link; the supplier
// test needs both a link to nothing and a repeated one.
void link(ReportFixture &f, int forne, const char *prod)
{
    insertRow(f.db(), QStringLiteral("FORNEPROD"), QStringLiteral("FORPROD"),
              {{QStringLiteral("FORNE"), forne}, {QStringLiteral("PROD"), QString::fromLatin1(prod)}});
}

void family(ReportFixture &f, int code, const char *name)
{
    insertRow(f.db(), QStringLiteral("TIPOS"), QStringLiteral("TIPO"),
              {{QStringLiteral("CODIGO"), code}, {QStringLiteral("NOME"), QString::fromLatin1(name)}});
}

// Every printed line after the column header of every page (column headers left out).
QList<QStringList> body(const report::Document &doc, const QStringList &columnHeader)
{
    QList<QStringList> out;
    for (int page = 0; page < doc.pageCount(); ++page) {
        const QList<QStringList> rows = pageRows(doc, page);
        // Looks for a row equal to the whole header, so the caption of the value column has to
        // match the valuation of the report.
        const qsizetype h = rows.indexOf(columnHeader);
        // A page without its header aborts the program instead of returning an empty list, which a
        // test expecting no lines would take for success.
        if (h < 0)
            qFatal("no column header on page %d", page + 1);
        out += rows.mid(h + 1);
    }
    return out;
}

// Reads one field from the working table before layout, so row order and cut texts can be checked
// apart from the printing.
QStringList column(const report::WorkingTable &t, const char *field)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << report::fieldText(t.value(r, QString::fromLatin1(field)));
    return out;
}

} // namespace

// Most tests here follow one path: card rows are stored, a make function supplies an empty working
// table, a build function fills it for a partner, a period and a valuation, and a document lays it
// out. The valuation goes to both the build step and the document, and the two must agree, or the
// caption would not fit the values below it.
class TestPartnerMovement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void choices()
    {
        ReportFixture f;
        insertSupplier(f.db(), 7, QStringLiteral("ACME"));
        insertSupplier(f.db(), 3, QStringLiteral("BETA"));
        insertClient(f.db(), 12, QStringLiteral("JOAO DA SILVA SAURO DE ALMEIDA"));
        insertClient(f.db(), 4, QStringLiteral("ANA"));
        insertRow(f.db(), QStringLiteral("GENERO"), QStringLiteral("GENERO"),
                  {{QStringLiteral("CODIGO"), 2}, {QStringLiteral("GENERO"), QStringLiteral("OFICINA")}});
        QCOMPARE(supplierChoices(f.db()), (QStringList{"00007 - ACME", "00003 - BETA"})); // table order
        // Sorted by code, unlike the suppliers. The name is cut to 20 characters, and the cut
        // falls just after SAURO, so the space at the end belongs to the item.
        QCOMPARE(clientChoices(f.db()), (QStringList{"000004  -  ANA", "000012  -  JOAO DA SILVA SAURO "}));
        QCOMPARE(costCentreChoices(f.db()), QStringList{"000002  -  OFICINA"});
        QCOMPARE(supplierOfChoice(QStringLiteral("00007 - ACME")), 7);
        QCOMPARE(partnerOfChoice(QStringLiteral("000012  -  JOAO")), 12);
        QCOMPARE(costCentreOfChoice(QStringLiteral("000000  -  TODOS")), 0);
    }

    // Products linked to supplier 7, in the order of their first link, grouped by class; a
    // product linked twice listed once, one without movement with 0,0, a link to a code no
    // product has left out; A4 and no period.
    void supplier_data()
    {
        // The enum travels through the data table as an int and is turned back before use.
        QTest::addColumn<int>("valuation");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("values");
        // The values stand in printed order, not code order: products 000002, 000001 and 000003,
        // with costs of 1, 2 and 4.
        QTest::newRow("cost") << int(Valuation::Custo) << "Custo" << QStringList{"1,00", "2,00", "4,00"};
        QTest::newRow("sale") << int(Valuation::Venda) << "Venda" << QStringList{"1,50", "3,00", "6,00"};
        QTest::newRow("average") << int(Valuation::Medio) << "Medio" << QStringList{"1,25", "2,50", "5,00"};
    }
    void supplier()
    {
        QFETCH(int, valuation);
        QFETCH(QString, caption);
        QFETCH(QStringList, values);
        ReportFixture f;
        insertSupplier(f.db(), 7, QStringLiteral("ACME"));
        product(f, "000001", "PARAFUSO", "000002", 2, 3, 2.5);
        product(f, "000002", "PORCA", "000001", 1, 1.5, 1.25);
        product(f, "000003", "PREGO", "000002", 4, 6, 5);
        product(f, "000004", "OUTRO", "000001", 1, 1, 1);
        product(f, "000003", "PREGO REPETIDO", "000009", 40, 60, 50); // stored again: the first one counts
        // Five links for supplier 7 leave three products: 000099 does not exist and 000001 comes
        // twice. Product 000004 hangs on supplier 8 and must stay out although it has a card in
        // the period.
        link(f, 7, "000001");
        link(f, 7, "000099");
        link(f, 7, "000003");
        link(f, 7, "000001");
        link(f, 7, "000002");
        link(f, 8, "000004");
        // For 000001 the period holds entries of 10 + 1234,5 = 1.244,5 and exits of 4 + 0,5 = 4,5.
        // The card of 31/01 counts, so the end date is included; those of 01/02 and 31/12 fall
        // just outside.
        card(f, "000001", {2024, 1, 5}, 10.0, {});
        card(f, "000001", {2024, 1, 20}, {}, 4.0);
        card(f, "000001", {2024, 1, 31}, 1234.5, 0.5);
        card(f, "000001", {2024, 2, 1}, 5.0, {});
        card(f, "000001", {2023, 12, 31}, 5.0, {});
        card(f, "000002", {2024, 1, 31}, {}, 1.0);
        card(f, "000004", {2024, 1, 10}, 9.0, {});

        report::WorkingTable table = makeSupplierMovementTable();
        QList<int> progress;
        const auto v = Valuation(valuation);
        // The callback gets the current row and the number of rows, kept here as a flat list of
        // pairs. Dropped and repeated links still count as steps, so the second number stays 5
        // although three products come out.
        buildSupplierMovement(f.db(), {7, {2024, 1, 1}, {2024, 1, 31}, v}, table,
                              [&](int row, int rows) { progress << row << rows; });
        QCOMPARE(progress, (QList<int>{0, 5, 1, 5, 2, 5, 3, 5, 4, 5})); // one step per link
        TFormBalFor doc(table, readCompanyRow(f.db()), QStringLiteral("00007 - ACME"), v);
        const report::Document laid = doc.layout();
        QCOMPARE(laid.setup.paper, report::PageSetup::Paper::A4);
        const QList<QStringList> lines = pageRows(laid, 0);
        QCOMPARE(lines.at(0), QStringList{"Controle de Estoque - Relatório por Fornecedor"});
        QVERIFY(lines.contains(QStringList{"FORNECEDOR 00007 - ACME"}));
        // Goes through each printed text of the page, so a period line would be found wherever it
        // stood.
        for (const QStringList &l : lines)
            for (const QString &t : l)
                QVERIFY2(!t.contains(QStringLiteral("Periodo")) && !t.contains(QStringLiteral("01/01/24")),
                         qPrintable(t));
        // Class 000001 prints before 000002, which puts PORCA first although its link was stored
        // last. Within class 000002 the link order holds. The total adds quantities only, 1.244,5
        // and 1,0 + 4,5 = 5,5, with no sum of the prices.
        QCOMPARE(body(laid, {"CODIGO", "PRODUTO", "UNID", "ENTRADAS", "SAIDAS", caption}),
                 (QList<QStringList>{{"000002", "PORCA", "UN", "0,0", "1,0", values[0]},
                                     {"000001", "PARAFUSO", "UN", "1.244,5", "4,5", values[1]},
                                     {"000003", "PREGO", "UN", "0,0", "0,0", values[2]},
                                     {"TOTAL ", "1.244,5", "5,5"}}));
    }

    // Exits of the period charged to a centre, one row per product with their sum, grouped
    // by the product's class with each group's value and no total over the groups.
    void costCentre_data()
    {
        // A centre of 0 means every centre. A negative number is a convention of this test alone:
        // its absolute value is the centre, and the sign asks for a period that runs to 2030.
        QTest::addColumn<int>("centro");
        QTest::addColumn<QList<QStringList>>("lines");
        const QStringList g1{"GRUPO/FAMILIA", "000001", "FERRAGENS"};
        const QStringList parafuso{"000001", "PARAFUSO", "5,0", "2,50", "12,50"};
        // A class with no family and a class that is no number, each its own group.
        const QList<QStringList> otherGroups{{"GRUPO/FAMILIA", "000005", "Nao encontrado..."},
                                             {"000003", "LAMPADA", "1,0", "10,00", "10,00"},
                                             {"TOTAL GERAL", "10,00"},
                                             {"GRUPO/FAMILIA", "ABC", "Nao encontrado..."},
                                             {"000004", "CABO", "2,0", "1,00", "2,00"},
                                             {"TOTAL GERAL", "2,00"}};
        // Product 000001 left centre 1 twice, 3 + 2 = 5 pieces, worth 5 x 2,50 = 12,50.
        QTest::newRow("centre 1") << 1 << QList<QStringList>{g1, parafuso, {"TOTAL GERAL", "12,50"}} + otherGroups;
        // Centre 2 adds 4 ARRUELA at 1,00, so the first group grows to 4,00 + 12,50 = 16,50.
        // ARRUELA prints first although its code is higher and its exit later, so rows within a
        // group follow neither code nor date.
        QTest::newRow("every centre") << 0
                                      << QList<QStringList>{g1,
                                                            {"000002", "ARRUELA", "4,0", "1,00", "4,00"},
                                                            parafuso,
                                                            {"TOTAL GERAL", "16,50"}} +
                                             otherGroups;
        // Without rows the page still has to carry its column header, because body() aborts when
        // it finds none.
        QTest::newRow("a centre without exits") << 9 << QList<QStringList>{};
        // A long period is read with a natural scan: the exit of February counts too.
        QTest::newRow("centre 1, a long period")
            << -1
            << QList<QStringList>{g1, {"000001", "PARAFUSO", "12,0", "2,50", "30,00"}, {"TOTAL GERAL", "30,00"}} +
                   otherGroups;
    }
    void costCentre()
    {
        QFETCH(int, centro);
        QFETCH(QList<QStringList>, lines);
        ReportFixture f;
        family(f, 1, "FERRAGENS");
        product(f, "000001", "PARAFUSO", "000001", 2.5, 0, 0);
        product(f, "000002", "ARRUELA", "000001", 1, 0, 0);
        product(f, "000003", "LAMPADA", "000005", 10, 0, 0);
        product(f, "000004", "CABO", "ABC", 1, 0, 0);
        // Were this second row used, the product would cost 99 and move to class 000009; joined to
        // the cards, it would count each exit twice.
        product(f, "000001", "PARAFUSO REPETIDO", "000009", 99, 0, 0); // stored again: the first one counts
        // Mind the order: the exit comes before the centre and the entry last, so an ordinary exit
        // needs no empty argument.
        const auto exit = [&](const char *code, const QDate &d, const QVariant &saida, int cc,
                              const QVariant &entrada = {}) {
            card(f, code, d, entrada, saida, {{QStringLiteral("CCUSTO"), cc}});
        };
        exit("000004", {2024, 1, 3}, 2.0, 1);
        exit("000001", {2024, 1, 5}, 3.0, 1);
        exit("000001", {2024, 1, 20}, 2.0, 1);
        exit("000002", {2024, 1, 8}, 4.0, 2);
        // Dated on the last day of the short period, so it shows that the end date is included.
        exit("000003", {2024, 1, 31}, 1.0, 1);
        exit("000001", {2024, 1, 9}, 0.0, 1);      // no exit
        exit("000001", {2024, 1, 9}, {}, 1);       // empty exit
        exit("000001", {2024, 1, 9}, {}, 1, 10.0); // an entry
        exit("000099", {2024, 1, 9}, 1.0, 1);      // no such product
        exit("000001", {2024, 2, 1}, 7.0, 1);      // after the period

        report::WorkingTable table = makeCostCentreTable();
        // The long period takes in the exit of 01/02: 3 + 2 + 7 = 12 pieces, worth 30,00.
        const QDate end = centro < 0 ? QDate(2030, 12, 31) : QDate(2024, 1, 31);
        buildCostCentre(f.db(), {std::abs(centro), {2024, 1, 1}, end, Valuation::Custo}, table);
        // Only text for the page header. It stays the same for each data row, whatever centre and
        // dates the table was built with, because the document prints what it is given.
        const QString item = QStringLiteral("000001  -  OFICINA");
        const QString period = periodDeText(QStringLiteral("01/01/24"), QStringLiteral("31/01/24"));
        // Family names arrive as a lookup of their own, and the class of a product is matched to
        // it as a number: 000001 finds family 1. Class 000005 has no family and ABC is no number,
        // so both get the not-found text.
        TFormBalCenQui doc(table, readCompanyRow(f.db()), readFamilyNames(f.db()), item, period, Valuation::Custo);
        const report::Document laid = doc.layout();
        QCOMPARE(laid.setup.paper, report::PageSetup::Paper::Letter);
        const QList<QStringList> all = pageRows(laid, 0);
        QCOMPARE(all.at(0), QStringList{"Controle de Estoque - Centro de Custo"});
        QVERIFY(all.contains(QStringList({"CENTRO DE CUSTO", item, period})));
        QCOMPARE(body(laid, {"CODIGO", "PRODUTO", "SAIDAS", "Custo", "TOTAL"}), lines);
        // Drawn again: the same group totals.
        QCOMPARE(body(doc.layout(), {"CODIGO", "PRODUTO", "SAIDAS", "Custo", "TOTAL"}), lines);
    }

    // A client's card rows of the period by day: each day its "TOTAL " line, the grand total
    // over every day; an entry row listed with exit 0; a code without product listed blank.
    void client()
    {
        ReportFixture f;
        product(f, "000001", "PARAFUSO", "000001", 2.5, 4, 3);
        // The cost of 1,005 tests the rounding. As a double it lies slightly below that value, so
        // plain rounding to two decimals would give 1,00, while the report must print 1,01.
        product(f, "000002", "PORCA", "000001", 1.005, 2, 1);
        product(f, "000002", "PORCA REPETIDA", "000009", 50, 2, 1); // stored again: the first one counts
        const auto move = [&](const char *code, const QDate &d, const QVariant &entrada, const QVariant &saida,
                              int cliente, const char *hist) {
            card(f, code, d, entrada, saida,
                 {{QStringLiteral("CLIENTE"), cliente}, {QStringLiteral("HISTORICO"), QString::fromLatin1(hist)}});
        };
        // Stored out of date order, the fifth before the third, so the order by day in the table
        // must come from the build step.
        move("000001", {2010, 5, 5}, {}, 3.0, 12, "VENDA 3");
        move("000001", {2010, 5, 3}, {}, 2.0, 12, "VENDA 1");
        move("000002", {2010, 5, 3}, {}, 1.0, 12, "VENDA 2");
        move("000001", {2010, 5, 4}, 5.0, {}, 12, "DEVOLUCAO");
        move("000099", {2010, 5, 5}, {}, 1.0, 12, "SEM PRODUTO");
        move("000001", {2010, 5, 6}, {}, 8.0, 12, "DIA SEGUINTE");
        move("000001", {2010, 4, 30}, {}, 8.0, 12, "DIA ANTERIOR");
        move("000001", {2010, 5, 3}, {}, 9.0, 13, "OUTRO CLIENTE");
        move("000001", {2010, 5, 3}, {}, 9.0, 0, "SEM CLIENTE");

        report::WorkingTable table = makeClientMovementTable();
        buildClientMovement(f.db(), {12, {2010, 5, 1}, {2010, 5, 5}, Valuation::Custo}, table);
        // Five of the nine cards remain: those of 30/04 and 06/05 are outside the period, one
        // belongs to client 13 and one to no client.
        QCOMPARE(column(table, "Historico"),
                 (QStringList{"VENDA 1", "VENDA 2", "DEVOLUCAO", "VENDA 3", "SEM PRODUTO"}));
        QCOMPARE(column(table, "LOCACAO"), (QStringList{"PRAT-", "PRAT-", "PRAT-", "PRAT-", ""})); // cut to 5
        const QString item = QStringLiteral("000012  -  JOAO");
        TFormBalCliQui doc(table, readCompanyRow(f.db()), item, periodDeText("01/05/10", "05/05/10"), Valuation::Custo);
        const report::Document laid = doc.layout();
        const QList<QStringList> all = pageRows(laid, 0);
        QCOMPARE(all.at(0), QStringList{"Controle de Estoque - Resumo por Cliente"});
        QVERIFY(all.contains(QStringList({"Cliente", item, "Periodo de 01/05/10 a 05/05/10"})));
        QVERIFY(all.contains(QStringList({"DATA", "CODIGO", "UND", "PRODUTO"})));
        // Day totals are 5,00 + 1,01 = 6,01, then 0,00, then 7,50, and the grand total is their
        // sum, 13,51. It carries no quantity. Blank fields do not appear in the rows compared,
        // which is why the lines of 000099 are shorter: it has no unit, name or location, and its
        // value is 0,00.
        QCOMPARE(body(laid, {"LOCAÇÂO", "HISTORICO", "SAIDAS", "CUSTO", "TOTAL"}),
                 (QList<QStringList>{{"Data : 03/05/10"},
                                     {"03/05/10", "000001", "UN", "PARAFUSO"},
                                     {"PRAT-", "VENDA 1", "2,0", "2,50", "5,00"},
                                     {"03/05/10", "000002", "UN", "PORCA"},
                                     {"PRAT-", "VENDA 2", "1,0", "1,01", "1,01"},
                                     {"TOTAL ", "3,0", "6,01"},
                                     {"Data : 04/05/10"},
                                     {"04/05/10", "000001", "UN", "PARAFUSO"},
                                     {"PRAT-", "DEVOLUCAO", "0,0", "2,50", "0,00"},
                                     {"TOTAL ", "0,0", "0,00"},
                                     {"Data : 05/05/10"},
                                     {"05/05/10", "000001", "UN", "PARAFUSO"},
                                     {"PRAT-", "VENDA 3", "3,0", "2,50", "7,50"},
                                     {"05/05/10", "000099"},
                                     {"SEM PRODUTO", "1,0", "0,00", "0,00"},
                                     {"TOTAL ", "4,0", "7,50"},
                                     {"TOTAL GERAL", "13,51"}}));
        // A long period reads through the client index alone: the same rows, and those of
        // the days around it.
        report::WorkingTable years = makeClientMovementTable();
        buildClientMovement(f.db(), {12, {2001, 1, 1}, {2030, 12, 31}, Valuation::Custo}, years);
        // The five rows of the short period plus those of 30/04 and 06/05; the other client's card
        // and the one without client stay out of the long period too.
        QCOMPARE(years.rowCount(), 7);
        // No client chosen (an empty chooser) lists nothing, not the rows without a client.
        report::WorkingTable none = makeClientMovementTable();
        // Code 0 would match the card stored with client 0 on 03/05, which lies within these
        // dates, so an empty result shows that 0 is not treated as a client.
        buildClientMovement(f.db(), {0, {2010, 5, 1}, {2010, 5, 5}, Valuation::Custo}, none);
        QCOMPARE(none.rowCount(), 0);
        // Valued at the sale price, the caption follows.
        report::WorkingTable venda = makeClientMovementTable();
        buildClientMovement(f.db(), {12, {2010, 5, 3}, {2010, 5, 3}, Valuation::Venda}, venda);
        TFormBalCliQui saleDoc(venda, readCompanyRow(f.db()), item, QString(), Valuation::Venda);
        const QList<QStringList> sale = body(saleDoc.layout(), {"LOCAÇÂO", "HISTORICO", "SAIDAS", "VALOR", "TOTAL"});
        // The single day holds 2 x 4,00 + 1 x 2,00 = 10,00, priced from VALOR instead of CUSTO.
        QCOMPARE(sale.last(), (QStringList{"TOTAL GERAL", "10,00"}));

        // A database made before the client index: the same rows, through the period's plan.
        f.db().exec(QStringLiteral("DROP INDEX IX_ESTFIC_CLIENTE"));
        // Repeats a short and a long period now that the index is gone. Both start on 01/05, so
        // the long one gains only the card of 06/05 and gives 6 rows, not the 7 found above.
        for (const QDate &to : {QDate(2010, 5, 5), QDate(2030, 12, 31)}) {
            report::WorkingTable old = makeClientMovementTable();
            buildClientMovement(f.db(), {12, {2010, 5, 1}, to, Valuation::Custo}, old);
            QCOMPARE(old.rowCount(), to.year() == 2010 ? 5 : 6);
        }
    }
};

// Runs the slots; the generated .moc has to be included after the class, as its Q_OBJECT
// declaration lives in this .cpp.
QTEST_MAIN(TestPartnerMovement)
#include "tst_partnermovement.moc"
