// The entries and exits reports and the sales price table: which card rows or products
// they list and in what order, the invoice filter, the columns, totals and headers.
#include "ReportFixture.h"

#include "reports/EntryExitReport.h"
#include "reports/PriceTableReport.h"

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Stores one stock card row. An empty {} passes an invalid QVariant, which differs from a stored
// 0.0; the seed uses both, and neither may count as a movement. The history text is constant so
// that the listing test can prove it is never printed.
void card(ReportFixture &f, const QString &code, const QDate &date, const QVariant &entrada, const QVariant &saida,
          const QVariant &valor, const QVariant &nfiscal)
{
    insertCard(f.db(), code, date,
               {{QStringLiteral("ENTRADA"), entrada},
                {QStringLiteral("SAIDA"), saida},
                {QStringLiteral("VALOR"), valor},
                {QStringLiteral("NFISCAL"), nfiscal},
                {QStringLiteral("HISTORICO"), QStringLiteral("NAO IMPRESSO")}});
}

// January 2024. Rows are stored out of date order; 000003 has no product.
void seedCard(ReportFixture &f)
{
    // The name has 40 characters, more than its column shows: the expected rows hold the first 30,
    // ending in "3/".
    insertProduct(f.db(), QStringLiteral("000001"),
                  {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO SEXTAVADO ACO INOX 3/8 POLEGADA")},
                   {QStringLiteral("LOCACAO"), QStringLiteral("A1-03")}});
    insertProduct(f.db(), QStringLiteral("000002"), {{QStringLiteral("NOME"), QStringLiteral("PORCA ANTIGA")}});
    const QString p1 = QStringLiteral("000001"), p2 = QStringLiteral("000002");
    card(f, p1, {2024, 1, 10}, 12.0, {}, 2.5, 123);
    // Same date as the row before but a lower invoice, 100 against 123, so it must print first
    // although it was stored second.
    card(f, p2, {2024, 1, 10}, 1.0, {}, 3.0, 100);
    card(f, p1, {2024, 1, 5}, {}, 2.0, 4.0, 123);
    // With neither product nor value the row is still listed as an entry: no name, "0,00" as
    // value, and nothing added to the total.
    card(f, QStringLiteral("000003"), {2024, 1, 15}, 5.0, {}, {}, 7);
    // Both an entry and an exit, so it appears in both reports, with quantity 2,0 in one and 1,0
    // in the other.
    card(f, p2, {2024, 1, 20}, 2.0, 1.0, 1.005, 55);
    card(f, p1, {2024, 2, 1}, 100.0, {}, 1.0, 123);  // the day after the period
    card(f, p1, {2023, 12, 31}, 0.0, 9.0, 1.0, 123); // the day before
    card(f, p1, {2024, 1, 31}, 1.0, {}, 1.0, 123);   // the last day
    card(f, p1, {2024, 1, 15}, 0.0, 0.0, 1.0, 123);  // neither an entry nor an exit
    // A code stored again: the product first in table order (the lowest ID) is shown.
    insertProduct(f.db(), p2, {{QStringLiteral("ID"), 0}, {QStringLiteral("NOME"), QStringLiteral("PORCA")}});
    // Three products now share the code 000002. The expected name, PORCA, is neither the first nor
    // the last one inserted, so picking by insertion order would fail.
    insertProduct(f.db(), p2, {{QStringLiteral("NOME"), QStringLiteral("PORCA REPETIDA")}});
}

// The detail lines: those whose second text is a date.
QList<QStringList> detailRows(const report::Document &doc)
{
    // Anchored at both ends, so a longer text that merely contains dates, such as the period line,
    // is not taken for a detail row.
    static const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d$"));
    QList<QStringList> out;
    for (int page = 0; page < doc.pageCount(); ++page)
        for (const QStringList &row : pageRows(doc, page))
            if (row.size() > 1 && date.match(row.at(1)).hasMatch())
                out << row;
    return out;
}

} // namespace

class TestMovementLists : public QObject {
    Q_OBJECT
private slots:
    // Set before the first layout, since the expected rows use a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void listing_data()
    {
        QTest::addColumn<bool>("entries");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("summary");
        // The texts are code, date, name, location, value and quantity. An empty text leaves no
        // entry in the row, so this product without a location gives five texts and not six.
        const QStringList r2{"000002", "10/01/24", "PORCA", "3,00", "1,0"};
        const QStringList r1{"000001", "10/01/24", "PARAFUSO SEXTAVADO ACO INOX 3/", "A1-03", "2,50", "12,0"};
        const QStringList r4{"000003", "15/01/24", "0,00", "5,0"};
        // The value 1.005 prints as 1,01, but the total multiplies the unrounded value: 2 x 1.005
        // adds 2.01 and gives 36,01, where the rounded one would give 36,02.
        const QStringList r5{"000002", "20/01/24", "PORCA", "1,01", "2,0"};
        const QStringList r7{"000001", "31/01/24", "PARAFUSO SEXTAVADO ACO INOX 3/", "A1-03", "1,00", "1,0"};
        // Same date in invoice order; 12 x 2,50 + 1 x 3 + 5 x nothing + 2 x 1,005 + 1 x 1.
        QTest::newRow("entries, invoice 0: every entry")
            << true << "0" << QDate(2024, 1, 1) << QList<QStringList>{r2, r1, r4, r5, r7}
            << QStringList{"Total", "36,01"};
        // The blanks around the number are ignored. The total covers the filtered rows only: 12 x
        // 2,50 + 1 x 1,00 = 31,00.
        QTest::newRow("entries, invoice 123")
            << true << " 123 " << QDate(2024, 1, 1) << QList<QStringList>{r1, r7} << QStringList{"Total", "31,00"};
        // Text that is not wholly a number switches the filter off. Reading it as 12 would list
        // nothing, as no card row has that invoice.
        QTest::newRow("entries, unreadable number: every entry")
            << true << "12A" << QDate(2024, 1, 1) << QList<QStringList>{r2, r1, r4, r5, r7}
            << QStringList{"Total", "36,01"};
        const QStringList x3{"000001", "05/01/24", "PARAFUSO SEXTAVADO ACO INOX 3/", "A1-03", "4,00", "2,0"};
        // The card row behind r5 seen as an exit: same date and value, but the quantity comes from
        // SAIDA.
        const QStringList x5{"000002", "20/01/24", "PORCA", "1,01", "1,0"};
        QTest::newRow("exits, invoice 0")
            << false << "0" << QDate(2024, 1, 1) << QList<QStringList>{x3, x5} << QStringList{};
        QTest::newRow("exits, invoice 123")
            << false << "123" << QDate(2024, 1, 1) << QList<QStringList>{x3} << QStringList{};
        // An empty list must still lay out a page, because the title, period and column checks
        // read page 0 for this case too.
        QTest::newRow("exits, invoice without rows")
            << false << "999" << QDate(2024, 1, 1) << QList<QStringList>{} << QStringList{};
        // Over years the card is read with a natural scan: the days around January too.
        const QStringList before{"000001", "31/12/23", "PARAFUSO SEXTAVADO ACO INOX 3/", "A1-03", "1,00", "9,0"};
        // The period now starts in 2020, so the exit of 31 December joins the list. The row of 1
        // February has no exit and stays out in any case.
        QTest::newRow("exits over years")
            << false << "0" << QDate(2020, 1, 1) << QList<QStringList>{before, x3, x5} << QStringList{};
    }
    void listing()
    {
        QFETCH(bool, entries);
        QFETCH(QString, invoice);
        QFETCH(QDate, from);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, summary);
        ReportFixture f;
        seedCard(f);
        const CardMovement kind = entries ? CardMovement::Entries : CardMovement::Exits;
        // The period always ends on 31 January; only its start varies between the data rows. The
        // invoice goes through invoiceFilter() as typed, so the cases also cover how that text is
        // read.
        const report::QueryResult source =
            buildMovementList(f.db(), {kind, from, {2024, 1, 31}, invoiceFilter(invoice)});
        MovementListDocument doc(kind, source, readCompanyRow(f.db()),
                                 movementPeriodText(kind, QStringLiteral("01/01/24"), QStringLiteral("31/01/24")));
        const report::Document laid = doc.layout();
        QCOMPARE(laid.setup.paper, report::PageSetup::Paper::Letter);
        // Compares content and order over all pages, so a row too many fails as surely as a
        // missing one.
        QCOMPARE(detailRows(laid), rows);
        const QList<QStringList> lines = pageRows(laid, 0);
        QCOMPARE(lines.at(0), QStringList{entries ? "Controle de Estoque - Relatorio de Entradas"
                                                  : "Controle de Estoque - Relatorio de Saidas"});
        // The two reports word the period differently: both dates are passed in, but the exits
        // heading shows only the first.
        QVERIFY(lines.contains(
            QStringList({"EMPRESA", entries ? "PERIODO DE 01/01/24 a 31/01/24" : "PERIODO DE 01/01/24"})));
        QVERIFY(lines.contains(
            QStringList({"CODIGO", "DATA", "PRODUTO", "Local/Estoque", "Valor", entries ? "Entrada" : "Saidas"})));
        // The history is not printed; the exits report has no summary at all.
        for (const QStringList &l : lines)
            QVERIFY(!l.contains(QStringLiteral("NAO IMPRESSO")));
        const QStringList last = pageRows(laid, laid.pageCount() - 1).last();
        // Takes the last line as the summary only if it is "Total" and one more text; otherwise an
        // empty list is compared. An exits report ends in a detail or heading line and so matches
        // its empty summary. value(1) gives an empty string for a one-text line, where at(1) would
        // be out of range.
        QCOMPARE(last == QStringList({"Total", last.value(1)}) ? last : QStringList(), summary);
        // The total must start from zero on each layout: a sum carried over would turn 36,01 into
        // 72,02.
        if (entries) // drawn again, from the preview: the same total
            QCOMPARE(pageRows(doc.layout(), 0).last(), summary);

        // A database made before the invoice index lists the same rows.
        f.db().exec(QStringLiteral("DROP INDEX IX_ESTFIC_NFISCAL"));
        // The query has to work without the index and keep the same order. The period text is left
        // empty because only detail rows are compared.
        const report::QueryResult old = buildMovementList(f.db(), {kind, from, {2024, 1, 31}, invoiceFilter(invoice)});
        MovementListDocument oldDoc(kind, old, readCompanyRow(f.db()), QString());
        QCOMPARE(detailRows(oldDoc.layout()), rows);
    }

    void priceTable_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QList<QStringList>>("lines");
        // Heading row of a class: the label, the six-digit code and the family name. The label's
        // trailing blank is part of the comparison.
        const QStringList g1{"CENTRO DE CUSTO : ", "000001", "FERRAGENS"};
        // Prices print without fixed decimals: 0 as "0", 2.5 as "2,5", 10.75 as "10,75". A product
        // without reference or unit simply has fewer texts.
        const QStringList arruela{"000002", "AR-1", "ARRUELA", "PC", "0"};
        const QStringList parafuso{"000001", "PARAFUSO", "UN", "2,5"};
        const QStringList g2{"CENTRO DE CUSTO : ", "000002", "ELETRICA"};
        const QStringList lampada{"000003", "LAMPADA", "10,75"};
        const QStringList g9{"CENTRO DE CUSTO : ", "000009", "-"};
        const QStringList avulso{"000004", "AVULSO", "1"};
        // Name order inside a class, a price of 0 listed, a family without products absent,
        // a class that is no family's code shown as "-".
        QTest::newRow("every family") << "000000" << QList<QStringList>{g1, arruela, parafuso, g2, lampada, g9, avulso};
        QTest::newRow("one family") << "000002" << QList<QStringList>{g2, lampada};
        QTest::newRow("a family without products") << "000003" << QList<QStringList>{};
    }
    void priceTable()
    {
        QFETCH(QString, family);
        QFETCH(QList<QStringList>, lines);
        ReportFixture f;
        // The family code is stored as the number 2, while products carry "000002", so the report
        // has to match the two forms. The families are also inserted as 2, 1, 3 so that storage
        // order cannot pass for code order.
        insertRow(f.db(), QStringLiteral("TIPOS"), QStringLiteral("TIPO"),
                  {{QStringLiteral("CODIGO"), 2}, {QStringLiteral("NOME"), QStringLiteral("ELETRICA")}});
        insertRow(f.db(), QStringLiteral("TIPOS"), QStringLiteral("TIPO"),
                  {{QStringLiteral("CODIGO"), 1}, {QStringLiteral("NOME"), QStringLiteral("FERRAGENS")}});
        insertRow(f.db(), QStringLiteral("TIPOS"), QStringLiteral("TIPO"),
                  {{QStringLiteral("CODIGO"), 3}, {QStringLiteral("NOME"), QStringLiteral("VAZIA")}});
        // Adds a product with its optional columns in "more". The map is copied first, and the
        // three named values replace any equal keys in it.
        const auto product = [&](const char *code, const char *name, const char *classe, const QVariant &valor,
                                 const QVariantMap &more = {}) {
            QVariantMap v = more;
            v.insert(QStringLiteral("NOME"), QString::fromLatin1(name));
            v.insert(QStringLiteral("CLASSE"), QString::fromLatin1(classe));
            v.insert(QStringLiteral("VALOR"), valor);
            insertProduct(f.db(), QString::fromLatin1(code), v);
        };
        product("000001", "PARAFUSO", "000001", 2.5, {{QStringLiteral("UNIDADE"), QStringLiteral("UN")}});
        // Inserted after PARAFUSO but expected before it, which shows that names decide the order
        // and not codes or storage.
        product("000002", "ARRUELA", "000001", 0.0,
                {{QStringLiteral("UNIDADE"), QStringLiteral("PC")},
                 {QStringLiteral("REFERENCIA"), QStringLiteral("AR-1")}});
        product("000003", "LAMPADA", "000002", 10.75);
        // No family has the code 9, so this product can only appear under the "-" heading, and
        // only when every family is asked for.
        product("000004", "AVULSO", "000009", 1.0);

        const report::QueryResult source = buildPriceTable(f.db(), family);
        TFormVenQui doc(source, readCompanyRow(f.db()));
        // Fixes the date printed beside the company name, which would otherwise change from day to
        // day.
        doc.report().printedAt = QDateTime({2024, 3, 4}, {15, 6, 7});
        doc.report().pinPrintedAt = true;
        const report::Document laid = doc.layout();
        QList<QStringList> all = pageRows(laid, 0);
        QCOMPARE(all.at(0), QStringList{"Controle de Estoque - Tabela de Venda"});
        QCOMPARE(all.at(1), (QStringList{"EMPRESA", "04/03/24"})); // the date alone, no time
        const int header = int(all.indexOf(QStringList{"CODIGO", "REF.", "PRODUTO", "Und", "VENDA"}));
        // indexOf() gives -1 when the column titles are missing, and mid(0) would then compare the
        // whole page. The titles also have to come after the report heading, hence more than 0.
        QVERIFY(header > 0);
        // Everything below the column titles is compared to the end of the page, so no total may
        // follow the list, and a family without products leaves nothing there.
        QCOMPARE(all.mid(header + 1), lines);
    }
};

QTEST_MAIN(TestMovementLists)
#include "tst_movementlists.moc"
