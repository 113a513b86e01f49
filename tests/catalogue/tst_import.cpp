// Importing the catalogue from a spreadsheet: reading .csv and .xlsx files, the preview of
// every row, and the import as one transaction under the registry's rules.
#include "catalogue/import/ProductImport.h"
#include "catalogue/import/SheetFile.h"
#include "data/Database.h"
#include "support/AdminRun.h"
#include "support/FixtureRows.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>
#include <zip.h>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Writes the bytes as given, so the caller decides the encoding and line ends, and returns the
// full path. A short write counts as a failure like a refused open, and both end the whole test
// program. The file is closed when `f` goes out of scope, before the caller can use the path.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The list is as long as the row's own cells, not as the header, so comparing it also checks how
// many cells the reader kept: a row holding only its first cell gives a list of one.
QStringList texts(const SheetRow &row)
{
    QStringList out;
    for (const SheetCell &c : row.cells)
        out << c.text;
    return out;
}

// The same small catalogue in two encodings and separators.
const char *const kCatalogueUtf8 = "Código;Descrição;Unidade;Custo;Venda;Estoque\n"
                                   "5;Açúcar refinado;kg;1.234,50;R$ 12,00;10\n"
                                   "\"ABC-1\";\"Parafuso; sextavado\";pc;2,5;3.50;\n";

// Bytes for the Windows-1252 case. Below U+0100 the code point is taken as the byte, which holds
// for the Portuguese letters used here: "ç" is U+00E7 and becomes 0xE7. Anything higher becomes
// "?". The range 0x80 to 0x9F differs between Windows-1252 and Unicode, so text with such
// characters needs a real converter.
QByteArray win1252(const QString &text)
{
    QByteArray out;
    for (const QChar c : text)
        out.append(char(c.unicode() < 0x100 ? c.unicode() : '?'));
    return out;
}

} // namespace

// Follows a spreadsheet through its whole path: bytes or a file become a Sheet, the headings
// become a column mapping, planImport judges each row without storing it, and runImport stores the
// plan in one transaction. The tests share no state; those that need a database or a folder make
// their own, so they can run in any order. A function ending in _data supplies the rows for the
// test of the same name.
class TestImport : public QObject {
    Q_OBJECT

private slots:
    void numbersAsBraziliansWriteThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value"); // NaN: unreadable
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("thousands and comma") << "1.234,50" << 1234.5;
        QTest::newRow("comma") << "1234,5" << 1234.5;
        QTest::newRow("period decimal") << "1234.50" << 1234.5;
        // One period is ambiguous, and the digits after it decide: exactly three make it a
        // thousands mark, so "1.234" is 1234, while two make it a decimal point, so "12.34" stays
        // 12.34.
        QTest::newRow("single period, three digits: thousands") << "1.234" << 1234.0;
        QTest::newRow("single period, two digits: decimal") << "12.34" << 12.34;
        QTest::newRow("several thousands") << "1.234.567" << 1234567.0;
        QTest::newRow("currency") << "R$ 12,00" << 12.0;
        QTest::newRow("negative") << "-3,5" << -3.5;
        QTest::newRow("letter o for zero") << "1O" << none;
        QTest::newRow("two commas") << "1,2,3" << none;
        // Once a comma marks the decimals, periods can only group thousands. Here the group after
        // the period is "34", two digits instead of three, so the text is refused rather than read
        // as 1234.5.
        QTest::newRow("bad grouping") << "12.34,5" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("comma with no decimals") << "1.234," << 1234.0;
        QTest::newRow("period with no whole part") << ".5" << 0.5;
        QTest::newRow("sign and blank") << "+ 7" << 7.0;
        // The two marks are not treated alike at the edges: "1.234," and ".5" are accepted above,
        // but "5." and ",5" are not. A change to the parser has to keep this asymmetry.
        QTest::newRow("period with no decimals") << "5." << none;
        QTest::newRow("comma with no whole part") << ",5" << none;
        QTest::newRow("two periods, not thousands") << "1.2.3" << none;
    }
    void numbersAsBraziliansWriteThem()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const std::optional<double> got = parseSheetNumber(text);
        // NaN is unequal to itself, so the expected refusal has to be recognised with isnan and
        // not by comparing. On failure the message shows the number that was wrongly read.
        if (std::isnan(value))
            QVERIFY2(!got, qPrintable(QString::number(got.value_or(0))));
        else
            QCOMPARE(got.value_or(-999), value);
    }

    void csvEncodingsAndSeparatorsAreDetected_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<char>("separator");
        const QString text = QString::fromUtf8(kCatalogueUtf8);
        QTest::newRow("windows-1252 ;") << win1252(text) << "Windows-1252" << ';';
        // With a comma as separator, the figures that contain one must be quoted or they would
        // split into two fields. Swapping every semicolon also changes the one inside "Parafuso;
        // sextavado", so the last replacement puts it back and the same expected rows serve each
        // variant.
        QString commas = text;
        commas.replace(QStringLiteral("1.234,50"), QStringLiteral("\"1.234,50\""))
            .replace(QStringLiteral("R$ 12,00"), QStringLiteral("\"R$ 12,00\""))
            .replace(QStringLiteral("2,5"), QStringLiteral("\"2,5\""))
            .replace(u';', u',')
            .replace(QStringLiteral("\"Parafuso, sextavado\""), QStringLiteral("\"Parafuso; sextavado\""));
        // The three bytes in front are the UTF-8 byte order mark. The header comparison in the
        // test also proves that they are not left stuck to "Código".
        QTest::newRow("utf-8 bom ,") << QByteArray("\xEF\xBB\xBF") + commas.toUtf8() << "UTF-8" << ',';
        QString tabs = text;
        tabs.replace(u';', u'\t')
            .replace(QStringLiteral("Parafuso\t sextavado"), QStringLiteral("Parafuso; sextavado"));
        // There is no byte order mark here, so the encoding has to be told from the bytes alone.
        // Commas in figures need no quotes because the separator is a tab.
        QTest::newRow("utf-8 tab") << tabs.toUtf8() << "UTF-8" << '\t';
    }
    void csvEncodingsAndSeparatorsAreDetected()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(char, separator);
        const Sheet s = readCsv(bytes);
        QCOMPARE(s.encoding, encoding);
        QCOMPARE(s.separator, separator);
        QCOMPARE(s.header, QStringList({"Código", "Descrição", "Unidade", "Custo", "Venda", "Estoque"}));
        QCOMPARE(s.rows.size(), size_t(2));
        QCOMPARE(texts(s.rows[0]), QStringList({"5", "Açúcar refinado", "kg", "1.234,50", "R$ 12,00", "10"}));
        QCOMPARE(texts(s.rows[1]).mid(0, 2), QStringList({"ABC-1", "Parafuso; sextavado"}));
        QCOMPARE(s.rows[1].line, 3);
    }

    // A file of no bytes is an error with its own message, whereas a heading without data is a
    // valid sheet with no rows.
    void emptyAndHeaderOnlyFiles()
    {
        QTemporaryDir dir;
        try {
            readSheet(writeFile(dir.path(), "vazio.csv", {}));
            QFAIL("an empty file was read");
        } catch (const SheetError &e) {
            QVERIFY2(e.text.contains(QStringLiteral("está vazio")), qPrintable(e.text));
        }
        // The heading ends in CR LF, and the comparison would fail if the carriage return stayed
        // attached to "Nome".
        const Sheet s = readSheet(writeFile(dir.path(), "titulos.csv", "Codigo;Nome\r\n"));
        QCOMPARE(s.header, QStringList({"Codigo", "Nome"}));
        QVERIFY(s.rows.empty());
    }

    // Runs the same checks twice over one path, first with shared strings and then with inline
    // ones, because the two are stored in different parts of the workbook and must read alike.
    void workbookCellsOfEveryKind()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("produtos.xlsx");
        for (const bool inlineStrings : {false, true}) {
            lxw_workbook_options opts{};
            // In constant memory mode libxlsxwriter flushes each row as the next one begins, so
            // cells have to be written in row order. Keep the writes below going downwards when
            // adding cells.
            opts.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE; // inline strings, not shared ones
            lxw_workbook *wb = workbook_new_opt(path.toUtf8().constData(), &opts);
            workbook_add_worksheet(wb, "Resumo");
            lxw_worksheet *ws = workbook_add_worksheet(wb, "Produtos");
            lxw_format *date = workbook_add_format(wb);
            format_set_num_format(date, "dd/mm/yyyy");
            const char *heads[] = {"Código", "Nome", "Custo", "Venda", "Validade"};
            for (int c = 0; c < 5; ++c)
                worksheet_write_string(ws, 0, lxw_col_t(c), heads[c], nullptr);
            // Thirteen digits still fit a double exactly, and the text must come out whole,
            // without an exponent or a decimal part, since it serves as a product code.
            worksheet_write_number(ws, 1, 0, 7891234567895, nullptr); // a bar code kept as a number
            worksheet_write_string(ws, 1, 1, "Caneta azul", nullptr);
            worksheet_write_number(ws, 1, 2, 1.5, nullptr);
            worksheet_write_formula_num(ws, 1, 3, "=C2*2", nullptr, 3.0); // the cached value counts
            // The workbook stores a date as a plain serial number; the number format given with
            // the cell is what marks it as a date. The reader therefore has to look at the format
            // to give "31/03/2026".
            lxw_datetime when{2026, 3, 31, 0, 0, 0};
            worksheet_write_datetime(ws, 1, 4, &when, date);
            worksheet_write_string(ws, 2, 1, "   ", nullptr); // a row of blanks only: left out
            worksheet_write_string(ws, 3, 0, "X-9", nullptr); // and cells missing on the right
            QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

            QCOMPARE(xlsxSheetNames(path), QStringList({"Resumo", "Produtos"}));
            const Sheet s = readSheet(path, QStringLiteral("Produtos"));
            QCOMPARE(s.header, QStringList({"Código", "Nome", "Custo", "Venda", "Validade"}));
            QCOMPARE(s.rows.size(), size_t(2));
            // Numbers become text with a decimal comma, 1.5 giving "1,5", so that they look like
            // figures typed in a .csv file. The numeric value is kept beside the text, as the next
            // check shows.
            QCOMPARE(texts(s.rows[0]), QStringList({"7891234567895", "Caneta azul", "1,5", "3", "31/03/2026"}));
            QCOMPARE(s.rows[0].cells[2].number.value_or(0), 1.5);
            QVERIFY(!s.rows[0].cells[4].number); // a date is no figure
            QCOMPARE(s.rows[1].line, 4);
            QCOMPARE(texts(s.rows[1]), QStringList({"X-9"}));
            QVERIFY(readSheet(path).header.isEmpty()); // the first sheet, empty here
        }
    }

    // A sheet is read the same whatever form the XML of its part and of the shared strings
    // takes (a comment, CDATA, an inline string, prefixed names, rich text), and a damaged
    // part or one with a document declaration is refused, however plain its rows are.
    void sheetPartsOfEveryFormReadAlike()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("formas.xlsx");
        // Builds a genuine workbook with libxlsxwriter, so that the surrounding package is valid,
        // and then replaces its sheet part with `xml` and, when given, the shared strings. A
        // QVERIFY that fails in here returns from the lambda only; the calling test records the
        // failure but goes on.
        const auto withSheet = [&](const QByteArray &xml, const QByteArray &sharedPart = {}) {
            lxw_workbook *wb = workbook_new(path.toUtf8().constData());
            lxw_worksheet *ws = workbook_add_worksheet(wb, "Produtos");
            // The order matters: libxlsxwriter numbers shared strings as they are first written,
            // and the XML below refers to them by index, so index 3 must be "Caneta".
            const char *strings[] = {"Código", "Nome", "Venda", "Caneta"}; // shared strings 0 to 3
            for (int c = 0; c < 4; ++c)
                worksheet_write_string(ws, 0, lxw_col_t(c), strings[c], nullptr);
            QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
            int error = 0;
            zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &error);
            QVERIFY(z);
            // The last argument 0 leaves the buffer with the caller. libzip reads it only when
            // zip_close writes the archive, so `xml` and `sharedPart` must stay alive and
            // unchanged until then.
            zip_source_t *part = zip_source_buffer(z, xml.constData(), zip_uint64_t(xml.size()), 0);
            QVERIFY(zip_file_add(z, "xl/worksheets/sheet1.xml", part, ZIP_FL_OVERWRITE) >= 0);
            if (!sharedPart.isEmpty()) {
                zip_source_t *shared = zip_source_buffer(z, sharedPart.constData(), zip_uint64_t(sharedPart.size()), 0);
                QVERIFY(zip_file_add(z, "xl/sharedStrings.xml", shared, ZIP_FL_OVERWRITE) >= 0);
            }
            QCOMPARE(zip_close(z), 0);
        };
        // The base document, with several awkward points of its own: a formula whose text result
        // holds an entity and a character reference, an empty row 3, a row 4 that starts at column
        // B, and attributes in single quotes. The other forms are made from it and must read the
        // same.
        const QByteArray plain =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"s\"><v>2</v></c></row>\n"
            "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>\"X\"&amp;\"Y\"</f><v>X&amp;Y &#xC9;</v></c>"
            "<c r=\"B2\" t=\"s\"><v>3</v></c><c r=\"C2\" s=\"0\"><v>2.5</v></c></row>"
            "<row r=\"3\"/><row r=\"4\"> <c r=\"B4\" t='s'><v>3</v></c>\n<c r=\"C4\"><v>10</v></c></row>"
            "</sheetData><pageMargins left=\"0.7\" right=\"0.7\"/></worksheet>";
        // Returns a changed copy and leaves `plain` as it is. If `from` does not occur in it
        // exactly, nothing is replaced and the case silently repeats the plain one, so edit the
        // base document and these strings together.
        const auto edited = [&](const char *from, const char *to) {
            QByteArray xml = plain;
            return xml.replace(from, to);
        };
        // Puts each element under the prefix x, bound to the same namespace. Opening and closing
        // tags are replaced separately because of the slash, and attributes keep their names. An
        // element added to `plain` needs its name in the list below, or it falls outside the
        // namespace.
        QByteArray prefixed = plain;
        prefixed.replace("<worksheet xmlns=", "<x:worksheet xmlns:x=").replace("</worksheet>", "</x:worksheet>");
        for (const char *name : {"sheetData", "row", "c", "v", "f", "pageMargins"})
            prefixed.replace(QByteArray("<") + name, QByteArray("<x:") + name)
                .replace(QByteArray("</") + name, QByteArray("</x:") + name);
        // A hand-written shared string table whose fourth entry is filled in at %1. The third
        // entry is split over two text elements, "Ven" and "da", which must be joined into
        // "Venda". In the rich form "Can" and "eta" are joined likewise, while the phonetic text
        // "x" must not be added.
        const QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst "
                               "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"4\">"
                               "<si><t>C&#xF3;digo</t></si><si><t xml:space=\"preserve\">Nome</t></si>"
                               "<si><t>Ven</t><t>da</t></si>%1</sst>";
        // An empty `strings` keeps the shared strings part that libxlsxwriter wrote. `form` names
        // the case in a failure message.
        const struct {
            const char *form;
            QByteArray xml;
            QByteArray strings;
        } alike[] = {
            {"plain", plain, {}},
            {"plain shared strings", plain, QByteArray(sst).replace("%1", "<si><t>Caneta</t></si>")},
            {"rich shared strings", plain,
             QByteArray(sst).replace("%1", "<si><r><rPr><b/></rPr><t>Can</t></r><r><t>eta</t></r>"
                                           "<rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>")},
            {"comment between rows", edited("<row r=\"3\"/>", "<!-- vazia --><row r=\"3\"/>"), {}},
            {"CDATA", edited("<v>X&amp;Y &#xC9;</v>", "<v><![CDATA[X&Y ]]>&#xC9;</v>"), {}},
            {"inline string",
             edited("<c r=\"A2\" t=\"str\"><f>\"X\"&amp;\"Y\"</f><v>X&amp;Y &#xC9;</v></c>",
                    "<c r=\"A2\" t=\"inlineStr\"><is><t>X&amp;Y \xc3\x89</t></is></c>"),
             {}},
            {"prefixed names", prefixed, {}},
        };
        for (const auto &a : alike) {
            withSheet(a.xml, a.strings);
            const Sheet s = readSheet(path);
            QVERIFY2(s.header == QStringList({"Código", "Nome", "Venda"}), a.form);
            QVERIFY2(s.rows.size() == 2, a.form);
            QVERIFY2(texts(s.rows[0]) == QStringList({"X&Y É", "Caneta", "2,5"}), a.form);
            QVERIFY2(s.rows[0].cells[2].number == 2.5, a.form);
            // Row 4 has no cell for column A, so the reader must place its cells by their
            // references: B4 goes to the second place and an empty text fills the first. Taking
            // them in order would shift "Caneta" into the code column.
            QVERIFY2(s.rows[1].line == 4 && texts(s.rows[1]) == QStringList({"", "Caneta", "10"}), a.form);
        }
        // In these cases the rows themselves could still be read, and the sheet must be refused
        // all the same. Cutting 14 characters removes the closing worksheet tag and the two
        // characters before it, well after the last row. The declared entity is never used; its
        // declaration alone is enough.
        const struct {
            const char *form;
            QByteArray xml;
            const char *says;
        } refused[] = {
            {"cut short", plain.left(plain.size() - 14), "danificada"},
            {"unclosed cell", edited("<c r=\"C4\"><v>10</v></c>", "<c r=\"C4\"><v>10</v>"), "danificada"},
            {"document declaration", edited("<worksheet", "<!DOCTYPE worksheet [<!ENTITY e \"b\">]><worksheet"),
             "declaração de documento"},
        };
        for (const auto &r : refused) {
            withSheet(r.xml);
            try {
                readSheet(path);
                // Reached only when the damaged part was read without an error.
                QFAIL(r.form);
            } catch (const SheetError &e) {
                QVERIFY2(e.text.contains(QString::fromUtf8(r.says)),
                         qPrintable(QString::fromUtf8(r.form) + QStringLiteral(": ") + e.text));
            }
        }
    }

    // A large sheet is read in pieces on several threads: every row, in order, with its line,
    // its shared and inline strings and its numbers, as a small one is.
    void largeWorkbookReadsEveryRowInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("grande.xlsx");
        lxw_workbook *wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Produtos");
        worksheet_write_string(ws, 0, 0, "Código", nullptr);
        worksheet_write_string(ws, 0, 1, "Nome", nullptr);
        worksheet_write_string(ws, 0, 2, "Venda", nullptr);
        // With every thousandth row left out, 60 of the 60000 are missing and 59940 must be read.
        constexpr int rows = 60000;
        for (int i = 1; i <= rows; ++i) {
            if (i % 1000 == 0)
                continue; // gaps keep their line numbers
            worksheet_write_string(ws, lxw_row_t(i), 0, QByteArray::number(i).prepend("C").constData(), nullptr);
            worksheet_write_string(ws, lxw_row_t(i), 1, i % 7 == 0 ? "AÇÚCAR" : "PARAFUSO", nullptr);
            // Quarters are exact in binary, so the value read back can be compared for equality,
            // and their text is short: row 3 gives 0.75 and "0,75".
            worksheet_write_number(ws, lxw_row_t(i), 2, i / 4.0, nullptr);
        }
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        const Sheet s = readSheet(path);
        QCOMPARE(s.header, QStringList({"Código", "Nome", "Venda"}));
        QCOMPARE(s.rows.size(), size_t(rows - rows / 1000));
        size_t k = 0;
        for (int i = 1; i <= rows; ++i) {
            if (i % 1000 == 0)
                continue;
            const SheetRow &r = s.rows[k++];
            QCOMPARE(r.line, i + 1);
            QCOMPARE(texts(r), QStringList({QStringLiteral("C%1").arg(i), i % 7 == 0 ? "AÇÚCAR" : "PARAFUSO",
                                            QString::number(i / 4.0, 'g', 15).replace(u'.', u',')}));
            QCOMPARE(r.cells[2].number.value_or(-1), i / 4.0);
        }
    }

    // A long sheet is previewed on several threads: the same states, a code repeated far apart
    // still refused, the families to create listed once each in the order the file names them.
    void longSheetPreviewsAsAShortOne()
    {
        TestDatabase t;
        Database &db = t.db();
        insertProduct(db, QStringLiteral("OLD-7"));
        QByteArray csv = "Código;Nome;Família;Estoque\n";
        const char *families[] = {"TINTAS", "FERRAGENS", "TINTAS", "ELETRICA"};
        constexpr int rows = 9000;
        for (int i = 1; i <= rows; ++i) {
            const QByteArray code = i == 8500 ? "P-3" : i == 4000 ? "OLD-7" : "P-" + QByteArray::number(i);
            // Splits the rows into four equal runs of 2250. Dividing by rows + 1 keeps the index
            // below 4: row 9000 gives 36000 / 9001 = 3, where dividing by 9000 would give 4 and
            // run past the array. TINTAS returns in the third run, after FERRAGENS, so it tests
            // that a family is listed once.
            csv += code + ";Item " + QByteArray::number(i) + ";" + families[(i * 4) / (rows + 1)] + ";" +
                   (i == 6000 ? "x" : "1") + "\n";
        }
        ImportOptions o;
        o.createFamilies = true;
        o.updateExisting = true;
        const Sheet sheet = readCsv(csv);
        const ImportPlan p = planImport(db, sheet, mappingByHeadings(sheet.header), o);
        QCOMPARE(p.rows.size(), size_t(rows));
        QCOMPARE(p.newFamilies, QStringList({"TINTAS", "FERRAGENS", "ELETRICA"}));
        QCOMPARE(p.rows[2].reason, QStringLiteral("código P-3 repetido no arquivo (linhas 4,8501)"));
        QCOMPARE(p.rows[8499].reason, p.rows[2].reason);
        QCOMPARE(p.rows[3999].state, RowState::Update);
        QCOMPARE(p.rows[5999].reason, QStringLiteral("Estoque ilegível: x"));
        // The errors are the two rows that share P-3 and the one with the unreadable stock. Those
        // three and the single update leave 9000 - 4 = 8996 new rows.
        QCOMPARE(p.count(RowState::Error), 3);
        QCOMPARE(p.count(RowState::New), rows - 4);
        for (int i : {0, 4499, 8999})
            QCOMPARE(p.rows[size_t(i)].line, i + 2);
    }

    void previewNamesEveryRowItWillNotTake()
    {
        TestDatabase t;
        Database &db = t.db();
        // Two registered products that differ in one point: 000005 has a stock card row and 000006
        // has none. This decides whether the stock figure of the file may be posted.
        insertProduct(db, QStringLiteral("000005"), {{QStringLiteral("NOME"), QStringLiteral("VELHO")}});
        insertCard(db, QStringLiteral("000005"), QDate(2024, 1, 2), {{QStringLiteral("ENTRADA"), 4.0}});
        insertProduct(db, QStringLiteral("000006"));
        insertRow(db, QStringLiteral("TIPOS"), QStringLiteral("Tipo"),
                  {{QStringLiteral("CODIGO"), 3}, {QStringLiteral("NOME"), QStringLiteral("FERRAGENS")}});
        insertSupplier(db, 9, QStringLiteral("ACME"));
        const QString longName = QStringLiteral("N").repeated(45);
        const Sheet sheet = readCsv(QStringLiteral("Cod;Produto;Custo;Estoque;Família;Fornecedor\n"
                                                   "5;Novo nome;2,00;7;3;9\n" // onto 000005, which has a card
                                                   "6;Seis;1;8;ferragens;\n"  // onto 000006, without card rows
                                                   "AB;%1;1;;;\n"             // name cut
                                                   "C1;C;1O;1;;\n"            // unreadable cost
                                                   "D1;D;1;1;ELETRICA;\n"     // unknown family
                                                   "E1;E;1;1;;8\n"            // unknown supplier
                                                   ";sem codigo;1;1;;\n"      // no code
                                                   "r1;R;1;1;;\n"
                                                   "R1;R outra vez;1;1;;\n") // repeated once upper-cased
                                        .arg(longName)
                                        .toUtf8());
        ImportOptions o;
        o.updateExisting = true;
        const ImportPlan p = planImport(db, sheet, mappingByHeadings(sheet.header), o);
        QCOMPARE(p.rows.size(), size_t(9));
        const auto row = [&](int i) { return p.rows[size_t(i)]; };
        QCOMPARE(row(0).codigo, QStringLiteral("000005"));
        QCOMPARE(row(0).state, RowState::Update);
        // The file says 7, but the product already has movements on its card, so its stock is kept
        // and a note tells the user. The next row, without a card, does get its 8 posted.
        QVERIFY(!row(0).postStock);
        QVERIFY(row(0).notes.join(u' ').contains(QLatin1String("estoque mantido")));
        QCOMPARE(row(1).state, RowState::Update);
        QVERIFY(row(1).postStock);
        // The family was given by name and in lower case, and still finds TIPOS code 3, stored in
        // the product as six digits. The first row names the same family by its number.
        QCOMPARE(row(1).values.value("CLASSE").toString(), QStringLiteral("000003"));
        QCOMPARE(row(2).state, RowState::New);
        QCOMPARE(row(2).nome, QStringLiteral("N").repeated(40));
        QVERIFY(row(2).notes.join(u' ').contains(QLatin1String("NOME cortado para 40")));
        // Both rows with a repeated code are refused, not just the second, and each names both
        // lines, as there is no telling which one the user meant.
        const std::pair<int, const char *> errors[] = {{3, "Custo ilegível: 1O"},
                                                       {4, "família não cadastrada: ELETRICA"},
                                                       {5, "fornecedor 8 não cadastrado"},
                                                       {6, "código vazio"},
                                                       {7, "código R1 repetido no arquivo (linhas 9,10)"},
                                                       {8, "código R1 repetido no arquivo (linhas 9,10)"}};
        for (const auto &[i, reason] : errors) {
            QCOMPARE(row(i).state, RowState::Error);
            QCOMPARE(row(i).reason, QString::fromUtf8(reason));
        }
        QCOMPARE(p.count(RowState::Error), 6);
        // Nothing was stored by the preview.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUTOS").toInt(), 2);
        QCOMPARE(db.scalar("SELECT NOME FROM PRODUTOS WHERE CODIGO = '000005'").toString(), QStringLiteral("VELHO"));

        // The same sheet planned again with one option changed: the row with the unknown family
        // turns from an error into a new product, and the family is listed for creation.
        o.createFamilies = true;
        const ImportPlan withFamilies = planImport(db, sheet, mappingByHeadings(sheet.header), o);
        QCOMPARE(withFamilies.rows[4].state, RowState::New);
        QCOMPARE(withFamilies.newFamilies, QStringList({"ELETRICA"}));
    }

    void importStoresTheWholeFileUnderTheRegistryRules()
    {
        TestDatabase t;
        Database &db = t.db();
        insertProduct(db, QStringLiteral("000005"),
                      {{QStringLiteral("NOME"), QStringLiteral("VELHO")}, {QStringLiteral("ESTGERAL"), 4.0}});
        insertCard(db, QStringLiteral("000005"), QDate(2024, 1, 2), {{QStringLiteral("ENTRADA"), 4.0}});
        // The three rows cover an update of a product with a card, a new product with stock, and a
        // new one with most columns blank. "Parafusos" and "parafusos" must become a single
        // family. The literal is split into escaped bytes for "ç"; a hex escape takes in every hex
        // digit that follows, which works here because "o" is not one.
        const Sheet sheet = readCsv(QByteArray("Codigo;Nome;Unidade;Venda;Estoque;Grupo\n"
                                               "5;a\xc3\xa7o;pc;3,5;99;Parafusos\n"
                                               "12;arruela;un;0,25;150;parafusos\n"
                                               "abc;porca;;;;\n"));
        ImportOptions o;
        o.updateExisting = true;
        o.createFamilies = true;
        o.stockDate = QDate(2026, 1, 15);
        const ImportPlan p = planImport(db, sheet, mappingByHeadings(sheet.header), o);
        QCOMPARE(p.count(RowState::Error), 0);
        int calls = 0;
        // The callback is told of each row and its answer decides whether the import goes on, so
        // three rows give three calls.
        const ImportResult r =
            runImport(db, p, o, QStringLiteral("MARIA"), QStringLiteral("lista.csv"), [&](int done, int total) {
                ++calls;
                return done <= total;
            });
        QCOMPARE(calls, 3);
        QCOMPARE(r.added, 2);
        QCOMPARE(r.updated, 1);
        // Only 000012 gets an opening stock entry: 000005 keeps the 4 from its card instead of the
        // file's 99, and ABC has no stock figure.
        QCOMPARE(r.stockPosted, 1);
        QCOMPARE(r.familiesCreated, 1);

        const RowTable rows = db.table(
            QStringLiteral("SELECT CODIGO, NOME, UNIDADE, VALOR, CLASSE, ESTGERAL FROM PRODUTOS ORDER BY CODIGO"));
        QCOMPARE(rows.rows.size(), 3);
        QCOMPARE(rows.rows[0], QVariantList({"000005", "AÇO", "PC", 3.5, "000001", 4.0})); // its stock is the card's
        QCOMPARE(rows.rows[1].mid(0, 5), QVariantList({"000012", "ARRUELA", "UN", 0.25, "000001"}));
        QCOMPARE(rows.rows[1].at(5).toDouble(), 150.0);
        QCOMPARE(rows.rows[2].mid(0, 2), QVariantList({"ABC", "PORCA"}));
        QVERIFY(rows.rows[2].at(5).isNull()); // no stock column value: left for the registry to ask
        QCOMPARE(db.scalar("SELECT NOME FROM TIPOS WHERE CODIGO = 1").toString(), QStringLiteral("PARAFUSOS"));
        const RowTable card =
            db.table(QStringLiteral("SELECT CODIGO, DATA, HISTORICO, ENTRADA FROM ESTFIC WHERE CODIGO = '000012'"));
        QCOMPARE(card.rows.size(), 1);
        QCOMPARE(card.rows[0], QVariantList({"000012", QDate(2026, 1, 15), "Estoque Inicial", 150.0}));
        // One row is the card inserted by the test and the other is the opening stock of 000012,
        // so the update of 000005 added none.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), 2);
        // IDs come from the generator, as the registry draws them.
        QCOMPARE(db.scalar("SELECT MAX(ID) FROM PRODUTOS").toInt(),
                 db.scalar("SELECT GEN_ID(PRODUTO, 0) FROM RDB$DATABASE").toInt());
        QCOMPARE(db.scalar("SELECT HISTORICO || '|' || USUARIO FROM LOGS").toString(),
                 QStringLiteral("Importou 3 produtos de lista.csv|MARIA"));
    }

    void aRefusalOrACancelLeavesNothing()
    {
        TestDatabase t;
        Database &db = t.db();
        // Makes the database itself refuse the third row, when X1 and X2 have already been
        // accepted, so the test shows that earlier rows are undone too.
        db.exec(QStringLiteral("CREATE EXCEPTION E_RECUSA 'recusado'"));
        db.exec(QStringLiteral("CREATE TRIGGER T_RECUSA FOR PRODUTOS BEFORE INSERT AS BEGIN "
                               "IF (NEW.CODIGO = 'X3') THEN EXCEPTION E_RECUSA; END"));
        const Sheet sheet =
            readCsv("Codigo;Nome;Estoque;Familia\nX1;um;1;NOVA\nX2;dois;2;NOVA\nX3;tres;3;NOVA\nX4;quatro;4;NOVA\n");
        ImportOptions o;
        o.createFamilies = true;
        const ImportPlan p = planImport(db, sheet, mappingByHeadings(sheet.header), o);
        // Looks at the family, card and log tables as well as the products, because the import
        // writes to each of them and a partial rollback could leave a new family or a log line
        // behind.
        const auto nothingStored = [&] {
            for (const char *table : {"PRODUTOS", "ESTFIC", "TIPOS", "LOGS"})
                QVERIFY2(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt() == 0,
                         table);
        };
        QVERIFY_THROWS_EXCEPTION(DbError, runImport(db, p, o, QStringLiteral("MARIA"), QStringLiteral("a.csv")));
        nothingStored();
        // Without this, X3 could be refused again and the second run would end with the database's
        // error, not with the cancellation.
        db.exec(QStringLiteral("DROP TRIGGER T_RECUSA"));
        try {
            // Answers false when told of the third row, so the cancellation comes with work
            // already done and one row still to go.
            runImport(db, p, o, QStringLiteral("MARIA"), QStringLiteral("a.csv"),
                      [](int done, int) { return done < 3; });
            QFAIL("the import went on after it was cancelled");
        } catch (const Error &e) {
            QCOMPARE(e.text(), QStringLiteral("Importação cancelada; nada foi gravado."));
        }
        nothingStored();
    }

    // A long file goes in blocks of rows: every row is stored with its own values, the IDs
    // drawn in file order, the progress told row by row; a refusal inside a block leaves
    // nothing.
    void aLongFileIsStoredRowByRowInFileOrder()
    {
        TestDatabase t;
        Database &db = t.db();
        QByteArray csv = "Codigo;Nome;Venda;Estoque\n";
        // Rows 30 and 60 have no stock, so 73 of the 75 get a card entry.
        const int rows = 75;
        for (int i = 1; i <= rows; ++i) // a row without stock now and then changes the columns
            csv += QStringLiteral("P%1;produto %1;%1,5;%2\n")
                       .arg(i)
                       .arg(i % 30 == 0 ? QString() : QString::number(i))
                       .toUtf8();
        const Sheet sheet = readCsv(csv);
        ImportOptions o;
        o.stockDate = QDate(2026, 3, 4);
        const ImportPlan p = planImport(db, sheet, mappingByHeadings(sheet.header), o);
        QCOMPARE(p.count(RowState::New), rows);
        db.exec(QStringLiteral("CREATE EXCEPTION E_RECUSA 'recusado'"));
        db.exec(QStringLiteral("CREATE TRIGGER T_RECUSA FOR PRODUTOS BEFORE INSERT AS BEGIN "
                               "IF (NEW.CODIGO = 'P40') THEN EXCEPTION E_RECUSA; END"));
        QVERIFY_THROWS_EXCEPTION(DbError, runImport(db, p, o, QStringLiteral("MARIA"), QStringLiteral("a.csv")));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUTOS").toInt(), 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), 0);
        db.exec(QStringLiteral("DROP TRIGGER T_RECUSA"));
        // Read after the refused import on purpose: Firebird generators are not rolled back with a
        // transaction, so that attempt may have used up numbers. The next ID drawn is the current
        // value plus one.
        const int firstProduct = db.scalar("SELECT GEN_ID(PRODUTO, 0) FROM RDB$DATABASE").toInt() + 1;
        const int firstCard = db.scalar("SELECT GEN_ID(EstFic, 0) FROM RDB$DATABASE").toInt() + 1;
        QList<int> told;
        const ImportResult r =
            runImport(db, p, o, QStringLiteral("MARIA"), QStringLiteral("a.csv"), [&](int done, int total) {
                told << done;
                // A wrong total answers false and cancels the import, so the total is checked at
                // each call as well as the count.
                return total == rows;
            });
        QCOMPARE(r.added, rows);
        QCOMPARE(r.stockPosted, rows - 2);
        QList<int> each;
        for (int i = 1; i <= rows; ++i)
            each << i;
        QCOMPARE(told, each);
        const RowTable products =
            db.table(QStringLiteral("SELECT ID, CODIGO, NOME, VALOR, ESTGERAL FROM PRODUTOS ORDER BY ID"));
        const RowTable cards =
            db.table(QStringLiteral("SELECT ID, CODIGO, DATA, HISTORICO, ENTRADA FROM ESTFIC ORDER BY ID"));
        QCOMPARE(products.rows.size(), rows);
        QCOMPARE(cards.rows.size(), rows - 2);
        // Index of the next card row, which falls behind the products after each row without
        // stock: product 31 is matched with card 29, counted from 0. Because the card IDs have no
        // gaps, the expected ID follows from this index.
        int card = 0;
        for (int i = 1; i <= rows; ++i) {
            const QVariantList &row = products.rows[i - 1];
            const QString code = QStringLiteral("P%1").arg(i);
            QCOMPARE(row.mid(0, 4),
                     QVariantList({firstProduct + i - 1, code, QStringLiteral("PRODUTO %1").arg(i), i + 0.5}));
            // No stock figure means NULL in the product, not zero, and no card entry, so `card`
            // must not move on.
            if (i % 30 == 0) {
                QVERIFY(row.at(4).isNull());
                continue;
            }
            QCOMPARE(row.at(4).toDouble(), double(i));
            QCOMPARE(cards.rows[card],
                     QVariantList({firstCard + card, code, QDate(2026, 3, 4), "Estoque Inicial", double(i)}));
            ++card;
        }
    }

    // A product another station registers between the preview and the import: its code is
    // never stored twice, and nothing of the file is stored. Codes that repeat among older
    // products, or other products registered meanwhile, do not stop the import.
    void aCodeRegisteredElsewhereAfterThePreviewStopsTheImport()
    {
        TestDatabase t;
        Database &db = t.db();
        // Inserted directly, since the import itself would refuse a repeated code. The duplicate
        // pair is there to show that the check made while importing looks only at the codes of the
        // file.
        insertProduct(db, QStringLiteral("DUP"));
        insertProduct(db, QStringLiteral("DUP"));
        const Sheet sheet = readCsv("Codigo;Nome;Estoque\nX1;um;1\nX2;dois;2\nX3;tres;3\n");
        ImportOptions o;
        const ImportPlan p = planImport(db, sheet, mappingByHeadings(sheet.header), o);
        QCOMPARE(p.count(RowState::New), 3);
        // A second connection plays the other station. Z9 is a product the file does not mention
        // and must not matter; X2 is one the plan still holds as new.
        const std::unique_ptr<Database> other = t.connectAgain();
        insertProduct(*other, QStringLiteral("Z9"));
        insertProduct(*other, QStringLiteral("X2"));
        try {
            runImport(db, p, o, QStringLiteral("MARIA"), QStringLiteral("a.csv"));
            QFAIL("the import stored a code registered meanwhile");
        } catch (const Error &e) {
            QCOMPARE(e.text(), QStringLiteral("O produto X2 foi cadastrado em outra estação depois da visualização; "
                                              "nada foi gravado. Visualize a planilha de novo."));
        }
        // The four are the two DUP rows, Z9 and the X2 of the other station, so X1, which comes
        // before X2 in the file, was not left behind.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUTOS").toInt(), 4);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM LOGS").toInt(), 0);
        other->exec(QStringLiteral("DELETE FROM PRODUTOS WHERE CODIGO = 'X2'"));
        // The same plan is run again without a new preview. A plan is not used up by a refused
        // import, and the check is made against the database as it stands at each run.
        QCOMPARE(runImport(db, p, o, QStringLiteral("MARIA"), QStringLiteral("a.csv")).added, 3);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUTOS WHERE CODIGO STARTING WITH 'X'").toInt(), 3);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), 3);
    }

    void mappingIsRememberedForTheSameHeadings()
    {
        TestDatabase t;
        const QStringList header = {"Ref", "Descrição", "Saldo", "Obs"};
        ColumnMapping m = mappingByHeadings(header);
        // "Ref" and "Obs" are not recognised and start as ignored, while "Saldo" is taken as the
        // stock. The test then sets the first column by hand, as a user would.
        QCOMPARE(m, ColumnMapping({ImportField::Ignore, ImportField::Name, ImportField::Stock, ImportField::Ignore}));
        m[0] = ImportField::Code;
        rememberMapping(t.settings(), header, m);
        QCOMPARE(mappingFor(t.settings(), header), m);
        // Dropping the last heading makes it a different sheet, so the remembered choice does not
        // apply and "Ref" is ignored again.
        QCOMPARE(mappingFor(t.settings(), {"Ref", "Descrição", "Saldo"}).front(), ImportField::Ignore);
    }

    void commandPrintsErrorsAndTotals()
    {
        TestDatabase t;
        insertProduct(t.db(), QStringLiteral("000001"));
        // Lets go of the test's own connection before the command works on the same folder. The
        // results are read through a new connection at the end.
        t.db().close();
        const QString file =
            writeFile(t.dir(), "lista.csv", "EAN;Nome;Venda\n7891234567895;Caneta;2,50\n1;Um;1\n;x;1\n");
        // Runs the command on the same file with further options and returns its output, so the
        // dry run and the real one differ only in those options.
        const auto run = [&](const QStringList &extra) {
            return runAdmin(t.dir(), QStringList{QStringLiteral("import-products"), file} + extra).output();
        };
        const QString dry = run({QStringLiteral("--dry-run")});
        QVERIFY2(dry.contains(QStringLiteral("linha 4: erro: código vazio")), qPrintable(dry));
        // One of the three rows is in none of the totals: product 000001 already exists, and
        // without --update it is passed over and not counted as an error.
        QVERIFY2(dry.contains(QLatin1String("import-products: 3 rows, 1 added, 0 updated, 1 errors")), qPrintable(dry));
        const QString real = run({QStringLiteral("--update")});
        // The row without a code is still an error but does not stop the other two. That one
        // product is again counted as added shows that the dry run had stored nothing.
        QVERIFY2(real.trimmed().endsWith(QLatin1String("import-products: 3 rows, 1 added, 1 updated, 1 errors")),
                 qPrintable(real));
        Database db;
        t.access().open(db);
        QCOMPARE(db.scalar("SELECT NOME FROM PRODUTOS WHERE CODIGO = '7891234567895'").toString(),
                 QStringLiteral("CANETA"));
        QCOMPARE(db.scalar("SELECT NOME FROM PRODUTOS WHERE CODIGO = '000001'").toString(), QStringLiteral("UM"));
    }
};

// Runs without a GUI application, so no display is needed; a test that creates widgets cannot be
// added to this class. The .moc include must follow because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
