// The product report screens typed on their real widgets: shown in the preview, saved as
// PDF (and spreadsheet) and read back by real readers; their defaults, date reactions,
// Enter chains, what they write and whether they stay open.
#include "ReportScreenFixture.h"

#include "data/Helpers.h"
#include "reports/screens/TFormBalMen.h"
#include "reports/screens/TFormContar.h"
#include "reports/screens/TFormDatValid.h"
#include "reports/screens/TFormEstMin.h"
#include "reports/screens/TFormImpRap.h"
#include "reports/screens/TFormInve.h"
#include "reports/screens/TFormListGeral.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/ReportPreview.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// The stored ESTGERAL values 99 and 1 differ from the card's sums, 12 - 3 = 9 and 4 - 1 = 3. That
// lets a test tell whether a screen read the counter, read the card or rewrote the counter. 000002
// has no MEDIO and no VALIDADE on purpose.
void seed(ReportScreenFixture &f)
{
    f.company("FERRAGENS SILVA LTDA", "RUA DAS FLORES 10", "CAMPINAS", "SP", "12.345.678/0001-90");
    insertRow(f.db(), "TIPOS", "TIPO", {{"CODIGO", 1}, {"NOME", "FERRAGENS"}});
    insertRow(f.db(), "TIPOS", "TIPO", {{"CODIGO", 3}, {"NOME", "TINTAS"}});
    insertProduct(f.db(), "000001",
                  {{"NOME", "PARAFUSO 3MM"},
                   {"CLASSE", "000001"},
                   {"UNIDADE", "PC"},
                   {"LOCACAO", "A1"},
                   {"CUSTO", 2.0},
                   {"VALOR", 2.5},
                   {"MEDIO", 2.2},
                   {"ESTGERAL", 99.0},
                   {"MINIMO", 20.0},
                   {"VALIDADE", QDate(2024, 1, 31)}});
    insertProduct(f.db(), "000002",
                  {{"NOME", "TINTA AZUL"},
                   {"CLASSE", "000003"},
                   {"UNIDADE", "LT"},
                   {"CUSTO", 10.0},
                   {"VALOR", 15.5},
                   {"ESTGERAL", 1.0},
                   {"MINIMO", 5.0}});
    f.card("000001", {2024, 1, 10}, "COMPRA", 12.0);
    f.card("000001", {2024, 2, 12}, "VENDA", {}, 3.0);
    f.card("000002", {2024, 2, 1}, "COMPRA", 4.0);
    f.card("000002", {2024, 3, 20}, "VENDA", {}, 1.0);
}

// The preview saves itself to each file (recording each result) and closes.
std::shared_ptr<QStringList> saveFromPreview(ReportScreenFixture &f, const QStringList &paths)
{
    // The list is shared with the answer stored in the fixture, which outlives this call. It is
    // filled only when a screen opens its preview, so callers read it after printing; before that
    // it is empty and says nothing.
    auto failed = std::make_shared<QStringList>();
    f.opener.answer = [paths, failed](QDialog &screen) {
        auto *preview = qobject_cast<report::ReportPreview *>(&screen);
        // Another dialog than the preview is rejected without saving or recording a failure. An
        // empty list alone therefore does not prove that files were written; the tests also read
        // the file or check which screens were opened.
        if (!preview)
            return int(QDialog::Rejected);
        for (const QString &path : paths)
            if (!preview->saveTo(path))
                *failed << QFileInfo(path).suffix();
        return int(QDialog::Accepted);
    };
    return failed;
}

// Types the text key by key instead of calling setText(), so the box's own handling of keys runs
// as it does for an operator. The old content is cleared first because the screens open with a
// date already in the box.
void setDate(QDialog &d, const char *box, const QString &text)
{
    auto *e = child<QLineEdit>(d, box);
    e->setFocus();
    e->selectAll();
    e->clear();
    QTest::keyClicks(e, text);
}

// A real click, so a disabled button would do nothing and the checks after it would fail.
void print(QDialog &d)
{
    QTest::mouseClick(child<QPushButton>(d, "BtnImprimir"), Qt::LeftButton);
}

// QVERIFY2 returns only from this function, so after a miss the calling slot runs on, though the
// test is marked as failed. A text that starts with FAILED counts as a reader's error and is shown
// whole.
void expectTexts(const QString &text, const QStringList &expected)
{
    QVERIFY2(!text.startsWith(QStringLiteral("FAILED")), qPrintable(text));
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" not in: ") + text));
}

// The column goes into the SQL text because an identifier cannot be bound. A NULL reads as 0.
double value(Database &db, const char *column, const char *codigo)
{
    return db
        .scalar(QStringLiteral("SELECT %1 FROM PRODUTOS WHERE CODIGO = ?").arg(QLatin1String(column)),
                {QString::fromLatin1(codigo)})
        .toDouble();
}

} // namespace

// Each test sets the preview's answer first, then builds the screen, uses it and reads the saved
// file. The order matters, since pressing print opens the preview at once and nothing would be
// saved without an answer in place.
class TestProductScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots. The numbers and dates the tests expect, such
    // as 84,50, are in the Brazilian form.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // The stock position at sale price by default, saved as PDF and .xlsx; the screen
    // stays open with the button back.
    void stockPositionSavedAsPdfAndSpreadsheet()
    {
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("posicao.pdf"), xlsx = dir.filePath("posicao.xlsx");
        const auto failed = saveFromPreview(f, {pdf, xlsx});
        TFormImpRap d(f.ctx);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral(".: Estoque  - Impressão Rapida :."));
        QCOMPARE(child<QLineEdit>(d, "MaskData")->text(), formatDate(QDate::currentDate()));
        QVERIFY(child<QRadioButton>(d, "RadioVenda")->isChecked());
        QVERIFY(child<QRadioButton>(d, "RadioTodos")->isChecked());
        QVERIFY(child<QRadioButton>(d, "RadioVideo")->isChecked());
        QCOMPARE(child<QComboBox>(d, "ComboFamilia")->currentText(), QStringLiteral("000000 - Todos"));
        setDate(d, "MaskData", "15/02/24");
        print(d);
        QCOMPARE(f.prompt.messages, QStringList());
        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
        // Both formats have to be saved. A refused one would leave its suffix, "pdf" or "xlsx", in
        // the list.
        QCOMPARE(*failed, QStringList());
        QVERIFY(d.isVisible());
        QVERIFY(child<QPushButton>(d, "BtnImprimir")->isEnabled());
        QCOMPARE(d.findChild<QProgressBar *>()->value(), 100);
        // On 15/02 product 000001 has 12 - 3 = 9, at 2,50 makes 22,50. 000002 has 4, since its
        // exit is of 20/03, and at 15,50 makes 62,00. The total is 84,50.
        expectTexts(pdfText(pdf),
                    {"Controle de Estoque - Estoque", "FERRAGENS SILVA LTDA", "DATA 15/02/24",
                     "GRUPO/FAMILIA: 000001 FERRAGENS", "000001 PC PARAFUSO 3MM 9,00 2,50 22,50",
                     "GRUPO/FAMILIA: 000003 TINTAS", "000002 LT TINTA AZUL 4,00 15,50 62,00", "TOTAL GERAL 84,50"});
        // The spreadsheet holds plain numbers, read back as 2.5 and 84.5, not the formatted texts
        // of the PDF.
        expectTexts(xlsxRows(xlsx), {"000001|PC|PARAFUSO 3MM|9|2.5|22.5", "TOTAL GERAL|84.5"});
    }

    // The monthly balance from the keyboard: Enter walks start, end, print.
    void monthlyBalanceFromTheKeyboard()
    {
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("balanco.pdf");
        saveFromPreview(f, {pdf});
        TFormBalMen d(f.ctx);
        d.show();
        QApplication::setActiveWindow(&d);
        // Without an active window QApplication::focusWidget() is null and the Enter chain cannot
        // be followed, so the test is skipped there instead of failing.
        if (!QTest::qWaitForWindowActive(&d))
            QSKIP("no window focus on this platform");
        QVERIFY(child<QRadioButton>(d, "RadioCusto")->isChecked());
        QVERIFY(child<QRadioButton>(d, "RadioPositivo")->isChecked());
        QCOMPARE(child<QComboBox>(d, "ComboFamilia")->itemText(2), QStringLiteral("000003-TINTAS"));
        auto *inicio = child<QLineEdit>(d, "MaskInicio");
        inicio->setFocus();
        QTest::keyClicks(inicio, "01/02/24");
        QTest::keyClick(inicio, Qt::Key_Return);
        // Typed into whatever holds the focus now, not into a named box. If Enter had not moved on
        // from the start date, the end date would land in the wrong place and the period in the
        // PDF would not match.
        QTest::keyClicks(QApplication::focusWidget(), "29/02/24");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(d, "BtnImprimir"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
        QVERIFY(d.isVisible());
        // 000001 opens with 12 from January, loses 3 and ends at 9 x 2,00 = 18,00. 000002 enters 4
        // at 10,00 for 40,00. Its exit in March lies outside the period, so the total is 58,00.
        expectTexts(pdfText(pdf), {"Controle de Estoque - Balanço", "DATA 01/02/24 a 29/02/24", "Custo",
                                   "CENTRO DE CUSTO : 000001", "000001 PARAFUSO 3MM PC 12,0 0,0 3,0 9,0 2,00 18,00",
                                   "000002 TINTA AZUL LT 0,0 4,0 0,0 4,0 10,00 40,00", "TOTAL GERAL 58,00"});
    }

    // The inventory sets every counter and lists at the chosen value; the screen closes.
    void inventorySetsCountersAndPrints()
    {
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("inventario.pdf");
        saveFromPreview(f, {pdf});
        TFormInve d(f.ctx);
        d.show();
        QVERIFY(child<QRadioButton>(d, "RadioCusto")->isChecked());
        child<QRadioButton>(d, "RadioVenda")->setChecked(true);
        // Only family 3 is listed; every product is recomputed.
        auto *familias = child<QComboBox>(d, "ComboFamilia");
        // findText() gives -1 when the text is not in the list, which would leave the box with no
        // choice, so the text must match the entry exactly.
        familias->setCurrentIndex(familias->findText("000003 - TINTAS"));
        setDate(d, "MaskData", "31/01/24");
        print(d);
        QCOMPARE(f.prompt.messages, QStringList());
        QVERIFY(!d.isVisible());
        // 000001 goes from 99 to 12, its entry of January, although it is not in the listed
        // family.
        QCOMPARE(value(f.db(), "ESTGERAL", "000001"), 12.0);
        // The first card row of 000002 is of 01/02, one day after the date, so its counter becomes
        // 0. Nothing is left to list in family 3, but the report is still printed, with its
        // headings and a total of 0,00.
        QCOMPARE(value(f.db(), "ESTGERAL", "000002"), 0.0);
        const QString text = pdfText(pdf);
        expectTexts(text, {"Controle de Estoque - Inventário", "INVENTÁRIO :31/01/24", "Pagina :0002", "Venda",
                           "TOTAL GERAL 0,00"});
        QVERIFY(!text.contains("PARAFUSO"));
    }

    // The accountant's file from the inventory screen: written where the operator chose, its
    // total beside the report's (MEDIO empty on one product: the file takes its cost), and no
    // counter changed.
    void inventoryWritesSpedFile()
    {
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString file = dir.filePath("bloco-h.txt");
        // The answer is queued before the click because the screen asks for the path while it
        // handles it. prompt.done() below then shows that the question was really asked.
        f.prompt.answerSaveFile(file);
        TFormInve d(f.ctx);
        d.show();
        QVERIFY(child<QRadioButton>(d, "RadioSpedMedio")->isChecked());
        setDate(d, "MaskData", "31/03/24");
        QTest::mouseClick(child<QPushButton>(d, "BtnSped"), Qt::LeftButton);
        QVERIFY(f.prompt.done());
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY2(f.prompt.messages[0].startsWith("Arquivo gravado: " + file), qPrintable(f.prompt.messages[0]));
        // The report takes only 000001, 9 x 2,20 = 19,80, because 000002 has no MEDIO and counts
        // as 0. The file uses its cost, 3 x 10,00 = 30,00, and reaches 49,80, so the operator is
        // told of the difference.
        QVERIFY(f.prompt.messages[0].contains("O total difere do relatório de inventário (19,80)"));
        QFile out(file);
        // Opened without the Text flag, so the line ends arrive as written and the checks can
        // require \r\n.
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        QVERIFY(bytes.contains("|H005|31032024|49,80|01|\r\n"));
        QVERIFY(bytes.contains("|H010|000002|LT|3,000|10,000000|30,00|0||||30,00|\r\n"));
        QVERIFY(child<QPlainTextEdit>(d, "MemoSped")->toPlainText().contains("49,80"));
        // The screen's print button would have set this to 9; writing the file must leave the
        // stored 99.
        QCOMPARE(value(f.db(), "ESTGERAL", "000001"), 99.0);
        QVERIFY(d.isVisible());
    }

    // The count sheet by name, only products with card rows; the screen closes.
    void countSheetSavedAsPdf()
    {
        ReportScreenFixture f;
        seed(f);
        // A product that was never moved. It must be missing from the sheet even though the screen
        // opens on RadioTodos.
        insertProduct(f.db(), "000003", {{"NOME", "SEM MOVIMENTO"}, {"CLASSE", "000001"}});
        QTemporaryDir dir;
        const QString pdf = dir.filePath("contar.pdf");
        saveFromPreview(f, {pdf});
        TFormContar d(f.ctx);
        d.show();
        QVERIFY(child<QRadioButton>(d, "RadioTodos")->isChecked());
        QVERIFY(child<QRadioButton>(d, "RadioCodigo")->isChecked());
        print(d);
        QVERIFY(!d.isVisible());
        const QString text = pdfText(pdf);
        // ATUAL is the card's balance, 12 - 3 = 9,0, not the stored counter of 99.
        expectTexts(text, {"Controle de Estoque - Contar Estoque", "CODIGO PRODUTO LOCAL Und FORNEC. MINIMO ATUAL",
                           "000001 PARAFUSO 3MM A1 PC 20,0 9,0", "CENTRO DE CUSTO : 000003"});
        QVERIFY(!text.contains("SEM MOVIMENTO"));
    }

    // The minimum-stock listing saves as text but not as PDF.
    void minimumStockOffersNoPdf()
    {
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString txt = dir.filePath("minimo.txt");
        const auto failed = saveFromPreview(f, {dir.filePath("minimo.pdf"), txt});
        TFormEstMin d(f.ctx);
        d.show();
        QVERIFY(!d.findChild<QLineEdit *>()); // no date box
        print(d);
        // Exactly one failure, so the text file after it was saved.
        QCOMPARE(*failed, QStringList{"pdf"});
        QFile file(txt);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll()).simplified();
        // This report reads the stored counter: 1 is printed, while the card would give 3. 000001
        // stays out because its 99 is above the minimum of 20.
        QVERIFY2(text.contains("000002 TINTA AZUL LT 1 5 10"), qPrintable(text));
        QVERIFY(!text.contains("PARAFUSO"));
        QVERIFY(!d.isVisible());
    }

    // The expiry report rewrites the stock of the expired product and lists it.
    void expirySavedAsPdf()
    {
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("validade.pdf");
        saveFromPreview(f, {pdf});
        TFormDatValid d(f.ctx);
        d.show();
        // Asks the dialog for its own focus child, which works without an active window, unlike
        // QApplication::focusWidget().
        QCOMPARE(d.focusWidget(), child<QLineEdit>(d, "MaskData")); // opens on its date
        QCOMPARE(child<QLineEdit>(d, "MaskData")->text(), formatDate(QDate::currentDate()));
        // One day after the VALIDADE of 000001, 31/01/24, so it is expired. 000002 has no VALIDADE
        // and is not listed.
        setDate(d, "MaskData", "01/02/24");
        print(d);
        QVERIFY(!d.isVisible());
        // The whole card counts, not only the rows up to the typed date: the exit of 12/02 is
        // later than 01/02 and is still taken off, 12 - 3 = 9.
        QCOMPARE(value(f.db(), "ESTOQUE", "000001"), 9.0);
        expectTexts(pdfText(pdf), {"Controle de Estoque - Relatório produtos com validade vencida",
                                   "000001 PARAFUSO 3MM PC 31/01/24 9,0"});
        QVERIFY(child<QPushButton>(d, "BtnSair")->isEnabled());
    }

    void generalListingSavedAsPdf()
    {
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("geral.pdf");
        saveFromPreview(f, {pdf});
        TFormListGeral d(f.ctx);
        d.show();
        // Selecting this button replaces the screen's default order; the family headings must be
        // there in name order as well.
        child<QRadioButton>(d, "RadioAlfabetica")->setChecked(true);
        print(d);
        QVERIFY(!d.isVisible());
        expectTexts(pdfText(pdf),
                    {"Controle de Estoque - Listagem Geral dos Produtos", "CENTRO DE CUSTO : 000001 FERRAGENS",
                     "000001 PARAFUSO 3MM PC", "CENTRO DE CUSTO : 000003 TINTAS"});
    }

    // Each screen's reaction to a date box without a date: nothing is printed or written
    // and the button can be pressed again.
    void invalidDate_data()
    {
        // 31/02/24 has the shape of a date but does not exist, so the screens have to check the
        // calendar, not just the digits. An empty message list means that the screen stays silent.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("stock position") << "TFormImpRap" << QStringList{"'31/02/24' não é uma data válida"};
        QTest::newRow("monthly balance") << "TFormBalMen" << QStringList{"      data informada errada...      "};
        QTest::newRow("inventory") << "TFormInve" << QStringList{"   Informar a data      "};
        QTest::newRow("expiry") << "TFormDatValid" << QStringList{};
    }
    void invalidDate()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, messages);
        ReportScreenFixture f;
        seed(f);
        // Built by name through the registry, so one test body serves four screens. No parent is
        // passed, so the unique_ptr is the only owner and deletes the dialog.
        std::unique_ptr<QDialog> d(qobject_cast<QDialog *>(createScreen(screen, f.ctx, nullptr)));
        QVERIFY(d);
        d->show();
        // Only the monthly balance has no MaskData. It gets the wrong date in MaskInicio and a
        // valid one in MaskFim, so the start date alone must stop it.
        auto *box = d->findChild<QLineEdit *>("MaskData");
        setDate(*d, box ? "MaskData" : "MaskInicio", "31/02/24");
        if (!box)
            setDate(*d, "MaskFim", "29/02/24");
        print(*d);
        QCOMPARE(f.prompt.messages, messages);
        QCOMPARE(f.opener.opened, QStringList());
        QVERIFY(d->isVisible());
        // A screen that disables the button while it works has to enable it again on this path
        // too, or the operator could not correct the date and retry.
        QVERIFY(child<QPushButton>(*d, "BtnImprimir")->isEnabled());
        // Matters most for the inventory, which rewrites the counters when it prints: it must
        // notice the wrong date before it writes.
        QCOMPARE(value(f.db(), "ESTGERAL", "000001"), 99.0);
    }

    // createScreen() finds screens by these names, so a renamed or unregistered one fails here
    // with its name in the message.
    void registered()
    {
        for (const char *s : {"TFormImpRap", "TFormListGeral", "TFormBalMen", "TFormInve", "TFormContar", "TFormEstMin",
                              "TFormDatValid"})
            QVERIFY2(registeredScreens().contains(QString::fromLatin1(s)), s);
    }
};

// The macro creates the QApplication before the first slot runs; the screens are widgets and
// cannot be built without one.
QTEST_MAIN(TestProductScreens)
#include "tst_productscreens.moc"
