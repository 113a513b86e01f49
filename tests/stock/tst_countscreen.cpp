// The count screen driven as the operator and the reader do: reads typed with Enter, the
// multiplier, an unknown code that does not stop the next read, undo, the filters, and the
// adjustment with and without zeroing what was not counted.
#include "../reports/ReportScreenFixture.h"
#include "FixtureRows.h"
#include "ScreenTesting.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include "stock/Counting.h"
#include "stock/screens/TFormContagem.h"
#include "ui/report/ReportPreview.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// A shelf of family 000001: two products with a balance, a tape stored without its check digit.
struct Fixture : ReportScreenFixture {
    Fixture()
    {
        Database &db = t.db();
        insertRow(db, "TIPOS", "TIPO", {{"CODIGO", 1}, {"NOME", "FERRAMENTAS"}});
        insertProduct(db, "000001", {{"NOME", "MARTELO"}, {"CLASSE", "000001"}, {"MEDIO", 10.0}, {"ESTGERAL", 5.0}});
        insertProduct(db, "789123456789", {{"NOME", "TRENA"}, {"CLASSE", "000001"}, {"MEDIO", 20.0}});
        insertProduct(db, "000003", {{"NOME", "SERROTE"}, {"CLASSE", "000001"}, {"ESTGERAL", 2.0}});
        insertCard(db, "000001", QDate::currentDate().addDays(-3), {{"ENTRADA", 5.0}});
        insertCard(db, "000003", QDate::currentDate().addDays(-3), {{"ENTRADA", 2.0}});
    }
};

void enter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

void scan(TFormContagem &d, const QString &code)
{
    auto *codigo = child<QLineEdit>(d, "EditCodigo");
    QTest::keyClicks(codigo, code);
    enter(codigo);
}

// The grid's rows as "CODIGO contado saldo diferença".
QStringList rows(TFormContagem &d, const char *grid = "GridContagem")
{
    QAbstractItemModel *m = child<QTableView>(d, grid)->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            if (c != 1)
                cells << m->index(r, c).data().toString();
        out << cells.join(u' ');
    }
    return out;
}

} // namespace

class TestCountScreen : public QObject {
    Q_OBJECT
private slots:
    void readsFiltersAndAdjustment()
    {
        Fixture f;
        TFormContagem d(f.ctx);
        d.show();
        QVERIFY(!child<QLineEdit>(d, "EditCodigo")->isEnabled()); // no count yet
        QTest::keyClicks(child<QLineEdit>(d, "EditDescricao"), "prateleira a");
        QTest::mouseClick(child<QPushButton>(d, "BtnNova"), Qt::LeftButton);
        QVERIFY(d.count());
        QCOMPARE(d.count()->descricao, QStringLiteral("PRATELEIRA A"));
        QCOMPARE(d.count()->data, QDate::currentDate());
        QCOMPARE(d.focusWidget(), child<QLineEdit>(d, "EditCodigo"));
        // Nothing read yet: the products with a balance are listed as not counted.
        QCOMPARE(rows(d), QStringList({"000001  5 -5", "000003  2 -2"}));

        scan(d, "1");
        auto *quantidade = child<QLineEdit>(d, "EditQuantidade");
        QTest::keyClicks(quantidade, "3");
        enter(quantidade); // on to the code
        scan(d, "000001");
        scan(d, "999999");
        QCOMPARE(child<QLabel>(d, "LabelAviso")->text(), QStringLiteral("Produto não cadastrado: 999999"));
        scan(d, "7891234567895");
        QCOMPARE(child<QLabel>(d, "LabelAviso")->text(), QString());
        QVERIFY(f.prompt.messages.isEmpty());
        QVERIFY(f.prompt.unexpected.isEmpty());
        QCOMPARE(rows(d), QStringList({"000001 4 5 -1", "000003  2 -2", "789123456789 1 0 1"}));
        QCOMPARE(rows(d, "GridLeituras"), QStringList({"789123456789 1", "000001 3", "000001 1"}));

        // The newest read undone: the tape is no longer counted and has no balance.
        QTest::mouseClick(child<QPushButton>(d, "BtnDesfazer"), Qt::LeftButton);
        QCOMPARE(rows(d), QStringList({"000001 4 5 -1", "000003  2 -2"}));
        QCOMPARE(rows(d, "GridLeituras"), QStringList({"000001 3", "000001 1"}));
        scan(d, "000001");
        child<QCheckBox>(d, "CheckDiferencas")->setChecked(true);
        QCOMPARE(rows(d), QStringList({"000003  2 -2"}));
        child<QCheckBox>(d, "CheckDiferencas")->setChecked(false);
        child<QCheckBox>(d, "CheckNaoContados")->setChecked(true);
        QCOMPARE(rows(d), QStringList({"000003  2 -2"}));
        child<QCheckBox>(d, "CheckNaoContados")->setChecked(false);

        // "Ajustar" with "Zerar não contados": asked twice, the serrote goes to 0.
        scan(d, "000001"); // 6 of 5
        child<QCheckBox>(d, "CheckZerar")->setChecked(true);
        f.prompt.answerYes().answerYes();
        QTest::mouseClick(child<QPushButton>(d, "BtnAjustar"), Qt::LeftButton);
        QVERIFY(f.prompt.done());
        QCOMPARE(f.prompt.messages, QStringList{"Estoque ajustado: 1 entrada(s) e 1 saída(s) lançadas."});
        Database &db = f.t.db();
        QCOMPARE(db.scalar("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000001'").toDouble(), 6.0);
        QCOMPARE(db.scalar("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000003'").toDouble(), 0.0);
        QCOMPARE(rows(d), QStringList({"000001 6 6 0"}));
        QVERIFY(!child<QLineEdit>(d, "EditCodigo")->isEnabled()); // an adjusted count takes no reads
    }

    // Declining the second question posts nothing; a count is carried on by its number.
    void zeroingDeclinedAndReopened()
    {
        Fixture f;
        const int id = createCount(f.t.db(), QDate::currentDate(), "A", QString(), "JOAO");
        registerRead(f.t.db(), id, "000001", 5, "OUTRA");
        TFormContagem d(f.ctx);
        d.show();
        auto *numero = child<QLineEdit>(d, "EditContagem");
        QTest::keyClicks(numero, QString::number(id));
        enter(numero);
        QVERIFY(d.count() && d.count()->id == id);
        QCOMPARE(rows(d), QStringList({"000001 5 5 0", "000003  2 -2"}));
        child<QCheckBox>(d, "CheckZerar")->setChecked(true);
        f.prompt.answerYes().answerNo();
        QTest::mouseClick(child<QPushButton>(d, "BtnAjustar"), Qt::LeftButton);
        QVERIFY(f.prompt.done());
        QVERIFY(f.prompt.messages.isEmpty());
        QCOMPARE(f.t.db().scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), 2);
        QVERIFY(!readCount(f.t.db(), id)->ajustada);
    }

    // The count prints on the report engine: saved from the preview as PDF and spreadsheet.
    void printsTheCount()
    {
        Fixture f;
        const int id = createCount(f.t.db(), QDate::currentDate(), "GERAL", QString(), "JOAO");
        registerRead(f.t.db(), id, "000001", 7, "JOAO");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("contagem.pdf"), xlsx = dir.filePath("contagem.xlsx");
        f.opener.answer = [&](QDialog &screen) {
            auto *preview = qobject_cast<report::ReportPreview *>(&screen);
            if (preview && preview->saveTo(pdf) && preview->saveTo(xlsx))
                return int(QDialog::Accepted);
            return int(QDialog::Rejected);
        };
        TFormContagem d(f.ctx);
        d.show();
        QVERIFY(d.openCount(id));
        QTest::mouseClick(child<QPushButton>(d, "BtnImprimir"), Qt::LeftButton);
        QCOMPARE(f.opener.opened.size(), 1);
        const QString text = pdfText(pdf).simplified();
        QVERIFY2(text.contains(QStringLiteral("CONTAGEM %1 DE").arg(id)), qPrintable(text));
        QVERIFY(text.contains("000001 MARTELO 7,000 5,000 2,000 20,00"));
        QVERIFY2(text.contains("000003 SERROTE 2,000 -2,000 0,00"), qPrintable(text));
        QVERIFY(text.contains("TOTAL DAS DIFERENÇAS 20,00"));
        QVERIFY2(xlsxRows(xlsx).contains("MARTELO"), qPrintable(xlsxRows(xlsx)));
    }
};

QTEST_MAIN(TestCountScreen)
#include "tst_countscreen.moc"
