// The supplier and client listings: both orders, the three lines of a partner, the two
// page headers, an empty table.
#include "ReportFixture.h"

#include "reports/PartnerListings.h"

using namespace tavrin;
using namespace tavrin::test;

// Takes the listings below the level of the screens: rows are stored, read by readPartnerListing,
// handed to PartnerListingDocument and laid out, and the laid-out page is compared as rows of
// text. No widget is opened and no file written, so a failure here points at the query or the
// layout.
class TestPartnerListings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Two partner kinds times two orders make four runs of the test below, each on a new database.
    void listing_data()
    {
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<bool>("alphabetical");
        QTest::newRow("suppliers by code") << true << false;
        QTest::newRow("suppliers alphabetical") << true << true;
        QTest::newRow("clients by code") << false << false;
        QTest::newRow("clients alphabetical") << false << true;
    }
    void listing()
    {
        QFETCH(bool, suppliers);
        QFETCH(bool, alphabetical);
        ReportFixture f;
        f.company(QStringLiteral("FERRAGENS SILVA LTDA"), QStringLiteral("RUA DAS FLORES 10"),
                  QStringLiteral("CAMPINAS"), QStringLiteral("SP"), QStringLiteral("12.345.678/0001-90"));
        // One map serves both kinds, since suppliers and clients are stored here with the same
        // column names.
        const QVariantMap full{{QStringLiteral("ENDERECO"), QStringLiteral("RUA A 10")},
                               {QStringLiteral("CIDADE"), QStringLiteral("CAMPINAS")},
                               {QStringLiteral("ESTADO"), QStringLiteral("SP")},
                               {QStringLiteral("CEP"), QStringLiteral("13000-000")},
                               {QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-44")},
                               {QStringLiteral("ESTADUAL"), QStringLiteral("123.456")},
                               {QStringLiteral("FONE"), QStringLiteral("(19) 3333-4444")},
                               {QStringLiteral("FAX"), QStringLiteral("(19) 3333-4445")}};
        // Stored out of code order; supplier 2 has no address at all.
        const auto add = suppliers ? insertSupplier : insertClient;
        // Called through a function pointer, which carries no default arguments, so the empty map
        // has to be passed.
        add(f.db(), 2, QStringLiteral("ALFA TINTAS"), {});
        add(f.db(), 1, QStringLiteral("BETA FERRAGENS"), full);
        const PartnerKind kind = suppliers ? PartnerKind::Suppliers : PartnerKind::Clients;
        const report::QueryResult source = readPartnerListing(f.db(), kind, alphabetical);
        PartnerListingDocument doc(kind, source, readCompanyRow(f.db()));
        // Has to be set before layout(): the time is printed in the page header, and without the
        // pin the expected date would not be under the test's control. Suppliers print it with the
        // time, clients the date alone.
        doc.report().printedAt = QDateTime({2024, 3, 4}, {15, 6, 7});
        doc.report().pinPrintedAt = true;
        const report::Document laid = doc.layout();
        QCOMPARE(laid.setup.paper, report::PageSetup::Paper::A4);
        const QList<QStringList> all = pageRows(laid, 0);
        if (suppliers) {
            QCOMPARE(all.at(0), QStringList{"Controle de Estoque - Listegem de Fornecedores"});
            QCOMPARE(all.at(1), (QStringList{"EMPRESA", "FERRAGENS SILVA LTDA", "DATA 04/03/24 15:06:07"}));
            QVERIFY(all.contains(QStringList({"CNPJ", "12.345.678/0001-90"})));
        } else {
            QCOMPARE(all.at(0), QStringList{"Listegem de Clientes"});
            QCOMPARE(all.at(1), (QStringList{"EMPRESA", "FERRAGENS SILVA LTDA", "DATA 04/03/24"}));
            QCOMPARE(all.at(2).first(), QStringLiteral("CODIGO")); // no address, city or CNPJ block
        }
        // The column header is searched for rather than expected at a fixed row, because the
        // supplier page header is taller than the client one. An index of -1 would mean it is
        // missing, and 0 that no page header stands above it.
        const qsizetype h =
            all.indexOf(QStringList{"CODIGO", suppliers ? "NOME DO FORNECEDOR" : "NOME DO CLIENTE", "ENDEREÇO"});
        QVERIFY(h > 0);
        QCOMPARE(all.at(h + 1), (QStringList{"CIDADE", "ESTADO", "CEP", "CNPJ", "I.ESTADUAL"}));
        QCOMPARE(all.at(h + 2), (QStringList{"TELEFONE", "FAX"}));
        const QList<QStringList> rest = all.mid(h + 3);
        const QList<QStringList> fullLines{{"1", "BETA FERRAGENS", "RUA A 10"},
                                           {"CAMPINAS", "SP", "13000-000", "11.222.333/0001-44", "123.456"},
                                           {"(19) 3333-4444", "(19) 3333-4445"}};
        // Code 1 first by code, "ALFA" first alphabetically; the partner without address
        // prints its first line only (the others are blank).
        const QList<QStringList> expected = alphabetical ? QList<QStringList>{{"2", "ALFA TINTAS"}} + fullLines
                                                         : fullLines + QList<QStringList>{{"2", "ALFA TINTAS"}};
        // Compares everything after the column header, so a blank line printed for the partner
        // without address, or an extra line at the end, would fail too.
        QCOMPARE(rest, expected);
        // front() needs a match; the comparison above has already shown that code 2 is printed.
        const auto code = laid.find(0, QStringLiteral("2"));
        QCOMPARE(code.front()->align, report::Align::Right);
    }

    void emptyTable()
    {
        // Neither partners nor a company row are stored, so reading the company and laying out the
        // page must both cope with nothing. One page is still expected, ending with the last line
        // of the column header.
        ReportFixture f;
        const report::QueryResult source = readPartnerListing(f.db(), PartnerKind::Clients, false);
        PartnerListingDocument doc(PartnerKind::Clients, source, readCompanyRow(f.db()));
        const report::Document laid = doc.layout();
        QCOMPARE(laid.pageCount(), 1);
        QCOMPARE(pageRows(laid, 0).last(), (QStringList{"TELEFONE", "FAX"}));
    }
};

// Runs the slots; the .moc include after it belongs to the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestPartnerListings)
#include "tst_partnerlistings.moc"
