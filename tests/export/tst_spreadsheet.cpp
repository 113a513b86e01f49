// The three register exports written to .xlsx and read back with openpyxl: the headings,
// texts and codes as text cells, prices, costs and stock as number cells, "Cod:" + ID, the stock column over
// the whole card, the short export's trimmed texts, numeric stock and stock filter.
#include "ExportFixture.h"

#include "support/FixtureRows.h"
#include "support/TestDatabase.h"

#include "export/SpreadsheetExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// A failed write only logs a warning and the read still runs, so the failure surfaces in the
// caller's comparisons. Callers give each workbook a path in a temporary folder of their own.
QJsonArray writtenAndRead(const ExportSheet &sheet, const QString &path)
{
    QString error;
    if (!writeSheet(sheet, path, &error))
        qWarning("%s", qPrintable(error));
    return readSheet(path);
}

// Starts at 1 to skip the heading row and sorts the codes, so callers can compare them whatever
// order the export lists products in. A code written as a number cell would come back as an empty
// string here and fail the comparison.
QStringList codesOf(const QJsonArray &rows)
{
    QStringList out;
    for (qsizetype i = 1; i < rows.size(); ++i)
        out << rows.at(i).toArray().at(0).toString();
    out.sort();
    return out;
}

} // namespace

// Each test takes the same path: fill a fresh database, build the cells with exportCells, write
// them, read the workbook back and compare. The last test skips the database and hands writeSheet
// a sheet made by hand. No state passes from one test to the next.
class TestSpreadsheet : public QObject {
    Q_OBJECT
private slots:
    void productsWithCardStock()
    {
        // MINIMO is left unset for this product, which is why the expected row below has a null
        // cell between the cost and IMPFISCAL.
        TestDatabase t;
        Database &db = t.db();
        insertProduct(db, QStringLiteral("000045"),
                      {{"ID", 57},
                       {"NOME", "  PARAFUSO 8MM  "},
                       {"COR", "AZUL"},
                       {"VALOR", 3.5},
                       {"UNIDADE", "PC"},
                       {"CUSTO", 12.0},
                       {"IMPFISCAL", "T18"},
                       {"LOCACAO", "A-01"},
                       {"REFERENCIA", "REF 1"}});
        insertProduct(db, QStringLiteral("000046"), {{"ID", 58}, {"NOME", "SEM FICHA"}, {"VALOR", 1234.567}});
        // Every row counts, whatever its date (none, before the card's first day); an empty
        // quantity is 0. Another product's rows stay its own.
        insertCard(db, QStringLiteral("000045"), QDate(2024, 1, 2), {{"ENTRADA", 10.0}});
        // The stock expected for 000045 is 10 + 0.1 - 0.3 - 2.3 - 1.0 = 6.5. QJsonArray compares
        // numbers exactly, so a binary residue from these fractions in the value read back would
        // fail the row.
        insertCard(db, QStringLiteral("000045"), QDate(2000, 12, 31), {{"ENTRADA", 0.1}, {"SAIDA", 0.3}});
        insertCard(db, QStringLiteral("000045"), QDate(), {{"SAIDA", 2.3}});
        insertCard(db, QStringLiteral("000045"), QDate(2024, 5, 1), {{"ENTRADA", QVariant()}, {"SAIDA", 1.0}});
        insertCard(db, QStringLiteral("000099"), QDate(2024, 5, 1), {{"ENTRADA", 100.0}});

        QTemporaryDir dir;
        const QJsonArray rows =
            writtenAndRead(exportCells(db, ExportKind::Products), dir.filePath(QStringLiteral("p.xlsx")));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).toArray(), jsonRow({"ID", "CODIGO", "NOME", "COR", "VALOR", "UNIDADE", "CUSTO", "MINIMO",
                                                "IMPFISCAL", "LOCACAO", "REFERENCIA", "Estoque"}));
        // The test does not rely on row order: if the first data row is not product 57, the two
        // are exchanged before the checks.
        QJsonArray first = rows.at(1).toArray(), second = rows.at(2).toArray();
        if (first.at(0).toString() != QLatin1String("Cod:57"))
            std::swap(first, second);
        // Prices, costs and the stock are numbers a sum in the sheet adds; codes stay text.
        QCOMPARE(first, jsonRow({"Cod:57", "000045", "  PARAFUSO 8MM  ", "AZUL", 3.5, "PC", 12.0, QVariant(), "T18",
                                 "A-01", "REF 1", 6.5}));
        QCOMPARE(second.at(0).toString(), QStringLiteral("Cod:58"));
        QVERIFY(second.at(4).isDouble());
        QCOMPARE(second.at(4).toDouble(), 1234.567);
        QVERIFY(second.at(11).isDouble());
        QCOMPARE(second.at(11).toDouble(), 0.0);
    }

    void suppliersAsStored()
    {
        TestDatabase t;
        // The blank after the name and the one before the contact must survive, since this export
        // stores texts untrimmed. The supplier number 12 is expected back as the text "12".
        insertSupplier(t.db(), 12, QStringLiteral("DISTRIBUIDORA NORTE "),
                       {{"ENDERECO", "RUA A, 10"},
                        {"CIDADE", "RECIFE"},
                        {"ESTADO", "PE"},
                        {"CEP", "50000-000"},
                        {"EMAIL", "vendas@norte.com.br"},
                        {"CONTATO", " JOSÉ"}});
        QTemporaryDir dir;
        const QJsonArray rows =
            writtenAndRead(exportCells(t.db(), ExportKind::Suppliers), dir.filePath(QStringLiteral("f.xlsx")));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toArray(), jsonRow({"CODIGO", "NOME", "ENDERECO", "CIDADE", "ESTADO", "CEP", "FONE", "FAX",
                                                "ESTADUAL", "CNPJ", "EMAIL", "PAGINA", "CONTATO"}));
        // Columns the supplier has no value for read back as null, not as empty strings.
        QCOMPARE(rows.at(1).toArray(),
                 jsonRow({"12", "DISTRIBUIDORA NORTE ", "RUA A, 10", "RECIFE", "PE", "50000-000", QVariant(),
                          QVariant(), QVariant(), QVariant(), "vendas@norte.com.br", QVariant(), " JOSÉ"}));
    }

    // The filter travels as an int, so the enum needs no metatype registration. C, with a stock of
    // -0.5, belongs to both the positive and the negative list, while D at -1 is only negative and
    // B at 0 only positive.
    void stockFilter_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("Todos") << int(StockFilter::All) << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("Est. Positivo") << int(StockFilter::Positive) << QStringList{"A", "B", "C"};
        QTest::newRow("Est. Negativo") << int(StockFilter::Negative) << QStringList{"C", "D"};
    }
    void stockFilter()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, codes);
        TestDatabase t;
        // Blanks surround the code, name and reference on purpose: this export must give "A", "UM"
        // and "R1".
        insertProduct(t.db(), QStringLiteral(" A "), {{"NOME", "  UM  "}, {"REFERENCIA", " R1"}, {"ESTGERAL", 5.25}});
        insertProduct(t.db(), QStringLiteral("B"), {{"NOME", "ZERO"}, {"ESTGERAL", 0.0}});
        insertProduct(t.db(), QStringLiteral("C"), {{"NOME", "MEIO"}, {"ESTGERAL", -0.5}});
        insertProduct(t.db(), QStringLiteral("D"), {{"NOME", "MENOS UM"}, {"ESTGERAL", -1.0}});
        insertProduct(t.db(), QStringLiteral("E"), {{"NOME", "VAZIO"}});
        QTemporaryDir dir;
        const QJsonArray rows = writtenAndRead(exportCells(t.db(), ExportKind::ProductStock, StockFilter(filter)),
                                               dir.filePath(QStringLiteral("s.xlsx")));
        QCOMPARE(rows.at(0).toArray(), jsonRow({"CODIGO", "NOME", "REFERENCIA", "ESTGERAL"}));
        QCOMPARE(codesOf(rows), codes);
        // Checks only the products the filter let through, so one loop serves the three data rows.
        // Which products must be present was settled by codesOf above.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QJsonArray r = rows.at(i).toArray();
            if (r.at(0) == QJsonValue("A"))
                QCOMPARE(r, jsonRow({"A", "UM", "R1", 5.25}));
            else if (r.at(0) == QJsonValue("C"))
                QCOMPARE(r.at(3).toDouble(), -0.5);
            else if (r.at(0) == QJsonValue("E"))
                QVERIFY(r.at(3).isNull());
        }
    }

    void emptyTablesGiveHeadingsOnly()
    {
        TestDatabase t;
        // Two of the three exports list products, so that table is emptied explicitly. The
        // supplier table is used as TestDatabase leaves it.
        t.db().exec(QStringLiteral("DELETE FROM PRODUTOS"));
        QTemporaryDir dir;
        for (ExportKind kind : {ExportKind::Products, ExportKind::Suppliers, ExportKind::ProductStock}) {
            const ExportSheet sheet = exportCells(t.db(), kind);
            const QJsonArray rows = writtenAndRead(sheet, dir.filePath(exportFileName(kind)));
            QCOMPARE(rows.size(), 1);
            // The width is compared with the sheet's own headings, so adding a column to an export
            // does not break this test.
            QCOMPARE(rows.at(0).toArray().size(), sheet.headings.size());
        }
    }

    void progressAndFailures()
    {
        ExportSheet sheet{{"A"}, {}};
        for (int i = 0; i < 5; ++i)
            sheet.rows.push_back({QString::number(i)});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.xlsx"));
        QList<std::pair<int, int>> calls;
        // The error pointer may be null. The callback gets a zero-based row and the total, so five
        // rows end with (4, 5), and the heading row makes no call.
        QVERIFY(writeSheet(sheet, path, nullptr, [&](int row, int n) { calls.append({row, n}); }));
        QCOMPARE(calls.size(), 5);
        QCOMPARE(calls.last(), (std::pair<int, int>{4, 5}));
        QCOMPARE(readSheet(path).size(), 6);
        // No file with the ".part" suffix may remain beside the workbook after a successful write.
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));

        // Rewritten whole over an earlier file.
        sheet.rows.resize(2);
        QVERIFY(writeSheet(sheet, path));
        // Heading plus two rows. Rows left over from the first write would make it six.
        QCOMPARE(readSheet(path).size(), 3);

        // A folder that does not exist: the error, and no file.
        QString error;
        const QString missing = dir.filePath(QStringLiteral("nao/existe.xlsx"));
        QVERIFY(!writeSheet(sheet, missing, &error));
        // The message shows the path with the platform's separators, so the expected text is
        // converted the same way.
        QVERIFY2(error.contains(QDir::toNativeSeparators(missing)), qPrintable(error));
        QVERIFY(!QFile::exists(missing));
    }
};

QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
