// The label screens driven as an operator does: the range typed with Enter, the sheet
// shown in the preview and its bar codes read back, the price box, the adjustment screens
// and their files, and the label printer's screen with its searches and quantity.
#include "LabelFixture.h"

#include "reports/ReportScreenFixture.h"

#include "labels/LabelAdjustments.h"
#include "labels/screens/TFormAjuEti1.h"
#include "labels/screens/TFormAjuEti2.h"
#include "labels/screens/TFormEtiqsimples.h"
#include "labels/screens/TFormEtiqueta.h"
#include "labels/screens/TFormEtiqueta2.h"
#include "shell/OperatorSession.h"
#include "ui/report/ReportPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Five products 000045 to 000049 and one outside the range.
void seed(ReportScreenFixture &f)
{
    // Product 46 gets price 0 and the others 9.90, so one range covers both a label with a price
    // and one without.
    for (int i = 45; i <= 49; ++i)
        labelProduct(f.db(), QStringLiteral("0000%1").arg(i), QStringLiteral("PRODUTO %1").arg(i), i == 46 ? 0.0 : 9.9);
    // Sorts after 000049, so it is what a label screen offers as the end of the range; the tests
    // that want fewer labels have to lower that end.
    labelProduct(f.db(), QStringLiteral("000100"), QStringLiteral("FORA"));
}

// Keeps the document the preview was given, and its bar codes read back page by page.
struct PreviewCapture {
    // Codes and texts run on from page to page in one flat list, and a second preview adds to
    // them, while the page count is that of the last preview only.
    QStringList codes;
    QStringList texts;
    int pages = 0;
    // The lambda keeps a pointer to this object, so the capture has to stay alive while the opener
    // can still open screens. It also replaces whatever answer the opener had before.
    void attach(AnsweringOpener &opener)
    {
        opener.answer = [this](QDialog &screen) {
            if (auto *preview = qobject_cast<report::ReportPreview *>(&screen)) {
                const report::Document &doc = preview->document();
                pages = doc.pageCount();
                for (int p = 0; p < pages; ++p) {
                    codes << decodePage(doc, p);
                    texts << pageTexts(doc, p);
                }
            }
            // Every dialog is accepted, preview or not, so the screen under test carries on as if
            // the operator had closed it normally.
            return int(QDialog::Accepted);
        };
    }
};

// Key presses and focus checks need the active window, which some platforms never grant. False
// tells the caller to skip those steps instead of failing on them.
bool activate(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

} // namespace

// Each private slot is a test that Qt Test runs by itself, with its own fixture, so rows, messages
// and opened screens do not pass from one to another. Some tests press keys and buttons; others
// set the boxes and call confirmChoice directly, which needs no window focus.
class TestLabelScreens : public QObject {
    Q_OBJECT
private slots:
    void largeLabelsFromTheKeyboard()
    {
        ReportScreenFixture f;
        seed(f);
        PreviewCapture capture;
        capture.attach(f.opener);
        TFormEtiqueta d(f.ctx);
        QCOMPARE(d.windowTitle(), QStringLiteral("Etiquetas Codigo de Barra"));
        auto *from = child<QLineEdit>(d, "EditCodigo");
        auto *to = child<QLineEdit>(d, "EditCodigo2");
        QCOMPARE(from->text(), QStringLiteral("000045")); // the first and the last code
        QCOMPARE(to->text(), QStringLiteral("000100"));
        QCOMPARE(child<QComboBox>(d, "ComboPorLinha")->currentText(), QStringLiteral("4 p/linha"));
        QCOMPARE(child<QComboBox>(d, "ComboQuantidade")->currentText(), QStringLiteral("01 de cada"));
        QVERIFY(!child<QCheckBox>(d, "CheckPreco")->isChecked());
        if (!activate(d))
            QSKIP("no window focus on this platform");
        from->setFocus();
        from->selectAll();
        // The box was selected first, so the typed 45 replaces the code on offer; Enter then pads
        // it with zeros to six digits and moves on to the end of the range.
        QTest::keyClicks(from, QStringLiteral("45"));
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(from->text(), QStringLiteral("000045"));
        QCOMPARE(QApplication::focusWidget(), to);
        // Nothing is selected by hand here. The box held 000100, so ending with 000049 also shows
        // that arriving by Enter leaves the old text to be replaced by the first key.
        QTest::keyClicks(to, QStringLiteral("49"));
        QTest::keyClick(to, Qt::Key_Return);
        QCOMPARE(to->text(), QStringLiteral("000049"));
        auto *confirm = child<QPushButton>(d, "BtnConfirmar");
        QCOMPARE(QApplication::focusWidget(), confirm);
        QTest::keyClick(confirm, Qt::Key_Return);

        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
        // Five labels at four to a row fill one row and start a second.
        QCOMPARE(d.labelRows().rowCount(), 2);
        QCOMPARE(capture.codes, (QStringList{"000045", "000046", "000047", "000048", "000049"}));
        QVERIFY(!capture.texts.join(u'|').contains(QStringLiteral("R$")));
        QCOMPARE(d.result(), int(QDialog::Accepted)); // closed after the preview
        QVERIFY(f.prompt.unexpected.isEmpty());
    }

    // Tab walks the large-label screen as it stands, top to bottom; a stored lower-case code
    // shows in the small screen's range as it is, and its labels are found.
    void tabOrderAndShownCodes()
    {
        ReportScreenFixture f;
        seed(f);
        TFormEtiqueta d(f.ctx);
        if (!activate(d))
            QSKIP("no window focus on this platform");
        // The name is noted before each Tab, so eight turns record the eight stops beginning with
        // this box; where the last Tab lands is not checked.
        child<QWidget>(d, "EditCodigo")->setFocus();
        QStringList walked;
        for (int i = 0; i < 8; ++i) {
            walked << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(walked, (QStringList{"EditCodigo", "EditCodigo2", "ComboPorLinha", "CheckPreco", "ComboQuantidade",
                                      "BtnAjustar", "BtnConfirmar", "BtnSair"}));

        // These rows are added before the small screen is built, because it takes the range it
        // offers when constructed. Letters sort after the digits of the seeded codes, so abd
        // becomes the last code.
        labelProduct(f.db(), QStringLiteral("abc"), QStringLiteral("MINUSCULO"));
        labelProduct(f.db(), QStringLiteral("abd"), QStringLiteral("MINUSCULO 2"));
        PreviewCapture capture;
        capture.attach(f.opener);
        TFormEtiqsimples small(f.ctx);
        QCOMPARE(child<QLineEdit>(small, "EditCodigo2")->text(), QStringLiteral("abd"));
        child<QLineEdit>(small, "EditCodigo")->setText(QStringLiteral("abc"));
        small.confirmChoice();
        QVERIFY(small.labelRows().rowCount() > 0);
        // The 2 matters: MINUSCULO alone would also match abc, while this name belongs to abd, the
        // upper end of the range.
        QVERIFY(capture.texts.join(u'|').contains(QStringLiteral("MINUSCULO 2")));
    }

    // Codes Code 39 cannot carry: the screen says which labels go without bars, and prints
    // every label.
    void labelsWithoutBarsAreNamed()
    {
        ReportScreenFixture f;
        labelProduct(f.db(), QStringLiteral("A_B"), QStringLiteral("SUBLINHADO"));
        labelProduct(f.db(), QString::fromUtf8("AÇO-1"), QStringLiteral("ACO"));
        labelProduct(f.db(), QStringLiteral("AB1"), QStringLiteral("BOM"));
        PreviewCapture capture;
        capture.attach(f.opener);
        TFormEtiqsimples d(f.ctx);
        // The ends need not be existing codes. All three products start with A and have more
        // characters, so they sort after A and before B.
        child<QLineEdit>(d, "EditCodigo")->setText(QStringLiteral("A"));
        child<QLineEdit>(d, "EditCodigo2")->setText(QStringLiteral("B"));
        d.confirmChoice();
        // One message names both labels, rather than one message for each label.
        QCOMPARE(f.prompt.messages.size(), 1);
        const QString said = f.prompt.messages.front();
        QVERIFY2(said.contains(QStringLiteral("A_B SUBLINHADO")) && said.contains(QString::fromUtf8("AÇO-1 ACO")),
                 qPrintable(said));
        QVERIFY(!said.contains(QStringLiteral("AB1")));
        // A label without bars adds nothing to the codes read back, so the list holds one entry
        // although three labels were laid out.
        QCOMPARE(capture.codes, QStringList{"AB1"}); // the one that has bars
        QVERIFY(capture.texts.join(u'|').contains(QStringLiteral("SUBLINHADO")));
        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
    }

    void largeLabelsWithPrices()
    {
        ReportScreenFixture f;
        seed(f);
        PreviewCapture capture;
        capture.attach(f.opener);
        TFormEtiqueta d(f.ctx);
        child<QLineEdit>(d, "EditCodigo2")->setText(QStringLiteral("000047"));
        child<QComboBox>(d, "ComboPorLinha")->setCurrentIndex(1);   // "2 p/linha"
        child<QComboBox>(d, "ComboQuantidade")->setCurrentIndex(2); // "08 de cada"
        child<QCheckBox>(d, "CheckPreco")->setChecked(true);
        d.confirmChoice();
        // With two to a row, this choice gives each product two rows: 3 products x 2 rows = 6
        // rows, and 6 x 2 labels = 12 codes, 4 for each product.
        QCOMPARE(d.labelRows().rowCount(), 6);
        QCOMPARE(capture.codes.count(QStringLiteral("000045")), 4);
        QCOMPARE(capture.codes.size(), 12);
        // The count matches whole strings, and code and price are printed as one text. A bare
        // 000046 is therefore counted only if no price follows it.
        QCOMPARE(capture.texts.count(QStringLiteral("000045 - R$ 9,90")), 4);
        QCOMPARE(capture.texts.count(QStringLiteral("000046")), 4); // price 0: none shown
    }

    void adjustmentScreens()
    {
        ReportScreenFixture f;
        // The adjustment screen writes this file and the report reads it, so checking it through
        // both readers shows what each makes of the same text.
        const QString path = adjustmentFilePath(f.t.settings(), LabelSheet::Large);
        {
            TFormAjuEti1 aju(f.ctx);
            QCOMPARE(aju.windowTitle(), QStringLiteral(".: Ajustar Etiqueta :."));
            QCOMPARE(aju.boxes().size(), 8);
            QCOMPARE(aju.boxes().at(0)->text(), QStringLiteral("69")); // no file: the screen's defaults
            // One box gets text that is no number and another a number with spaces around it, to
            // show how each is stored and then read.
            aju.boxes().at(2)->setText(QStringLiteral("ABC"));
            aju.boxes().at(5)->setText(QStringLiteral(" 9 "));
            QTest::mouseClick(child<QPushButton>(aju, "BtnConfirmar"), Qt::LeftButton);
            QCOMPARE(aju.result(), int(QDialog::Accepted));
        }
        // The report cannot use ABC and falls back to 184, its own default for that place, not the
        // 180 the screen offers. The spaces around 9 are dropped.
        QCOMPARE(reportAdjustments(path, LabelSheet::Large), (std::vector<int>{69, 10, 184, 360, 536, 9, 20, 6}));
        {
            TFormAjuEti1 aju(f.ctx);
            // A new screen shows the stored text as typed, even though the report replaces it with
            // a number.
            QCOMPARE(aju.boxes().at(2)->text(), QStringLiteral("ABC"));
            QTest::mouseClick(child<QPushButton>(aju, "BtnPadrao"), Qt::LeftButton);
            QCOMPARE(aju.boxes().at(2)->text(), QStringLiteral("180"));
            QTest::mouseClick(child<QPushButton>(aju, "BtnRetornar"), Qt::LeftButton); // nothing written
        }
        QCOMPARE(screenAdjustments(path, LabelSheet::Large).at(2), QStringLiteral("ABC"));

        // Reached from the label screen, and used by the next sheet.
        seed(f);
        TFormEtiqueta d(f.ctx);
        // Plays the operator inside the adjustment screen while the label screen waits for it:
        // changes the second box, confirms, and hands back the result that screen ended with.
        f.opener.answer = [](QDialog &screen) {
            auto *aju = qobject_cast<TFormAjuEti1 *>(&screen);
            if (!aju)
                return int(QDialog::Rejected);
            aju->boxes().at(1)->setText(QStringLiteral("30"));
            aju->confirmChoice();
            return aju->result();
        };
        QTest::mouseClick(child<QPushButton>(d, "BtnAjustar"), Qt::LeftButton);
        QCOMPARE(f.opener.opened, QStringList{"FormAjuEti1"});
        QCOMPARE(reportAdjustments(path, LabelSheet::Large)[1], 30);

        // The small sheet's file, and a file that cannot be written kept on the screen.
        TFormAjuEti2 small(f.ctx);
        QCOMPARE(small.windowTitle(), QStringLiteral(".: Ajusta Etiqueta :."));
        QCOMPARE(small.boxes().size(), 9);
        QCOMPARE(small.boxes().at(6)->text(), QStringLiteral("534"));
        // A folder with the file's name makes the write fail for every user, whereas a read-only
        // file would not stop an administrator.
        QVERIFY(QDir(f.t.settings().dataDir()).mkdir(QStringLiteral("etiqueta2.INI"))); // a folder in its place
        small.confirmChoice();
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY(f.prompt.messages.front().startsWith(QStringLiteral("Não foi possível gravar etiqueta2.INI")));
        // A dialog that was never closed has this same result, so the failed write did not accept
        // the screen.
        QCOMPARE(small.result(), int(QDialog::Rejected));
    }

    void smallLabels()
    {
        ReportScreenFixture f;
        seed(f);
        PreviewCapture capture;
        capture.attach(f.opener);
        TFormEtiqsimples d(f.ctx);
        QCOMPARE(d.windowTitle(), QStringLiteral(".: Etiquetas Simples"));
        QCOMPARE(child<QComboBox>(d, "ComboQuantidade")->itemText(1), QStringLiteral("05 de cada"));
        auto *to = child<QLineEdit>(d, "EditCodigo2");
        // Without focus only the keyboard part is left out; the rest of the test sets its boxes
        // directly and still runs.
        if (activate(d)) {
            // Leaving a box does not rewrite it: "49" stays, and sorts before every 0000xx code.
            to->setFocus();
            to->selectAll();
            QTest::keyClicks(to, QStringLiteral("49"));
            QTest::keyClick(to, Qt::Key_Return);
            QCOMPARE(to->text(), QStringLiteral("49"));
        }
        // Sets the end again whether or not the keyboard part ran, so the sheet below is the same
        // on every platform.
        to->setText(QStringLiteral("000048"));
        child<QComboBox>(d, "ComboQuantidade")->setCurrentIndex(1); // "05 de cada": a row of five each
        d.confirmChoice();
        // Products 45 to 48 take one row each, and 4 rows x 5 labels give the 20 codes. The first
        // and last five show that a product's labels stay together, in code order.
        QCOMPARE(d.labelRows().rowCount(), 4);
        QCOMPARE(capture.codes.size(), 20);
        QCOMPARE(capture.codes.mid(0, 5), QStringList(5, QStringLiteral("000045")));
        QCOMPARE(capture.codes.mid(15), QStringList(5, QStringLiteral("000048")));
        QCOMPARE(capture.texts.count(QStringLiteral("PRODUTO 46")), 5);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void argoxLabels()
    {
        ReportScreenFixture f;
        seed(f);
        f.company(QStringLiteral("FERRAGENS SILVA LTDA"), QString(), QString(), QString(), QString());
        TFormEtiqueta2 d(f.ctx);
        QCOMPARE(d.windowTitle(), QStringLiteral("Etiquetas Codigo de Barra / Impressora ARGOX"));
        auto *quantity = child<QLineEdit>(d, "EditQuantidade");
        QCOMPARE(quantity->text(), QStringLiteral("1"));
        QStringList printed;
        QStringList firstPage;
        // Stands in for the printer: it keeps what would be printed and returns true, which lets
        // the screen finish as accepted.
        d.print = [&](const report::Document &doc, QString *) {
            for (int p = 0; p < doc.pageCount(); ++p)
                printed << decodePage(doc, p);
            firstPage = pageTexts(doc, 0);
            return true;
        };
        // The searches put the chosen product's code into "Codigo" and "a".
        QStringList answers{QStringLiteral("000047"), QStringLiteral("000048")};
        // A search hands its choice back through CodigoSelecionado, which has to be set before the
        // dialog is accepted. Two answers are queued, one for each button, and a third search
        // would find the list empty.
        f.opener.answer = [&](QDialog &) {
            CodigoSelecionado() = answers.takeFirst();
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(child<QPushButton>(d, "BtnBuscar1"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(d, "BtnBuscar2"), Qt::LeftButton);
        QCOMPARE(f.opener.opened, (QStringList{"FormLcPro", "FormLcPro"}));
        QCOMPARE(child<QLineEdit>(d, "EditCodigo")->text(), QStringLiteral("000047"));
        QCOMPARE(child<QLineEdit>(d, "EditCodigo2")->text(), QStringLiteral("000048"));
        // Digits only: any other key types a 0.
        quantity->clear();
        // The box is cleared first, or the 1 it starts with would stay in front. The x becomes 0
        // and the 3 is kept, and 03 then counts as three labels.
        QTest::keyClicks(quantity, QStringLiteral("x3"));
        QCOMPARE(quantity->text(), QStringLiteral("03"));
        QTest::mouseClick(child<QPushButton>(d, "BtnConfirmar"), Qt::LeftButton);
        // Three labels for each of the two products, all of the first before the second.
        QCOMPARE(printed, (QStringList{"000047", "000047", "000047", "000048", "000048", "000048"}));
        QCOMPARE(firstPage, (QStringList{"FERRAGENS SILVA LTDA", "PRODUTO 47", "000047"}));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void argoxNothingToPrint()
    {
        ReportScreenFixture f;
        seed(f);
        TFormEtiqueta2 d(f.ctx);
        int printings = 0;
        // Returning false with a text in error is how a failed printing reaches the screen, and
        // the counter shows whether printing was tried at all.
        d.print = [&](const report::Document &, QString *error) {
            ++printings;
            *error = QStringLiteral("Nenhuma impressora padrão está instalada.");
            return false;
        };
        // With quantity 0 the screen gives its own message and never calls print; that message is
        // the first of the two counted below.
        child<QLineEdit>(d, "EditQuantidade")->setText(QStringLiteral("0"));
        d.confirmChoice();
        QCOMPARE(printings, 0);
        child<QLineEdit>(d, "EditQuantidade")->setText(QStringLiteral("1"));
        d.confirmChoice(); // the printer's failure is shown and the screen stays
        QCOMPARE(printings, 1);
        QCOMPARE(f.prompt.messages.size(), 2);
        QCOMPARE(f.prompt.messages.last(), QStringLiteral("Nenhuma impressora padrão está instalada."));
        // The button has to be usable again after the failure, so the operator can retry without
        // reopening the screen.
        QVERIFY(child<QPushButton>(d, "BtnConfirmar")->isEnabled());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
};

// Creates the QApplication that widgets need before running the slots; a main without a GUI would
// not do here.
QTEST_MAIN(TestLabelScreens)
#include "tst_labelscreens.moc"
