// The stock card report: which card rows it lists and in what order, the supplier and
// client filters, the period's ends, the columns and totals as printed, the screen's
// code box and date checks, and a run saved as PDF and .xlsx read back by real readers.
#include "ReportScreenFixture.h"

#include "engine/Export.h"
#include "reports/StockCardReport.h"
#include "reports/screens/TFormFicMov2.h"
#include "shell/OperatorSession.h"
#include "ui/report/ReportPreview.h"

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Product 000042 over January 2024. IDs are given so that database order (ID) differs
// from the order the rows were stored in.
void seedCard(ReportScreenFixture &f)
{
    f.product(QStringLiteral("000042"), QStringLiteral("PARAFUSO 3MM"));
    f.product(QStringLiteral("000043"), QStringLiteral("PREGO"));
    f.company(QStringLiteral("FERRAGENS SILVA LTDA"), QStringLiteral("RUA DAS FLORES 10"), QStringLiteral("CAMPINAS"),
              QStringLiteral("SP"), QStringLiteral("12.345.678/0001-90"));
    // The trailing arguments of card are entry, exit, supplier, client, C Custo and ID, as the
    // line checked in printedColumns shows: "SEM FORNECEDOR" prints supplier 0, client 3, C Custo
    // 2 and exit 2,0.
    const QString p = QStringLiteral("000042");
    f.card(p, {2024, 1, 10}, "SEGUNDO", 10.0, {}, 7, 3, {}, 50);
    // Same date as SEGUNDO and stored after it, but with the lower ID 40 against 50, so it must be
    // listed first.
    f.card(p, {2024, 1, 10}, "PRIMEIRO", 1234.5, {}, 7, 3, {}, 40);
    f.card(p, {2024, 1, 5}, "SEM FORNECEDOR", {}, 2.0, {}, 3, 2, 60);
    // On the last day of the period, which must count. Supplier 7 with client 9 makes this the row
    // that tells the supplier filter alone from both filters together.
    f.card(p, {2024, 1, 31}, "ULTIMO DIA", {}, 1.0, 7, 9, {}, 70);
    // The day after the period, the undated row and the other product must stay out. Supplier 7
    // and client 3 match both filters, so the date or the product code alone has to exclude them.
    f.card(p, {2024, 2, 1}, "DIA SEGUINTE", 5.0, {}, 7, 3, {}, 80);
    f.card(p, {2024, 1, 20}, "OUTRO FORNECEDOR", 3.0, {}, 8, 3, {}, 90);
    f.card(p, {}, "SEM DATA", 4.0, {}, 7, 3, {}, 91);
    f.card(QStringLiteral("000043"), {2024, 1, 15}, "OUTRO PRODUTO", 100.0, {}, 7, 3, {}, 95);
}

// The detail lines of a page: those that begin with a date.
QList<QStringList> detailRows(const report::Document &doc, int page)
{
    // The anchors make the whole first cell a date: 05/01/24 matches, while a heading such as
    // "Data" doesn't. Being static, the expression is compiled once.
    static const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d$"));
    QList<QStringList> out;
    for (const QStringList &row : pageRows(doc, page))
        if (date.match(row.first()).hasMatch())
            out << row;
    return out;
}

// Looks on the last page, where the totals stand. If the line is missing the result is an empty
// list, so the caller's comparison fails with a readable message.
QStringList summaryRow(const report::Document &doc)
{
    for (const QStringList &row : pageRows(doc, doc.pageCount() - 1))
        if (row.first() == QStringLiteral("Total do Período"))
            return row;
    return {};
}

// Returns the program's standard output. A program that can't start, takes over 60 seconds or ends
// with a nonzero code gives a text beginning with "FAILED", which callers have to test for before
// they use the result.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestStockCard : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the other tests. The expected texts such as 1.247,5 need the
    // Brazilian decimal comma and thousands point, whatever the locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // 0 for supplier or client means no filter. The totals are the sums of entries and exits over
    // the listed rows.
    void listing_data()
    {
        QTest::addColumn<int>("fornecedor");
        QTest::addColumn<int>("cliente");
        QTest::addColumn<QStringList>("historicos");
        QTest::addColumn<QStringList>("totals");
        // Entries 10 + 1234.5 + 3 = 1247.5, exits 2 + 1 = 3.
        QTest::newRow("every row, date order, same date by ID")
            << 0 << 0 << QStringList{"SEM FORNECEDOR", "PRIMEIRO", "SEGUNDO", "OUTRO FORNECEDOR", "ULTIMO DIA"}
            << QStringList{"1.247,5", "3,0"};
        // The two filters are joined by "and": ULTIMO DIA has supplier 7 but client 9 and drops
        // out, taking its exit of 1 with it.
        QTest::newRow("supplier and client together")
            << 7 << 3 << QStringList{"PRIMEIRO", "SEGUNDO"} << QStringList{"1.244,5", "0,0"};
        QTest::newRow("supplier only") << 7 << 0 << QStringList{"PRIMEIRO", "SEGUNDO", "ULTIMO DIA"}
                                       << QStringList{"1.244,5", "1,0"};
        QTest::newRow("client only") << 0 << 3
                                     << QStringList{"SEM FORNECEDOR", "PRIMEIRO", "SEGUNDO", "OUTRO FORNECEDOR"}
                                     << QStringList{"1.247,5", "2,0"};
        // No row has client 99, and the summary line must still print its zeros.
        QTest::newRow("nothing in the period") << 0 << 99 << QStringList{} << QStringList{"0,0", "0,0"};
    }
    void listing()
    {
        QFETCH(int, fornecedor);
        QFETCH(int, cliente);
        QFETCH(QStringList, historicos);
        QFETCH(QStringList, totals);
        ReportScreenFixture f;
        seedCard(f);
        // The table is created with its columns first, then filled from the database, and the
        // document draws from it. The dates that choose the rows go to fillStockCard; those given
        // to setProduct are just text for the heading.
        report::WorkingTable ficha = makeStockCardTable();
        fillStockCard(f.db(), {QStringLiteral("000042"), {2024, 1, 1}, {2024, 1, 31}, fornecedor, cliente}, ficha);
        TFormFicQui doc(ficha, readCompanyRow(f.db()));
        doc.setProduct(QStringLiteral("PARAFUSO 3MM"), QStringLiteral("01/01/24"), QStringLiteral("31/01/24"));
        const report::Document laid = doc.layout();
        // detailRows is asked for page 0 alone, so a second page would hide rows from the
        // comparison below.
        QCOMPARE(laid.pageCount(), 1);
        QStringList listed;
        for (const QStringList &row : detailRows(laid, 0))
            listed << row.at(1);
        QCOMPARE(listed, historicos);
        QCOMPARE(summaryRow(laid), QStringList{"Total do Período"} + totals);
        // Drawn again (printing from the preview), the totals are the same.
        QCOMPARE(summaryRow(doc.layout()), QStringList{"Total do Período"} + totals);
    }

    // Every column of a detail line, a row without supplier printing 0, and the headers.
    void printedColumns()
    {
        ReportScreenFixture f;
        seedCard(f);
        report::WorkingTable ficha = makeStockCardTable();
        fillStockCard(f.db(), {QStringLiteral("000042"), {2024, 1, 1}, {2024, 1, 31}, 0, 0}, ficha);
        TFormFicQui doc(ficha, readCompanyRow(f.db()));
        doc.setProduct(QStringLiteral("PARAFUSO 3MM"), QStringLiteral("01/01/24"), QStringLiteral("31/01/24"));
        // A fixed time, pinned so that the layout prints it instead of the current one, makes the
        // DATA cell below predictable.
        doc.report().printedAt = QDateTime({2024, 3, 4}, {15, 6, 7});
        doc.report().pinPrintedAt = true;
        const report::Document laid = doc.layout();
        QCOMPARE(laid.setup.paper, report::PageSetup::Paper::Letter);
        const QList<QStringList> rows = detailRows(laid, 0);
        // The missing supplier prints as 0 and the missing entry as 0,0, so no cell drops out and
        // each value stays under its heading.
        QCOMPARE(rows.at(0), (QStringList{"05/01/24", "SEM FORNECEDOR", "0", "3", "2", "0,0", "2,0"}));
        QCOMPARE(rows.at(1), (QStringList{"10/01/24", "PRIMEIRO", "7", "3", "0", "1.234,5", "0,0"}));

        const QList<QStringList> all = pageRows(laid, 0);
        QCOMPARE(all.at(0), QStringList{"Controle de Estoque - Ficha de Movimento"});
        // The heading lines are looked up by content, not by position, so they may move on the
        // page without breaking the test.
        QVERIFY(all.contains(QStringList({"EMPRESA", "FERRAGENS SILVA LTDA", "DATA 04/03/24 15:06:07"})));
        QVERIFY(all.contains(QStringList({"ENDEREÇO", "RUA DAS FLORES 10"})));
        QVERIFY(all.contains(QStringList({"CIDADE", "CAMPINAS", "ESTADO", "SP"})));
        QVERIFY(all.contains(QStringList({"CNPJ", "12.345.678/0001-90"})));
        QVERIFY(all.contains(QStringList({"PRODUTO  : PARAFUSO 3MM", "Periodo de 01/01/24 - 31/01/24"})));
        QVERIFY(all.contains(QStringList({"Data", "Historico", "Forne", "Cliente", "C Custo", "Entrada", "Saida"})));
        const auto title = laid.find(0, QStringLiteral("Controle de Estoque - Ficha de Movimento"));
        // The title is known to be on the page, since the comparison of the first row above would
        // already have ended the test without it. Its font is an index into the document's font
        // list.
        QCOMPARE(title.front()->align, report::Align::Center);
        QVERIFY(laid.fonts[title.front()->font].bold);
    }

    // An empty company table leaves the block blank and the report still prints.
    void emptyCompany()
    {
        ReportScreenFixture f;
        f.db().exec(QStringLiteral("DELETE FROM EMPRESA"));
        // The table is left unfilled, so this also checks a report without detail lines.
        report::WorkingTable ficha = makeStockCardTable();
        TFormFicQui doc(ficha, readCompanyRow(f.db()));
        const QList<QStringList> rows = pageRows(doc.layout(), 0);
        // The cells of the empty company fields are absent from the row, so the two labels become
        // neighbours.
        QVERIFY(rows.contains(QStringList({"CIDADE", "ESTADO"})));
        QCOMPARE(rows.last(), (QStringList{"Total do Período", "0,0", "0,0"}));
    }

    void codeBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("number is zero-filled") << "42"
                                               << "000042"
                                               << "PARAFUSO 3MM" << QStringList{};
        // The box keeps the zero-filled code even though no product has it; the name stays empty.
        // The padding spaces belong to the message.
        QTest::newRow("unknown code") << "999"
                                      << "000999"
                                      << "" << QStringList{"        Produto Nao Localizado          "};
        QTest::newRow("empty box looks nothing up") << ""
                                                    << ""
                                                    << "" << QStringList{};
    }
    void codeBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        ReportScreenFixture f;
        seedCard(f);
        TFormFicMov2 d(f.ctx);
        d.show();
        // Some platforms give a test window no focus, so the test asks for it here and decides
        // further down which way it can go.
        QApplication::setActiveWindow(&d);
        auto *edit = child<QLineEdit>(d, "EditCodigo");
        edit->setFocus();
        QApplication::processEvents();
        if (!typed.isEmpty())
            QTest::keyClicks(edit, typed);
        // With focus, Return drives the lookup as a user would, and the position of the cursor can
        // be checked. Without it the lookup is called directly, so the code, name and messages are
        // still compared.
        if (edit->hasFocus()) {
            QTest::keyClick(edit, Qt::Key_Return);
            // Unknown code: the cursor goes back to the code box; otherwise on to the period.
            QCOMPARE(d.focusWidget(), messages.isEmpty() ? child<QWidget>(d, "MaskInicio") : edit);
        } else {
            d.leaveCode(); // no window focus on this platform
        }
        QCOMPARE(edit->text(), code);
        QCOMPARE(child<QLineEdit>(d, "EditNome")->text(), name);
        QCOMPARE(f.prompt.messages, messages);
    }

    // Enter walks code, period start, period end, print, and Enter there prints; Enter in
    // the supplier box goes back to the period start.
    void enterChain()
    {
        ReportScreenFixture f;
        seedCard(f);
        TFormFicMov2 d(f.ctx);
        d.show();
        QApplication::setActiveWindow(&d);
        // This test is about focus alone, so there is nothing left to check without an active
        // window, and it is skipped rather than failed.
        if (!QTest::qWaitForWindowActive(&d))
            QSKIP("no window focus on this platform");
        auto *codigo = child<QLineEdit>(d, "EditCodigo");
        auto *inicio = child<QLineEdit>(d, "MaskInicio");
        auto *fim = child<QLineEdit>(d, "MaskFim");
        codigo->setFocus();
        QTest::keyClicks(codigo, QStringLiteral("42"));
        QTest::keyClick(codigo, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), inicio);
        // Digits without slashes are enough in the date boxes.
        QTest::keyClicks(inicio, QStringLiteral("010124"));
        QTest::keyClick(inicio, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), fim);
        QTest::keyClicks(fim, QStringLiteral("310124"));
        QTest::keyClick(fim, Qt::Key_Return);
        auto *imprimir = child<QPushButton>(d, "BtnImprimir");
        QCOMPARE(QApplication::focusWidget(), imprimir);
        // The button must react to Enter as to a click; the opener records the name of the screen
        // it was asked to open.
        QTest::keyClick(imprimir, Qt::Key_Return);
        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
        // The supplier and client boxes are still empty, which counts as no filter, so the five
        // January rows of 000042 are there.
        QCOMPARE(d.ficha().rowCount(), 5);

        auto *fornecedor = child<QLineEdit>(d, "EditFornecedor");
        fornecedor->setFocus();
        QTest::keyClick(fornecedor, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), inicio);
        QCOMPARE(f.prompt.messages, QStringList());
    }

    // "&Localizar" opens the product search and takes the code it hands back.
    void locateProduct()
    {
        ReportScreenFixture f;
        seedCard(f);
        TFormFicMov2 d(f.ctx);
        // Takes the place of the user in the search dialog: it closes the dialog as accepted and
        // returns the same result to the caller.
        f.opener.answer = [](QDialog &search) {
            search.done(QDialog::Accepted); // the code under the cursor: the first by code
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(child<QPushButton>(d, "BtnLocalizar"), Qt::LeftButton);
        QCOMPARE(f.opener.opened, QStringList{"FormLcPro"});
        // 000042 sorts before 000043, so it is the product picked. The name box must be filled as
        // well, without a pass through the code box.
        QCOMPARE(child<QLineEdit>(d, "EditCodigo")->text(), QStringLiteral("000042"));
        QCOMPARE(child<QLineEdit>(d, "EditNome")->text(), QStringLiteral("PARAFUSO 3MM"));
    }

    void invalidDate_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("no 31 February") << "31/02/10"
                                        << "31/01/24"
                                        << "Erro em uma das datas'31/02/10' não é uma data válida";
        QTest::newRow("end") << "01/01/24"
                             << "32/01/24"
                             << "Erro em uma das datas'32/01/24' não é uma data válida";
        // Nothing typed must be reported as an empty date, '' in the message, not as the bare
        // slashes of the box.
        QTest::newRow("blank start") << ""
                                     << "31/01/24"
                                     << "Erro em uma das datas'' não é uma data válida";
    }
    void invalidDate()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        ReportScreenFixture f;
        seedCard(f);
        TFormFicMov2 d(f.ctx);
        d.show();
        QApplication::setActiveWindow(&d);
        // A valid code is set first, so the date is the one thing that can stop the report.
        child<QLineEdit>(d, "EditCodigo")->setText(QStringLiteral("000042"));
        QTest::keyClicks(child<QLineEdit>(d, "MaskInicio"), start);
        QTest::keyClicks(child<QLineEdit>(d, "MaskFim"), end);
        QTest::mouseClick(child<QPushButton>(d, "BtnImprimir"), Qt::LeftButton);
        // Exactly one message is expected, and no preview may open after it.
        QCOMPARE(f.prompt.messages, QStringList{message});
        QVERIFY(f.opener.opened.isEmpty());
        // The cursor goes to the start box even when the end date is the wrong one. The check
        // applies where the platform gives focus at all.
        if (QApplication::focusWidget())
            QCOMPARE(d.focusWidget(), child<QWidget>(d, "MaskInicio"));
    }

    // End to end: typed on the screen, shown in the preview, saved as PDF and .xlsx,
    // read back by pdftotext and openpyxl. A supplier box holding text is set to 0.
    void printedAndSaved()
    {
        ReportScreenFixture f;
        seedCard(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("ficha.pdf"));
        const QString xlsx = dir.filePath(QStringLiteral("ficha.xlsx"));
        TFormFicMov2 d(f.ctx);
        d.show();
        // Runs when the screen opens its preview, the moment at which the report can be saved. The
        // format follows from the file name. A failed save is logged here and then shows up below,
        // when the reader can't open the file.
        f.opener.answer = [&](QDialog &screen) {
            auto *preview = qobject_cast<report::ReportPreview *>(&screen);
            if (!preview)
                return int(QDialog::Rejected);
            QString error;
            if (!preview->saveTo(pdf, &error) || !preview->saveTo(xlsx, &error))
                qWarning("save failed: %s", qPrintable(error));
            return int(QDialog::Accepted);
        };
        child<QLineEdit>(d, "EditCodigo")->setText(QStringLiteral("000042"));
        QTest::keyClicks(child<QLineEdit>(d, "MaskInicio"), QStringLiteral("01/01/24"));
        QTest::keyClicks(child<QLineEdit>(d, "MaskFim"), QStringLiteral("31/01/24"));
        // Letters in the supplier box must not filter anything: the box is reset to 0 and the
        // report runs without a message.
        QTest::keyClicks(child<QLineEdit>(d, "EditFornecedor"), QStringLiteral("ABC"));
        QTest::keyClicks(child<QLineEdit>(d, "EditCliente"), QStringLiteral("3"));
        QTest::mouseClick(child<QPushButton>(d, "BtnImprimir"), Qt::LeftButton);
        QCOMPARE(f.prompt.messages, QStringList());
        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
        QCOMPARE(child<QLineEdit>(d, "EditFornecedor")->text(), QStringLiteral("0"));
        // Client 3 leaves four of the five January rows; ULTIMO DIA belongs to client 9.
        QCOMPARE(d.ficha().rowCount(), 4);
        QVERIFY(d.isVisible()); // stays open for another run

        // The option -layout keeps the columns of a line together, and the final "-" sends the
        // text to standard output, where run() collects it.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(!text.startsWith(QStringLiteral("FAILED")), qPrintable(text));
        // simplified() folds runs of spaces into one, so the column gaps don't matter. It is also
        // why PRODUTO has one space before the colon here and two in printedColumns.
        for (const char *expected :
             {"Controle de Estoque - Ficha de Movimento", "PRODUTO : PARAFUSO 3MM", "Periodo de 01/01/24 - 31/01/24",
              "SEM FORNECEDOR", "1.234,5", "Total do Período", "1.247,5"})
            QVERIFY2(text.simplified().contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!text.contains(QStringLiteral("ULTIMO DIA"))); // client 9

        // Prints the stored cell values of each row joined by bars and skips empty cells. The
        // values are raw, not formatted, so the sheet has to hold numbers: 1234.5, not the text
        // 1.234,5.
        const QString script = QStringLiteral("import sys, openpyxl\n"
                                              "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                              "for row in ws.iter_rows(values_only=True):\n"
                                              "    cells = [c for c in row if c is not None]\n"
                                              "    if cells: print('|'.join(str(c) for c in cells))\n");
        const QString cells = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, xlsx});
        QVERIFY2(!cells.startsWith(QStringLiteral("FAILED")), qPrintable(cells));
        QVERIFY2(cells.contains(QStringLiteral("10/01/24|PRIMEIRO|7|3|0|1234.5|0")), qPrintable(cells));
        // Exits are 2, from SEM FORNECEDOR alone; entries are 1234.5 + 10 + 3 = 1247.5.
        QVERIFY2(cells.contains(QStringLiteral("Total do Período|1247.5|2")), qPrintable(cells));
    }
};

QTEST_MAIN(TestStockCard)
#include "tst_stockcard.moc"
