// The screens of the entries, exits, price table, partner movement and partner listing
// reports: typed on the real widgets, shown in the preview, saved as PDF and .xlsx and read
// back by real readers; their date reactions, Enter chains and whether they stay open.
#include "ReportScreenFixture.h"

#include "reports/screens/TFormBalCen.h"
#include "reports/screens/TFormBalCli.h"
#include "reports/screens/TFormEntrada.h"
#include "reports/screens/TFormEstFor.h"
#include "reports/screens/TFormRelCli.h"
#include "reports/screens/TFormRelFor.h"
#include "reports/screens/TFormRelSai.h"
#include "reports/screens/TFormVenda.h"
#include "ui/report/ReportPreview.h"

#include "ui/ScreenRegistry.h"

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Fills the database that the tests of this class share as their starting point. The figures hang
// together: card quantities times CUSTO give the totals the tests expect, and some gaps are
// deliberate. TIPOS has only code 1, so class 000008 of the second product has no family name to
// print. Changing one number here means recalculating the texts expected in several tests.
void seed(ReportScreenFixture &f)
{
    f.company(QStringLiteral("FERRAGENS SILVA LTDA"), QStringLiteral("RUA DAS FLORES 10"), QStringLiteral("CAMPINAS"),
              QStringLiteral("SP"), QStringLiteral("12.345.678/0001-90"));
    insertRow(f.db(), QStringLiteral("TIPOS"), QStringLiteral("TIPO"),
              {{QStringLiteral("CODIGO"), 1}, {QStringLiteral("NOME"), QStringLiteral("FERRAGENS")}});
    insertRow(f.db(), QStringLiteral("GENERO"), QStringLiteral("GENERO"),
              {{QStringLiteral("CODIGO"), 1}, {QStringLiteral("GENERO"), QStringLiteral("OFICINA")}});
    insertSupplier(f.db(), 7, QStringLiteral("ACME PARAFUSOS"));
    // Client 12 goes in before client 3, so a list in code order or in name order can be told
    // apart from one in storage order.
    insertClient(f.db(), 12, QStringLiteral("JOAO DA SILVA"), {{QStringLiteral("CIDADE"), QStringLiteral("JUNDIAI")}});
    insertClient(f.db(), 3, QStringLiteral("ZELIA"));
    insertProduct(f.db(), QStringLiteral("000001"),
                  {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO 3MM")},
                   {QStringLiteral("CLASSE"), QStringLiteral("000001")},
                   {QStringLiteral("LOCACAO"), QStringLiteral("A1")},
                   {QStringLiteral("UNIDADE"), QStringLiteral("PC")},
                   {QStringLiteral("CUSTO"), 2.5},
                   {QStringLiteral("VALOR"), 4.0}});
    insertProduct(f.db(), QStringLiteral("000002"),
                  {{QStringLiteral("NOME"), QStringLiteral("LAMPADA")},
                   {QStringLiteral("CLASSE"), QStringLiteral("000008")},
                   {QStringLiteral("CUSTO"), 10.0},
                   {QStringLiteral("VALOR"), 15.5}});
    // The only supplier link: 000002 has none, which is why the supplier report ends up with a
    // single row.
    insertRow(f.db(), QStringLiteral("FORNEPROD"), QStringLiteral("FORPROD"),
              {{QStringLiteral("FORNE"), 7}, {QStringLiteral("PROD"), QStringLiteral("000001")}});
    // Adds one stock card. The two quantities are inserted after the copy of the extra columns, so
    // they win over an ENTRADA or SAIDA passed in there. An empty QVariant leaves the quantity
    // without a value, which is not the same as storing 0.
    const auto card = [&](const char *code, const QDate &d, const QVariant &ent, const QVariant &sai,
                          const QVariantMap &more) {
        QVariantMap v = more;
        v.insert(QStringLiteral("ENTRADA"), ent);
        v.insert(QStringLiteral("SAIDA"), sai);
        insertCard(f.db(), QString::fromLatin1(code), d, v);
    };
    // The one entry, and the row that invoice 123 leads to: 12 at 2,50 gives the total of 30,00 in
    // the entries report. It has no client, so the client screen leaves it out.
    card("000001", {2024, 1, 10}, 12.0, {},
         {{QStringLiteral("VALOR"), 2.5}, {QStringLiteral("NFISCAL"), 123}, {QStringLiteral("PEDIDO"), 7}});
    // With the exit of 14/01 this makes 3 + 2 = 5 pieces for centre 1, worth 5 x 2,50 = 12,50.
    card("000001", {2024, 1, 12}, {}, 3.0,
         {{QStringLiteral("VALOR"), 2.5}, {QStringLiteral("CLIENTE"), 12}, {QStringLiteral("CCUSTO"), 1}});
    card("000002", {2024, 1, 12}, {}, 1.0,
         {{QStringLiteral("VALOR"), 10.0}, {QStringLiteral("CLIENTE"), 12}, {QStringLiteral("CCUSTO"), 1}});
    // Inside the January period of the cost-centre test but one day past the end typed in the
    // keyboard test, which must therefore not list it.
    card("000001", {2024, 1, 14}, {}, 2.0,
         {{QStringLiteral("VALOR"), 2.5}, {QStringLiteral("CLIENTE"), 12}, {QStringLiteral("CCUSTO"), 1}});
}

// The preview saves itself to each file and closes.
void saveFromPreview(ReportScreenFixture &f, const QStringList &paths)
{
    // Only installs the answer; the saving happens later, when the screen under test opens its
    // preview. It must be called before the print button is pressed. The paths are captured by
    // value because the lambda outlives this call.
    f.opener.answer = [paths](QDialog &screen) {
        auto *preview = qobject_cast<report::ReportPreview *>(&screen);
        if (!preview)
            return int(QDialog::Rejected);
        // One preview is saved to each path in turn, so the PDF and the spreadsheet come from the
        // same run of the report. A failed save only warns: QVERIFY expands to a bare return,
        // which a lambda returning int cannot hold. The failure then shows when the test reads the
        // file.
        for (const QString &path : paths) {
            QString error;
            if (!preview->saveTo(path, &error))
                qWarning("save failed: %s", qPrintable(error));
        }
        return int(QDialog::Accepted);
    };
}

// Sends real key events to the two boxes, found by object name. An empty string types nothing, so
// that box stays as the screen left it.
void typePeriod(QDialog &d, const QString &start, const QString &end)
{
    QTest::keyClicks(child<QLineEdit>(d, "MaskInicio"), start);
    QTest::keyClicks(child<QLineEdit>(d, "MaskFim"), end);
}

// Goes through the button rather than a method of the screen, so its enabled state and its click
// handler are part of the test. The tests look at the result on the next line, so they rely on the
// whole run, preview included, being over when the click returns.
void print(QDialog &d)
{
    QTest::mouseClick(child<QPushButton>(d, "BtnImprimir"), Qt::LeftButton);
}

// Checks that each text occurs somewhere, not in which order. A text starting with FAILED is
// reported first, as it stands, instead of as a list of missing words. A failed QVERIFY2 returns
// from this helper only; the calling test is marked as failed but carries on with its next line.
void expectTexts(const QString &text, const QStringList &expected)
{
    QVERIFY2(!text.startsWith(QStringLiteral("FAILED")), qPrintable(text));
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" not in: ") + text));
}

} // namespace

// Each test builds its own fixture, seeds it and drives one or two screens through their widgets,
// so no state passes from one test to the next. Widgets are looked up by object name, which makes
// those names part of what is tested: renaming one in a screen breaks the lookup here.
class TestMovementScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots. The decimal commas in the expected texts,
    // such as 2,50 and 15,5, depend on this locale and not on that of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Card rows listed one by one: the entries report of invoice 123, saved as PDF and .xlsx;
    // the screen closes after the preview.
    void entriesSavedAsPdfAndSpreadsheet()
    {
        // Declared before the screen so that it is destroyed after it: the screen works with the
        // fixture's context for its whole life.
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("entradas.pdf"));
        const QString xlsx = dir.filePath(QStringLiteral("entradas.xlsx"));
        saveFromPreview(f, {pdf, xlsx});
        TFormEntrada d(f.ctx);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Listagem de Entrada no estoque"));
        auto *nf = child<QLineEdit>(d, "EditNFiscal");
        QCOMPARE(nf->text(), QStringLiteral("0"));
        // Replaces the initial 0 as a whole; typed keys could end up beside it and make another
        // number.
        nf->setText(QStringLiteral("123"));
        typePeriod(d, QStringLiteral("01/01/24"), QStringLiteral("31/01/24"));
        print(d);
        QCOMPARE(f.prompt.messages, QStringList());
        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        expectTexts(pdfText(pdf),
                    {"Controle de Estoque - Relatorio de Entradas", "FERRAGENS SILVA LTDA",
                     "PERIODO DE 01/01/24 a 31/01/24", "000001 10/01/24 PARAFUSO 3MM A1 2,50 12,0", "Total 30,00"});
        // The spreadsheet cells are read back joined by bars and hold plain numbers, 2.5 and 12,
        // where the PDF prints 2,50 and 12,0.
        expectTexts(xlsxRows(xlsx), {"000001|10/01/24|PARAFUSO 3MM|A1|2.5|12", "Total|30"});
    }

    // A working table grouped by class: the cost-centre report saved as PDF and .xlsx; the
    // screen stays open for another run, the bar at the end.
    void costCentreSavedAsPdfAndSpreadsheet()
    {
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("centro.pdf"));
        const QString xlsx = dir.filePath(QStringLiteral("centro.xlsx"));
        saveFromPreview(f, {pdf, xlsx});
        TFormBalCen d(f.ctx);
        d.show();
        auto *centro = child<QComboBox>(d, "ComboCentro");
        // Nothing is picked in this test: the report runs for the centre that is selected when the
        // screen opens.
        QCOMPARE(centro->currentText(), QStringLiteral("000001  -  OFICINA"));
        typePeriod(d, QStringLiteral("01/01/24"), QStringLiteral("31/01/24"));
        print(d);
        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
        QVERIFY(d.isVisible());
        QVERIFY(child<QPushButton>(d, "BtnImprimir")->isEnabled());
        QCOMPARE(d.findChild<QProgressBar *>()->value(), 100);
        // Each class ends with its own TOTAL GERAL: 5 x 2,50 = 12,50 for 000001 and 1 x 10,00 =
        // 10,00 for 000008, with no sum of the two. Class 000008 has no row in TIPOS and prints
        // the not-found text in place of a name.
        expectTexts(pdfText(pdf), {"Controle de Estoque - Centro de Custo", "CENTRO DE CUSTO 000001 - OFICINA",
                                   "Periodo de 01/01/24 a 31/01/24", "GRUPO/FAMILIA 000001 FERRAGENS",
                                   "000001 PARAFUSO 3MM 5,0 2,50 12,50", "TOTAL GERAL 12,50",
                                   "GRUPO/FAMILIA 000008 Nao encontrado...", "TOTAL GERAL 10,00"});
        expectTexts(xlsxRows(xlsx), {"000001|PARAFUSO 3MM|5|2.5|12.5", "TOTAL GERAL|12.5"});
    }

    // A partner listing, alphabetical, saved as PDF; the screen closes.
    void clientListingSavedAsPdf()
    {
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("clientes.pdf"));
        saveFromPreview(f, {pdf});
        TFormRelCli d(f.ctx);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Relação de Clientes"));
        QVERIFY(child<QRadioButton>(d, "RadioCodigo")->isChecked());
        // Code order is the default, so the other button has to be chosen for the alphabetical
        // listing.
        child<QRadioButton>(d, "RadioAlfabetica")->setChecked(true);
        print(d);
        QVERIFY(!d.isVisible());
        const QString text = pdfText(pdf);
        expectTexts(text, {"Listegem de Clientes", "EMPRESA FERRAGENS SILVA LTDA", "NOME DO CLIENTE",
                           "12 JOAO DA SILVA", "JUNDIAI", "3 ZELIA"});
        // Proves the order: by code, ZELIA (3) would come before JOAO (12).
        QVERIFY(text.indexOf(QStringLiteral("JOAO")) < text.indexOf(QStringLiteral("ZELIA")));
        QVERIFY(!text.contains(QStringLiteral("Controle de Estoque")));
    }

    // Each screen's reaction to a period box without a date: the entries and exits screens
    // name the error and put the cursor in the first box; the partner movement screens do
    // nothing. Nothing is printed and the button can be pressed again.
    void invalidDate_data()
    {
        // The class name under which the screen is created, what is typed in the first box, and
        // the messages expected. An empty list of messages stands for the screens that stay
        // silent.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("messages");
        // A complete date that the calendar does not have; the message quotes it as typed. The
        // next row leaves the box empty and expects empty quotes.
        QTest::newRow("entries") << "TFormEntrada"
                                 << "31/02/10" << QStringList{"Erro em uma das datas'31/02/10' não é uma data válida"};
        QTest::newRow("exits") << "TFormRelSai"
                               << "" << QStringList{"Erro em uma das datas'' não é uma data válida"};
        QTest::newRow("supplier") << "TFormEstFor"
                                  << "31/02/10" << QStringList{};
        QTest::newRow("cost centre") << "TFormBalCen"
                                     << "" << QStringList{};
        QTest::newRow("client") << "TFormBalCli"
                                << "32/01/24" << QStringList{};
    }
    void invalidDate()
    {
        QFETCH(QString, screen);
        QFETCH(QString, start);
        QFETCH(QStringList, messages);
        ReportScreenFixture f;
        seed(f);
        // The pointer owns the screen and, being declared after the fixture, deletes it first.
        // Each name in the data rows must belong to a QDialog, because the result of the cast is
        // dereferenced at once.
        std::unique_ptr<QWidget> w(createScreen(screen, f.ctx));
        auto &d = *qobject_cast<QDialog *>(w.get());
        d.show();
        // The end is valid in each row, so the reaction can only come from the first box.
        typePeriod(d, start, QStringLiteral("31/01/24"));
        print(d);
        QCOMPARE(f.prompt.messages, messages);
        QVERIFY(f.opener.opened.isEmpty());
        QVERIFY(d.isVisible());
        QVERIFY(child<QPushButton>(d, "BtnImprimir")->isEnabled());
        // Where the platform gives the window no focus, the application has no focus widget and
        // the cursor cannot be checked; the rest of the test still counts.
        if (!messages.isEmpty() && QApplication::focusWidget())
            QCOMPARE(d.focusWidget(), child<QWidget>(d, "MaskInicio"));
    }

    // Enter walks period start, end, the drop-down and the print button, which prints; the
    // client screen names its values its own way and lists the client's rows by day.
    void clientScreenByKeyboard()
    {
        ReportScreenFixture f;
        seed(f);
        TFormBalCli d(f.ctx);
        d.show();
        // QApplication::focusWidget() is null unless a window of the application is active, so the
        // Enter chain can only be followed once this one is. Otherwise the test is skipped, not
        // failed.
        QApplication::setActiveWindow(&d);
        if (!QTest::qWaitForWindowActive(&d))
            QSKIP("no window focus on this platform");
        QCOMPARE(d.findChild<QGroupBox *>(QStringLiteral("RadioValores"))->title(), QStringLiteral("| Selecione |"));
        QStringList options;
        for (QRadioButton *b : d.findChild<QGroupBox *>(QStringLiteral("RadioValores"))->findChildren<QRadioButton *>())
            options << b->text();
        QCOMPARE(options, (QStringList{"Valor Custo", "Valor Venda", "Valor C Medio"}));
        auto *combo = child<QComboBox>(d, "ComboCliente");
        QCOMPARE(combo->itemText(0), QStringLiteral("000003  -  ZELIA")); // code order
        // Index 1 is client 12, the one with card rows; ZELIA, at index 0, has none.
        combo->setCurrentIndex(1);
        auto *inicio = child<QLineEdit>(d, "MaskInicio");
        inicio->setFocus();
        // Digits only here, while the other tests type the slashes as well; the box has to take
        // both.
        QTest::keyClicks(inicio, QStringLiteral("010124"));
        QTest::keyClick(inicio, Qt::Key_Return);
        auto *fim = child<QLineEdit>(d, "MaskFim");
        QCOMPARE(QApplication::focusWidget(), fim);
        QTest::keyClicks(fim, QStringLiteral("130124"));
        QTest::keyClick(fim, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), combo);
        QTest::keyClick(combo, Qt::Key_Return);
        auto *imprimir = child<QPushButton>(d, "BtnImprimir");
        QCOMPARE(QApplication::focusWidget(), imprimir);
        QTest::keyClick(imprimir, Qt::Key_Return);
        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
        // The two rows are the exits of 000001 and 000002 on 12/01.
        QCOMPARE(d.table().rowCount(), 2); // 14/01 is after the period
        QVERIFY(d.isVisible());
    }

    // The supplier report and the price table close after the preview.
    void supplierAndPriceTableClose()
    {
        ReportScreenFixture f;
        seed(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("venda.pdf"));
        // Both screens of this test save to the same path. The price table runs second and
        // replaces the supplier report, so the text read at the end is the price table's.
        saveFromPreview(f, {pdf});
        TFormEstFor s(f.ctx);
        s.show();
        QCOMPARE(child<QComboBox>(s, "ComboFornecedor")->currentText(), QStringLiteral("00007 - ACME PARAFUSOS"));
        typePeriod(s, QStringLiteral("01/01/24"), QStringLiteral("31/01/24"));
        print(s);
        QVERIFY(!s.isVisible());
        // The screen is closed but still exists, so its table can be read: one row for the single
        // product linked to the supplier.
        QCOMPARE(s.table().rowCount(), 1);

        TFormVenda v(f.ctx);
        v.show();
        auto *familia = child<QComboBox>(v, "ComboFamilia");
        QCOMPARE(familia->itemText(0), QStringLiteral("000000 - Todos"));
        print(v);
        QVERIFY(!v.isVisible());
        // No family is picked, and both classes are expected. Prices print without padding, 4 and
        // 15,5, unlike the two decimals of the other reports. Class 000008 has no family, so
        // nothing follows its dash.
        expectTexts(pdfText(pdf), {"Controle de Estoque - Tabela de Venda", "CENTRO DE CUSTO : 000001 FERRAGENS",
                                   "000001 PARAFUSO 3MM PC 4", "CENTRO DE CUSTO : 000008 -", "LAMPADA 15,5"});
        QCOMPARE(f.opener.opened, (QStringList{"ReportPreview", "ReportPreview"}));
    }
};

// Creates the QApplication the widgets need and runs the slots. The .moc include after it is
// required because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestMovementScreens)
#include "tst_movementscreens.moc"
