// Label rows, the three label documents and the adjustment files: rows built per quantity
// and labels per row, prices, every position read from the layout, and every bar code of a
// rendered sheet read back as its product code.
#include "LabelFixture.h"

#include "engine/Export.h"
#include "labels/LabelAdjustments.h"
#include "labels/LabelSheets.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrin;
using namespace tavrin::test;
using report::DocItem;

namespace {

// Follows labels from product to paper. LabelProduct lists are laid out into the rows of a
// WorkingTable by fillLargeLabels or fillSmallLabels, and a sheet document turns those rows into
// positioned texts and pictures; the Argox document takes the products directly. The tests check
// the table columns, the item positions in millimetres and the bar codes read back from the
// rendered pages. Adjustment files are tested apart and then fed through the setups into a layout,
// since they decide row height, label positions and top margin. The helpers here build the inputs
// and pick the values to compare.
QStringList column(const report::WorkingTable &t, const QString &field)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.value(r, field).toString();
    return out;
}

// Codes go up in tens and are padded to six digits, so i = 1 gives 000010 and i = 70 gives 000700.
// They are already in code order, so the sorting of large rows does not move them.
std::vector<LabelProduct> products(int n, double price = 0)
{
    std::vector<LabelProduct> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(
            {QStringLiteral("%1").arg(i * 10, 6, 10, QLatin1Char('0')), QStringLiteral("PRODUTO %1").arg(i), price});
    return out;
}

// The pointers refer to items inside `doc`, so the document has to be kept in a variable while
// they are used.
std::vector<const DocItem *> pictures(const report::Document &doc, int page)
{
    std::vector<const DocItem *> out;
    for (const DocItem &it : doc.pages[size_t(page)].items)
        if (it.kind == DocItem::Kind::Picture)
            out.push_back(&it);
    return out;
}

// A hundredth of a millimetre, enough to absorb rounding in the conversion from 96 dpi pixels.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.01;
}

} // namespace

// The tables are refilled within a test, which also checks that a fill replaces the rows of the
// one before.
class TestLabels : public QObject {
    Q_OBJECT
private slots:
    // Five products at four to a row make two rows, the second with just its first place used. The
    // arguments after the products are the labels per row, the position in the quantity list (0 is
    // one of each) and whether prices are wanted.
    void oneOfEachFillsRows()
    {
        report::WorkingTable rows = makeLabelTable();
        fillLargeLabels(rows, products(5), 4, 0, false);
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(column(rows, "Cod1"), (QStringList{"000010", "000050"}));
        QCOMPARE(column(rows, "Cod4"), (QStringList{"000040", ""}));
        QCOMPARE(column(rows, "Cod2"), (QStringList{"000020", ""}));
        // With one of each, INDEX is the number of the row's first code, padded to fourteen
        // digits.
        QCOMPARE(column(rows, "INDEX"), (QStringList{"00000000000010", "00000000000050"}));
        QCOMPARE(column(rows, "Nom3"), (QStringList{"PRODUTO 3", ""}));

        // Two to a row: places 3 and 4 stay empty; codes that are no number count down from 0.
        std::vector<LabelProduct> mixed{{"ABC", "A", {}}, {"000007", "B", {}}, {"X-1", "C", {}}};
        fillLargeLabels(rows, mixed, 2, 0, false);
        // ABC counts as 0 and X-1 as -1. The sign and fourteen digits would make fifteen
        // characters, so the cut drops the final 1 and leaves a minus and thirteen zeros.
        QCOMPARE(column(rows, "INDEX"), (QStringList{"00000000000000", "-0000000000000"})); // cut to 14
        QCOMPARE(column(rows, "Cod1"), (QStringList{"ABC", "X-1"}));
        QCOMPARE(column(rows, "Cod3"), (QStringList{"", ""}));
    }

    void repeatedLabelsFillEveryPlace()
    {
        // "08 de cada" (the third entry) with two labels to a row: two rows per product, the
        // product in all four places, of which two print: four labels per product.
        QCOMPARE(largeQuantityChoices().at(2), QStringLiteral("08 de cada"));
        report::WorkingTable rows = makeLabelTable();
        fillLargeLabels(rows, products(2), 2, 2, false);
        QCOMPARE(column(rows, "Cod1"), (QStringList{"000010", "000010", "000020", "000020"}));
        QCOMPARE(column(rows, "Cod4"), column(rows, "Cod1"));
        // With repeated labels INDEX is a running number over the rows, not the product's code,
        // and it does not restart at the second product.
        QCOMPARE(column(rows, "INDEX"),
                 (QStringList{"00000000000000", "00000000000001", "00000000000002", "00000000000003"}));

        // The document is told two to a row as well, so the filled places 3 and 4 stay unprinted:
        // four rows of two give eight pictures.
        TFormEtiqBar doc(rows, LargeLabelSetup{}, 2);
        const report::Document d = doc.layout();
        QCOMPARE(pageTexts(d, 0).count(QStringLiteral("000010")), 4);
        QCOMPARE(pictures(d, 0).size(), size_t(8));
    }

    // The fill functions are given a position in these lists, not a quantity, so adding or moving
    // an entry changes what an existing position prints.
    void choices()
    {
        QCOMPARE(perRowChoices(), (QStringList{"1 p/linha", "2 p/linha", "3 p/linha", "4 p/linha"}));
        QCOMPARE(largeQuantityChoices().size(), 16);
        QCOMPARE(largeQuantityChoices().last(), QStringLiteral("60 de cada"));
        QCOMPARE(smallQuantityChoices().mid(0, 3), (QStringList{"01 de cada", "05 de cada", "10 de cada"}));
        QCOMPARE(smallQuantityChoices().last(), QStringLiteral("65 de cada"));
    }

    void pricesOnlyWhenAsked()
    {
        // A real price, a zero, a null and a value that is awkward to round. As a double 2.675
        // lies slightly below the half, so plain two-decimal formatting would give 2,67; 2,68 is
        // expected.
        std::vector<LabelProduct> p{{"000001", "COM PRECO", 12.5},
                                    {"000002", "SEM PRECO", 0.0},
                                    {"000003", "PRECO VAZIO", {}},
                                    {"000004", "ARREDONDA", 2.675}};
        report::WorkingTable rows = makeLabelTable();
        fillLargeLabels(rows, p, 4, 0, true);
        QCOMPARE(rows.value(0, "Cus1").toString(), QStringLiteral("12,50"));
        QCOMPARE(rows.value(0, "Cus2").toString(), QString());
        QCOMPARE(rows.value(0, "Cus3").toString(), QString());
        QCOMPARE(rows.value(0, "Cus4").toString(), QStringLiteral("2,68"));
        const QStringList texts = pageTexts(TFormEtiqBar(rows, LargeLabelSetup{}, 4).layout(), 0);
        // The price shares the text item of the code; without a price the item is the bare code.
        QVERIFY(texts.contains(QStringLiteral("000001 - R$ 12,50")));
        QVERIFY(texts.contains(QStringLiteral("000002")));

        // The same products with prices switched off: even the first, which has one, gets an empty
        // field.
        fillLargeLabels(rows, p, 4, 0, false);
        QCOMPARE(rows.value(0, "Cus1").toString(), QString());

        // Small labels carry every price and print none.
        fillSmallLabels(rows, p, 0);
        QCOMPARE(rows.value(0, "Cus1").toString(), QStringLiteral("$ 12,50"));
        // Unlike on the large labels, a zero price is written out here.
        QCOMPARE(rows.value(0, "Cus2").toString(), QStringLiteral("$ 0,00"));
        // The exact list shows that the names are the sole texts: neither codes nor prices appear.
        const QStringList small = pageTexts(TFormEtiqSimpQui(rows, SmallLabelSetup{}).layout(), 0);
        QCOMPARE(small, (QStringList{"COM PRECO", "SEM PRECO", "PRECO VAZIO", "ARREDONDA"}));
    }

    void largeRowsByFirstCodeSmallAsBuilt()
    {
        // Built in the order given; the large rows are then ordered by Cod1, the small kept.
        std::vector<LabelProduct> p{{"000300", "C", {}}, {"000100", "A", {}}, {"000200", "B", {}}};
        report::WorkingTable rows = makeLabelTable();
        // One label to a row makes each product a row of its own, so the order of the rows can be
        // read straight from Cod1.
        fillLargeLabels(rows, p, 1, 0, false);
        QCOMPARE(column(rows, "Cod1"), (QStringList{"000100", "000200", "000300"}));
        // Position 1 is "05 de cada", which fills one row of five places with the same product.
        fillSmallLabels(rows, p, 1);
        QCOMPARE(column(rows, "Cod1"), (QStringList{"000300", "000100", "000200"}));
        QCOMPARE(column(rows, "Cod5"), column(rows, "Cod1"));
    }

    void largeLayoutPositions()
    {
        report::WorkingTable rows = makeLabelTable();
        fillLargeLabels(rows, products(8), 4, 0, false);
        LargeLabelSetup s;
        // Left edges in pixels at 96 dpi, counted from a 10 mm page margin: 184 becomes 10 + 184 ×
        // 25.4 / 96 = 58.68 mm.
        s.left = {8, 184, 360, 536};
        TFormEtiqBar doc(rows, s, 4);
        const report::Document d = doc.layout();
        QCOMPARE(d.setup.paper, report::PageSetup::Paper::A4);
        QCOMPARE(d.pageCount(), 1);
        const auto pics = pictures(d, 0);
        QCOMPARE(pics.size(), size_t(8));
        // The height is not set above, so 71 pixels is the setup's own default, about 18.79 mm.
        const double rowHeight = 71 * 25.4 / 96;
        // Pictures come row by row, left to right: number 5 is place 1 of row 1 and must lie
        // between 25.79 and 44.57 mm from the top.
        for (size_t i = 0; i < pics.size(); ++i) {
            const int place = int(i % 4), row = int(i / 4);
            QVERIFY(near(pics[i]->rect.left(), 10 + s.left[size_t(place)] * 25.4 / 96));
            QVERIFY(pics[i]->rect.top() > 7 + row * rowHeight);
            QVERIFY(pics[i]->rect.bottom() < 7 + (row + 1) * rowHeight);
            // Sixteen points are about 5.64 mm.
            QVERIFY(std::abs(pics[i]->rect.height() - 16 * 25.4 / 72) < 0.1);
        }
        // Name over code line over bar code, in Arial at the text size.
        const auto names = d.find(0, QStringLiteral("PRODUTO 1"));
        const auto codes = d.find(0, QStringLiteral("000010"));
        QCOMPARE(names.size(), size_t(1));
        QCOMPARE(codes.size(), size_t(1));
        QVERIFY(near(names.front()->rect.left(), 10 + 8 * 25.4 / 96));
        QVERIFY(names.front()->rect.top() < codes.front()->rect.top());
        // The bar code may start exactly where the code line ends; the tiny allowance is for
        // floating-point error.
        QVERIFY(codes.front()->rect.bottom() <= pics[0]->rect.top() + 1e-9);
        // An item holds an index into the document's font list, not a font.
        QCOMPARE(d.fonts[names.front()->font].pointSize, 7.0);
        QCOMPARE(d.fonts[names.front()->font].family, QStringLiteral("Arial"));
        QCOMPARE(decodePage(d, 0),
                 (QStringList{"000010", "000020", "000030", "000040", "000050", "000060", "000070", "000080"}));
    }

    void sheetsDecode()
    {
        // Many rows over pages, with a code holding letters and signs and one whose
        // characters Code 39 cannot carry (its texts print, its bar code does not).
        std::vector<LabelProduct> p = products(70);
        // With these two there are 72 products in 18 rows, about 338 mm of labels, more than one
        // A4 page can hold.
        p.push_back({"AB-12.5", "LETRAS", {}});
        p.push_back({"ÇA_1", "SEM BARRAS", {}});
        report::WorkingTable rows = makeLabelTable();
        fillLargeLabels(rows, p, 4, 0, false);
        const report::Document large = TFormEtiqBar(rows, LargeLabelSetup{}, 4).layout();
        QVERIFY(large.pageCount() >= 2);
        QStringList read, expected;
        // A symbol that is drawn but cannot be read adds an empty string, so it breaks the
        // comparison instead of being passed over.
        for (int pg = 0; pg < large.pageCount(); ++pg)
            read << decodePage(large, pg);
        // The expected codes come from the table and not from the product list, because the fill
        // has ordered the rows by Cod1. Empty places and the code without a symbol have no
        // picture, so they are left out.
        for (int r = 0; r < rows.rowCount(); ++r)
            for (int place = 1; place <= 4; ++place) {
                const QString cod = rows.value(r, QStringLiteral("Cod%1").arg(place)).toString();
                if (!cod.isEmpty() && cod != QStringLiteral("ÇA_1"))
                    expected << cod;
            }
        QCOMPARE(read, expected);
        QVERIFY(pageTexts(large, large.pageCount() - 1).contains(QStringLiteral("SEM BARRAS")));

        // Seven products at five to a row leave the second row partly empty.
        fillSmallLabels(rows, products(7), 0);
        const report::Document small = TFormEtiqSimpQui(rows, SmallLabelSetup{}).layout();
        QCOMPARE(decodePage(small, 0),
                 (QStringList{"000010", "000020", "000030", "000040", "000050", "000060", "000070"}));
        // 28-point bars, fitted into the small labels' width.
        for (const DocItem *pic : pictures(small, 0)) {
            // Twenty-eight points are about 9.88 mm; the width is what gives way when the symbol
            // is fitted.
            QVERIFY(std::abs(pic->rect.height() - 28 * 25.4 / 72) < 0.1);
            QVERIFY(pic->rect.width() < (157 - 4) * 25.4 / 96);
        }
    }

    void emptyRangePrintsNoRows()
    {
        report::WorkingTable rows = makeLabelTable();
        fillLargeLabels(rows, {}, 4, 0, false);
        const report::Document d = TFormEtiqBar(rows, LargeLabelSetup{}, 4).layout();
        // An empty table still gives one page, with nothing on it, so callers can rely on page 0
        // being there.
        QCOMPARE(d.pageCount(), 1);
        QVERIFY(d.pages[0].items.empty());
        fillSmallLabels(rows, {}, 3);
        QVERIFY(TFormEtiqSimpQui(rows, SmallLabelSetup{}).layout().pages[0].items.empty());
    }

    void argoxLabels()
    {
        // Both texts are too long on purpose: the company is cut to 25 characters and the product
        // name to 35.
        std::vector<LabelProduct> p{{"000045", "PARAFUSO SEXTAVADO ZINCADO 8 X 40 MM COM PORCA", 1.5},
                                    {"ABC1", "ARRUELA", {}}};
        TFormArgQui doc(p, 2, QStringLiteral("FERRAGENS E MATERIAIS SILVA LTDA"));
        const report::Document d = doc.layout();
        QCOMPARE(d.setup.paper, report::PageSetup::Paper::Custom);
        QCOMPARE(d.pageSizeMm(), QSizeF(110.3, 63.5));
        QCOMPARE(d.pageCount(), 4); // one label a page, two of each product
        QCOMPARE(pageTexts(d, 0),
                 (QStringList{"FERRAGENS E MATERIAIS SIL", "PARAFUSO SEXTAVADO ZINCADO 8 X 40 M", "000045"}));
        // Copies of a product stay together: pages 0 and 1 carry 000045, pages 2 and 3 ABC1.
        QCOMPARE(pageTexts(d, 3).last(), QStringLiteral("ABC1"));
        const auto company = d.find(0, QStringLiteral("FERRAGENS E MATERIAIS SIL"));
        QVERIFY(d.fonts[company.front()->font].bold);
        QCOMPARE(d.fonts[company.front()->font].pointSize, 12.0);
        QStringList read;
        for (int pg = 0; pg < 4; ++pg) {
            const auto pics = pictures(d, pg);
            QCOMPARE(pics.size(), size_t(1));
            QVERIFY(std::abs(pics[0]->rect.height() - 40 * 25.4 / 72) < 0.1);
            // The symbol keeps 5 mm free at either side of the 110.3 mm label.
            QVERIFY(pics[0]->rect.left() >= 5 && pics[0]->rect.right() <= 110.3 - 5 + 1e-9);
            read << decodePage(d, pg);
        }
        QCOMPARE(read, (QStringList{"000045", "000045", "ABC1", "ABC1"}));

        // The printer and the PDF get the label's own paper size.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("argox.pdf"));
        QVERIFY(report::writePdf(d, pdf));
        QProcess info;
        // Needs the pdfinfo program on the machine; if it cannot be started, the wait below
        // returns false and the test fails.
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished());
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // 110.3 x 63.5 mm is 312.7 x 180 points.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+31[23](\\.\\d+)? x 180"))),
                 qPrintable(out));
        // Zero copies behave like an empty range: one page, no items.
        QVERIFY(TFormArgQui(p, 0, QString()).layout().pages[0].items.empty());
    }

    // A row height of 0 or below, or a label left of (or on) the one before it, would print
    // rows or labels on top of each other: refused with the field named.
    void adjustmentsRefused_data()
    {
        // The sheet travels as an int and is cast back to LabelSheet in the test.
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("refused"); // the line named, -1 when accepted
        QTest::newRow("large row height 0") << int(LabelSheet::Large) << 0 << "0" << 0;
        QTest::newRow("large row height -5") << int(LabelSheet::Large) << 0 << "-5" << 0;
        // These values are chosen against the screen's defaults. Label 1 stands at 10, so 10 for
        // label 2 is equal and refused; label 3 stands at 360, so 300 for label 4 lies to its
        // left. The later label of the pair is the one named.
        QTest::newRow("large label 2 on label 1") << int(LabelSheet::Large) << 2 << "10" << 2;
        QTest::newRow("large label 4 left of 3") << int(LabelSheet::Large) << 4 << "300" << 4;
        QTest::newRow("small row height 0") << int(LabelSheet::Small) << 0 << "0" << 0;
        QTest::newRow("small label 5 on 4") << int(LabelSheet::Small) << 5 << "322" << 5;
        QTest::newRow("defaults") << int(LabelSheet::Large) << 0 << "69" << -1;
        QTest::newRow("small screen-only line 0") << int(LabelSheet::Small) << 6 << "0" << -1;
        QTest::newRow("top margin 0") << int(LabelSheet::Large) << 5 << "0" << -1;
        // Letters are accepted because the report replaces them with its own default when it reads
        // the line.
        QTest::newRow("not a number (report default)") << int(LabelSheet::Large) << 0 << "abc" << -1;
    }
    void adjustmentsRefused()
    {
        QFETCH(int, sheet);
        QFETCH(int, line);
        QFETCH(QString, value);
        QFETCH(int, refused);
        // Starts from a full set of defaults and changes a single line, so a refusal can come from
        // that line alone.
        QStringList values = screenDefaults(LabelSheet(sheet));
        values[line] = value;
        int named = -1;
        const QString why = adjustmentError(LabelSheet(sheet), values, &named);
        // An empty text means the values are accepted.
        QCOMPARE(why.isEmpty(), refused < 0);
        if (refused >= 0) {
            QCOMPARE(named, refused);
            QVERIFY2(why.startsWith(QString::fromUtf8(adjustmentLines(LabelSheet(sheet))[size_t(refused)].caption)),
                     qPrintable(why));
        }
    }

    void adjustmentFiles()
    {
        QTemporaryDir dir;
        const QString one = dir.filePath(QStringLiteral("etiqueta1.INI"));
        const QString two = dir.filePath(QStringLiteral("etiqueta2.INI"));
        // No files: the reports' defaults, the screens' own.
        QCOMPARE(reportAdjustments(one, LabelSheet::Large), (std::vector<int>{71, 8, 184, 360, 536, 7, 16, 7}));
        QCOMPARE(screenAdjustments(one, LabelSheet::Large),
                 (QStringList{"69", "10", "180", "360", "536", "7", "20", "6"}));
        QCOMPARE(reportAdjustments(two, LabelSheet::Small)[8], 12);
        QCOMPARE(screenAdjustments(two, LabelSheet::Small),
                 (QStringList{"57", "4", "109", "213", "322", "428", "534", "640", "12"}));

        // A line of letters falls back to its default; empty lines 7 and 8 show 16 and 7.
        {
            // The block closes the file, so its content is on disk before it is read below.
            QFile f(one);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Seven lines for eight values: the third is letters, the fourth has spaces round it,
            // the seventh is empty and the eighth is not there.
            f.write("70\r\n12\r\nABC\r\n 350 \r\n540\r\n9\r\n\r\n");
        }
        const std::vector<int> large = reportAdjustments(one, LabelSheet::Large);
        // The report trims " 350 " to 350, puts its default 184 for ABC and uses 16 and 7 for the
        // last two.
        QCOMPARE(large, (std::vector<int>{70, 12, 184, 350, 540, 9, 16, 7}));
        // The screen shows the lines as they stand, letters and spaces included. The two empty
        // ones show 16 and 7, not the 20 and 6 it offers when there is no file.
        QCOMPARE(screenAdjustments(one, LabelSheet::Large),
                 (QStringList{"70", "12", "ABC", " 350 ", "540", "9", "16", "7"}));
        const LargeLabelSetup setup = LargeLabelSetup::from(large);
        report::WorkingTable rows = makeLabelTable();
        fillLargeLabels(rows, products(2), 4, 0, false);
        const report::Document d = TFormEtiqBar(rows, setup, 4).layout();
        // Label 2 prints at 184, the default that replaced the letters.
        QVERIFY(near(d.find(0, QStringLiteral("000020")).front()->rect.left(), 10 + 184 * 25.4 / 96));
        // The sixth line is the top margin, in millimetres and not in pixels.
        QCOMPARE(d.setup.marginTop, 9.0);

        // Written trimmed, one a line, and read back as written.
        QVERIFY(writeAdjustments(two, {" 60", "5 ", "150", "300", "450", "600", "700", "800", "10"}));
        QCOMPARE(screenAdjustments(two, LabelSheet::Small),
                 (QStringList{"60", "5", "150", "300", "450", "600", "700", "800", "10"}));
        const SmallLabelSetup small = SmallLabelSetup::from(reportAdjustments(two, LabelSheet::Small));
        QCOMPARE(small.rowHeight, 60);
        QCOMPARE(small.left[4], 600);
        QCOMPARE(small.topMm, 10);
        // A file that cannot be written says so.
        QString error;
        // The folder does not exist, so the file cannot be created there.
        QVERIFY(!writeAdjustments(dir.filePath(QStringLiteral("no/such/etiqueta2.INI")), {"1"}, &error));
        QVERIFY(!error.isEmpty());
    }

    void productsOfARange()
    {
        TestDatabase t;
        // Inserted out of order, with one code just below the range and one of letters that sorts
        // after the digits.
        for (const char *code : {"000045", "000100", "000046", "ABC", "000044"})
            labelProduct(t.db(), QString::fromLatin1(code), QStringLiteral("P ") + QLatin1String(code), 3.5);
        const auto in = productsInRange(t.db(), QStringLiteral("000045"), QStringLiteral("000100"));
        QStringList codes;
        for (const LabelProduct &p : in)
            codes << p.codigo;
        // Both ends belong to the range and the result comes in code order.
        QCOMPARE(codes, (QStringList{"000045", "000046", "000100"}));
        QCOMPARE(in.front().valor.toDouble(), 3.5);
        // A range given backwards yields nothing; its ends are not swapped.
        QVERIFY(productsInRange(t.db(), QStringLiteral("000100"), QStringLiteral("000045")).empty());
        // First and last are taken over the whole table, so ABC is the last code.
        QCOMPARE(firstAndLastCode(t.db()), (std::pair<QString, QString>{"000044", "ABC"}));
    }
};

// Rendering text needs fonts, and those need a GUI application object, so the variant without a
// GUI would not do here.
QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
