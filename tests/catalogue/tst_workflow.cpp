// A product registered from the keyboard the way an operator does it, with the real
// initial stock dialog and photo screen: the stock, average cost and margin it then shows.
#include "CatalogueFixture.h"

#include "catalogue/screens/TFormProd.h"
#include "shell/OperatorSession.h"

#include "data/Row.h"
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tavrin;
using namespace tavrin::test;

class TestWorkflow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { OperatorSession::current().operatorName = QStringLiteral("BRENVIK"); }

    void registerProductWithInitialStockAndPhoto()
    {
        Fixture f;
        f.db().unit([](Tx &tx) {
            tx.insert("TIPOS", {{"ID", tx.nextId("Tipo")}, {"CODIGO", 3}, {"NOME", "PARAFUSOS"}});
        });
        QTemporaryDir dir;
        const QString jpeg = dir.filePath("foto.jpg");
        QImage photo(800, 600, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        QVERIFY(photo.save(jpeg, "JPG"));

        // The child screens are the real ones; the opener types into them as an operator would.
        f.opener.answer = [&](QDialog &d) {
            if (d.objectName() == QLatin1String("FormEstIni")) {
                type(d, "MaskEdit1", "020109");
                type(d, "Edit1", "15.5"); // the period types the decimal comma
                QTest::keyClick(child<QPushButton>(d, "BitBtn1"), Qt::Key_Space);
            } else if (d.objectName() == QLatin1String("FormCaptura")) {
                QTest::mouseClick(child<QPushButton>(d, "BtnCadFoto"), Qt::LeftButton);
            }
            return d.result();
        };
        f.prompt.answerYes();          // "Produto nao Localizado, Cadastra?"
        f.prompt.answerOpenFile(jpeg); // the photo screen's file choice

        TFormProd screen(f.ctx);
        screen.show();
        type(screen, "EditCodigo", "7");
        type(screen, "EditNome", "parafuso sextavado 1/4");
        type(screen, "EditCusto", "10.00");
        type(screen, "EditValor", "15");
        QTest::mouseClick(child<QPushButton>(screen, "BtnFoto"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(screen, "BtnConfirme"), Qt::LeftButton);

        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(f.opener.opened, (QStringList{"FormCaptura", "FormEstIni"}));
        const auto product = f.db().select("SELECT NOME, CUSTO, VALOR, ESTGERAL FROM PRODUTOS WHERE CODIGO = '000007'");
        QCOMPARE(int(product.size()), 1);
        QCOMPARE(product[0].value(0).toString(), QString("PARAFUSO SEXTAVADO 1/4"));
        QCOMPARE(product[0].value(1).toDouble(), 10.0);
        QCOMPARE(product[0].value(2).toDouble(), 15.0);
        QCOMPARE(product[0].value(3).toDouble(), 15.5);
        const auto card = f.db().select("SELECT DATA, HISTORICO, ENTRADA FROM ESTFIC WHERE CODIGO = '000007'");
        QCOMPARE(int(card.size()), 1);
        QCOMPARE(card[0].value(0).toDate(), QDate(2009, 1, 2));
        QCOMPARE(card[0].value(1).toString(), QString("Estoque Inicial"));
        QCOMPARE(card[0].value(2).toDouble(), 15.5);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FOTOS WHERE CODIGO = '000007'"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM LOGS WHERE HISTORICO STARTING WITH 'Alt/Cad Produto PARAFUSO'"), 1);

        // What the registry now shows for it.
        QCOMPARE(child<QLineEdit>(screen, "EditCodigo")->text(), QString("000007"));
        QVERIFY2(child<QLabel>(screen, "LabelEstoque")->text().contains("15,5"),
                 qPrintable(child<QLabel>(screen, "LabelEstoque")->text()));
        QCOMPARE(child<QLabel>(screen, "LabelMargem")->text(), QString("50,0%"));
    }
};

QTEST_MAIN(TestWorkflow)
#include "tst_workflow.moc"
