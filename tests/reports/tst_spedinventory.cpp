// The accountant's inventory file: its lines computed by hand for five products, its bytes,
// and the admin command that writes it.
#include "ReportFixture.h"

#include "data/NumberFormat.h"
#include "reports/SpedInventory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// The last day of the year: a card dated that day counts, one from January 2026 doesn't.
const QDate kDate(2025, 12, 31);

// Stores a product with both prices, so that the same data can be valued by MEDIO or by CUSTO.
void product(Database &db, const QString &code, const QString &name, const QString &unit, const QString &ncm,
             double medio, double custo)
{
    insertProduct(db, code,
                  {{QStringLiteral("NOME"), name},
                   {QStringLiteral("UNIDADE"), unit},
                   {QStringLiteral("NCM"), ncm},
                   {QStringLiteral("MEDIO"), medio},
                   {QStringLiteral("CUSTO"), custo}});
}

// A zero quantity is stored as NULL rather than 0: move(db, code, date, 0, 2.5) leaves ENTRADA
// empty and sets SAIDA to 2.5. The sums over the cards therefore have to cope with NULL on either
// side.
void move(Database &db, const QString &code, const QDate &date, double entrada, double saida = 0)
{
    insertCard(db, code, date,
               {{QStringLiteral("ENTRADA"), entrada ? QVariant(entrada) : QVariant()},
                {QStringLiteral("SAIDA"), saida ? QVariant(saida) : QVariant()}});
}

// Five products: a name with Ç and a dotted NCM; an EAN-13 code without NCM and an average
// of many decimals; MEDIO 0 (CUSTO takes its place); a negative balance; a rounding case
// with a movement after the date.
void fiveProducts(Database &db)
{
    // Balance 10 - 2.5 = 7.5, worth 7.5 * 12.5 = 93.75. The dots in the NCM have to go: the file
    // shows 62034200, and its first two digits again as 62.
    product(db, QStringLiteral("000001"), QStringLiteral("CALÇA JEANS"), QStringLiteral("UN"),
            QStringLiteral("6203.42.00"), 12.5, 10);
    move(db, QStringLiteral("000001"), {2025, 3, 1}, 10);
    move(db, QStringLiteral("000001"), {2025, 6, 1}, 0, 2.5);
    // The lower case unit must come out as KG. The value is 2.5 * 3.3333... = 8.33, and the unit
    // price is written with six decimals.
    product(db, QStringLiteral("7891234567895"), QStringLiteral("ARROZ"), QStringLiteral("kg"), QString(), 10.0 / 3, 3);
    move(db, QStringLiteral("7891234567895"), {2025, 5, 1}, 2.5);
    // With MEDIO 0 the item is valued at CUSTO, 3 * 4.25 = 12.75, while the report total counts it
    // as 0.
    product(db, QStringLiteral("000003"), QStringLiteral("PARAFUSO"), QStringLiteral("UN"), QStringLiteral("12345678"),
            0, 4.25);
    move(db, QStringLiteral("000003"), {2025, 1, 2}, 3);
    // Balance 1 - 3 = -2: no item is written, but the report total takes in -2 * 5 = -10. It is
    // also the one product in LT, so that unit must be missing from the file.
    product(db, QStringLiteral("000004"), QStringLiteral("TINTA"), QStringLiteral("LT"), QStringLiteral("32091000"), 5,
            5);
    move(db, QStringLiteral("000004"), {2025, 1, 2}, 1, 3);
    // The bar in the name is the file's field separator and would split the record, so the name is
    // written as FITA ISOLANTE. The price 2.675 has no exact double and is held slightly below, so
    // plain binary rounding would give 2.67 instead of the expected 2.68.
    product(db, QStringLiteral("000005"), QStringLiteral("FITA | ISOLANTE"), QStringLiteral("UN"),
            QStringLiteral("39191000"), 2.675, 2);
    move(db, QStringLiteral("000005"), {2025, 12, 31}, 1);
    // If this later card were counted, the quantity would be 101 instead of 1.
    move(db, QStringLiteral("000005"), {2026, 1, 5}, 100);
}

} // namespace

class TestSpedInventory : public QObject {
    Q_OBJECT
private slots:
    void linesOfFiveProducts()
    {
        TestDatabase t;
        fiveProducts(t.db());
        const SpedInventory inv = buildSpedInventory(t.db(), kDate, SpedValue::Medio);
        // Units and products appear when an item uses them, sorted as text, so 000005 precedes
        // 7891234567895. The code is repeated as barcode where it is a valid EAN-13. H005 holds
        // 93.75 + 12.75 + 2.68 + 8.33 = 117.51, and H990 counts the H lines including itself:
        // H001, H005, four H010 and H990 make 7.
        const QStringList expected{
            QStringLiteral("|0190|KG|QUILOGRAMA|"),
            QStringLiteral("|0190|UN|UNIDADE|"),
            QStringLiteral("|0200|000001|CALÇA JEANS|||UN|00|62034200||62||||"),
            QStringLiteral("|0200|000003|PARAFUSO|||UN|00|12345678||12||||"),
            QStringLiteral("|0200|000005|FITA ISOLANTE|||UN|00|39191000||39||||"),
            QStringLiteral("|0200|7891234567895|ARROZ|7891234567895||KG|00|||||||"),
            QStringLiteral("|H001|0|"),
            QStringLiteral("|H005|31122025|117,51|01|"),
            QStringLiteral("|H010|000001|UN|7,500|12,500000|93,75|0||||93,75|"),
            QStringLiteral("|H010|000003|UN|3,000|4,250000|12,75|0||||12,75|"),
            QStringLiteral("|H010|000005|UN|1,000|2,675000|2,68|0||||2,68|"),
            QStringLiteral("|H010|7891234567895|KG|2,500|3,333333|8,33|0||||8,33|"),
            QStringLiteral("|H990|7|"),
        };
        QCOMPARE(spedInventoryLines(inv), expected);

        // VL_INV is the sum of the items written; the report's total (MEDIO as stored,
        // negatives in) differs, and the summary says so and names the negative product.
        double sum = 0;
        for (const SpedItem &i : inv.items)
            sum += i.valorItem;
        QCOMPARE(roundDecimal(sum, 2), 117.51);
        QCOMPARE(roundDecimal(inv.reportTotal, 2), 94.76); // 93,75 + 8,33 + 0 − 10 + 2,675
        // The gap of 22.75 comes from the 12.75 valued at CUSTO and the -10 that the file leaves
        // out.
        QVERIFY(inv.differsFromReport());
        QCOMPARE(inv.negatives.size(), size_t(1));
        QCOMPARE(inv.negatives[0].codigo, QStringLiteral("000004"));
        const QString summary = spedSummary(inv).join(u'\n');
        QVERIFY2(summary.contains(QStringLiteral("000004 TINTA: saldo negativo, fora do arquivo")),
                 qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("94,76")));

        // With the last cost alone the items and the report use the same column.
        const SpedInventory custo = buildSpedInventory(t.db(), kDate, SpedValue::Custo);
        // Index 8 is the first H010 line, after two units, four products, H001 and H005. At CUSTO
        // it is worth 7.5 * 10 = 75.
        QCOMPARE(spedInventoryLines(custo)[8], QStringLiteral("|H010|000001|UN|7,500|10,000000|75,00|0||||75,00|"));
        QCOMPARE(custo.total, 75 + 12.75 + 2 + 7.5);
        // Even with the same column the two totals differ by the negative product's -10.
        QCOMPARE(roundDecimal(custo.reportTotal, 2), 75 + 12.75 + 2 + 7.5 - 10);
    }

    void bytesAndEmptyBlock()
    {
        TestDatabase t;
        fiveProducts(t.db());
        const QByteArray bytes = spedInventoryBytes(buildSpedInventory(t.db(), kDate, SpedValue::Medio));
        QVERIFY(bytes.contains("|CAL\xC7"
                               "A JEANS|")); // Ç as one ISO-8859-1 byte
        QVERIFY(bytes.endsWith("|\r\n"));
        // Thirteen lines, as listed in linesOfFiveProducts. Equal counts of the pair, of \n and of
        // \r prove that neither character stands alone.
        QCOMPARE(bytes.count("\r\n"), 13);
        QCOMPARE(bytes.count('\n'), 13);
        QCOMPARE(bytes.count('\r'), 13);
        QList<QByteArray> lines = bytes.split('\n');
        // Splitting after a final line break leaves one empty piece; it is taken off so that the
        // loop sees real lines, which still end in \r.
        QCOMPARE(lines.takeLast(), QByteArray());
        for (const QByteArray &l : lines) {
            QVERIFY2(l.startsWith('|') && l.endsWith("|\r"), l.constData());
            QVERIFY(!l.contains("| ") && !l.contains(" |"));
        }

        // Nothing in stock at the date: the block says so and counts its two lines.
        TestDatabase empty;
        // With no items the H001 flag turns from 0 to 1, and the unit, product and H005 lines
        // disappear.
        QCOMPARE(spedInventoryLines(buildSpedInventory(empty.db(), kDate, SpedValue::Medio)),
                 QStringList({QStringLiteral("|H001|1|"), QStringLiteral("|H990|2|")}));
    }

    void ean13CheckDigit_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // The digits of 789123456789 weighted 1, 3, 1, 3 and so on give 36 + 3 * 33 = 135, and 5
        // brings that to a multiple of ten, so the check digit is 5.
        QTest::newRow("valid") << "7891234567895" << true;
        QTest::newRow("wrong check digit") << "7891234567894" << false;
        QTest::newRow("twelve digits") << "789123456789" << false;
        QTest::newRow("letter") << "789123456789A" << false;
    }
    void ean13CheckDigit()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(isValidEan13(code), valid);
    }

    // The command writes the same bytes, lists the negative product, and a target it cannot
    // write is reported with nothing left behind.
    void adminCommand()
    {
        TestDatabase t;
        fiveProducts(t.db());
        const QByteArray expected = spedInventoryBytes(buildSpedInventory(t.db(), kDate, SpedValue::Medio));
        // Closed before the command runs, since another process is then pointed at the same data
        // directory.
        t.db().close();
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("bloco-h.txt"));
        // Runs the tool and returns its exit code with both output streams joined, so a text is
        // found whichever stream it went to. It captures t by reference for the directory and the
        // access arguments.
        auto run = [&](const QString &to, const QString &date) {
            QProcess p;
            p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tavrin-admin"),
                    QStringList{QStringLiteral("--data-dir"), t.dir(), QStringLiteral("sped-inventory"),
                                QStringLiteral("--date"), date, QStringLiteral("--to"), to} +
                        t.access().adminArguments());
            p.waitForFinished(60000);
            return std::make_pair(p.exitCode(),
                                  QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
        };
        const auto [code, text] = run(file, QStringLiteral("31/12/2025"));
        QCOMPARE(code, 0);
        QVERIFY2(text.contains(QStringLiteral("000004 TINTA: saldo negativo, fora do arquivo")), qPrintable(text));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
        // A working file left next to the target would show up in this listing.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("bloco-h.txt")});

        // Exit code 1 stands for a target that can't be written, here because its folder doesn't
        // exist, and 2 for a date that isn't valid.
        QCOMPARE(run(out.filePath(QStringLiteral("missing/x.txt")), QStringLiteral("31/12/2025")).first, 1);
        QCOMPARE(run(file, QStringLiteral("31/13/2025")).first, 2);
    }
};

QTEST_MAIN(TestSpedInventory)
#include "tst_spedinventory.moc"
