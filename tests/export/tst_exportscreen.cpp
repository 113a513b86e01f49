// The export screen as an operator uses it: the file named in the save dialog, the cells
// written there and the file handed to the desktop's spreadsheet program; the stock filter;
// a cancelled dialog; a program that cannot open the file.
#include "ExportFixture.h"

#include "reports/ReportScreenFixture.h"

#include "export/screens/TFormExpExcel.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using namespace tavrin;
using namespace tavrin::test;

class TestExportScreen : public QObject {
    Q_OBJECT
private slots:
    void exportsAndOpens()
    {
        ReportScreenFixture f;
        insertProduct(f.db(), QStringLiteral("000045"), {{"ID", 57}, {"NOME", "PARAFUSO"}, {"ESTGERAL", -0.5}});
        insertProduct(f.db(), QStringLiteral("000046"), {{"NOME", "PORCA"}, {"ESTGERAL", 3.0}});
        insertCard(f.db(), QStringLiteral("000045"), QDate(2024, 3, 1), {{"ENTRADA", 2.5}});
        QTemporaryDir dir;
        TFormExpExcel d(f.ctx);
        QCOMPARE(d.windowTitle(), QStringLiteral("Exporta para Excel"));
        QStringList opened;
        d.openDocument = [&](const QString &path) {
            opened << path;
            return true;
        };
        const QString products = dir.filePath(QStringLiteral("produtos")); // the extension is added
        f.prompt.answerSaveFile(products);
        QTest::mouseClick(child<QPushButton>(d, "BtnExportar1"), Qt::LeftButton);
        QCOMPARE(opened, QStringList{products + QStringLiteral(".xlsx")});
        const QJsonArray rows = readSheet(opened.front());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).toArray().at(0).toString(), QStringLiteral("Cod:57"));
        QCOMPARE(rows.at(1).toArray().at(11).toDouble(), 2.5);
        QCOMPARE(child<QProgressBar>(d, "ProgressBar1")->value(), 0);

        // The short export under "Est. Negativo".
        child<QRadioButton>(d, "RadioFiltro3")->setChecked(true);
        const QString stock = dir.filePath(QStringLiteral("estoque.xlsx"));
        f.prompt.answerSaveFile(stock);
        QTest::mouseClick(child<QPushButton>(d, "BtnExportar3"), Qt::LeftButton);
        const QJsonArray short_ = readSheet(stock);
        QCOMPARE(short_.size(), 2);
        QCOMPARE(short_.at(1).toArray(), jsonRow({"000045", "PARAFUSO", QVariant(), -0.5}));
        QCOMPARE(f.prompt.messages, QStringList());
    }

    void cancelledOrNotOpened()
    {
        ReportScreenFixture f;
        QTemporaryDir dir;
        TFormExpExcel d(f.ctx);
        int opens = 0;
        d.openDocument = [&](const QString &) {
            ++opens;
            return false;
        };
        f.prompt.answerSaveFile(QString()); // cancelled: nothing written
        QVERIFY(!d.runExport(ExportKind::Suppliers));
        QCOMPARE(opens, 0);
        const QString path = dir.filePath(QStringLiteral("fornecedores.xlsx"));
        f.prompt.answerSaveFile(path);
        QVERIFY(d.runExport(ExportKind::Suppliers));
        QCOMPARE(opens, 1);
        QCOMPARE(readSheet(path).size(), 1); // headings only
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY(f.prompt.messages.front().startsWith(QStringLiteral("A planilha foi gravada em")));
        // A file that cannot be written: its message, nothing opened.
        f.prompt.answerSaveFile(dir.filePath(QStringLiteral("nao/existe.xlsx")));
        QVERIFY(!d.runExport(ExportKind::Suppliers));
        QCOMPARE(opens, 1);
        QVERIFY(f.prompt.messages.last().startsWith(QStringLiteral("Não foi possível criar o arquivo")));
    }
};

QTEST_MAIN(TestExportScreen)
#include "tst_exportscreen.moc"
