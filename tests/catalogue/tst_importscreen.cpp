// The import screen driven as an operator does: choose the file, look at the preview, import.
#include "CatalogueFixture.h"

#include "catalogue/screens/TFormImportar.h"
#include "shell/OperatorSession.h"
#include "ui/Fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace tavrin;
using namespace tavrin::test;

namespace {
// Writes the bytes exactly as given, with no text mode that would touch line ends, into the
// fixture's own directory. A failed open or a short write ends the run through qFatal, so no test
// goes on with a partial file.
QString fixtureFile(Fixture &f, const char *name, const QByteArray &bytes)
{
    const QString path = f.t.dir() + u'/' + QString::fromLatin1(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", name);
    return path;
}
} // namespace

class TestImportScreen : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so the handler is on the application by the time
    // chooseLookImport sends Return to the buttons.
    void initTestCase() { installEnterClicksButtons(qApp); }

    // Walks one good row and one with an unreadable cost through the screen. The counts are read
    // from the database as well as from the widgets, which shows that the preview stores nothing
    // and that the import stores just the good row.
    void chooseLookImport()
    {
        Fixture f;
        OperatorSession::current().operatorName = QStringLiteral("JOAO");
        // The accents are single Latin-1 bytes, not UTF-8, so the reader has to cope with that
        // encoding. The literal is split after \xf3 because the "d" of "digo" is a hex digit and
        // would otherwise become part of the escape.
        const QString path = fixtureFile(f, "catalogo.csv",
                                         "C\xf3"
                                         "digo;Descri\xe7\xe3o;Custo;Saldo;Cor\r\n1;Caneta;1,50;10;azul\r\n"
                                         "2;L\xe1pis;abc;5;\r\n");

        TFormImportar screen(f.ctx);
        screen.show();
        screen.activateWindow();
        // QApplication::focusWidget() is null while no window is active, so the focus checks below
        // need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        // The answer is queued first because the key press asks for the file before it returns.
        f.prompt.answerOpenFile(path);
        QTest::keyClick(child<QPushButton>(screen, "BtnArquivo"), Qt::Key_Return);
        // The headings choose the fields: "Descrição" is taken as Nome and "Saldo" as Estoque
        // inicial, while "Cor" has no match and starts as ignored.
        QCOMPARE(child<QComboBox>(screen, "ComboCampo1")->currentText(), QStringLiteral("Código"));
        QCOMPARE(child<QComboBox>(screen, "ComboCampo2")->currentText(), QStringLiteral("Nome"));
        QCOMPARE(child<QComboBox>(screen, "ComboCampo4")->currentText(), QStringLiteral("Estoque inicial"));
        QCOMPARE(child<QComboBox>(screen, "ComboCampo5")->currentText(), QStringLiteral("(ignorar)"));
        QVERIFY(!child<QPushButton>(screen, "BtnImportar")->isEnabled());

        // Enter on the preview button: every row with its state, nothing stored yet.
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(screen, "BtnVisualizar"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto *grid = child<QTableView>(screen, "GridPrevia");
        QCOMPARE(grid->model()->rowCount(), 2);
        // The heading line is not counted, so row 1 is the second product. Column 1 holds the
        // state and column 4 the reason.
        QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("erro"));
        QCOMPARE(grid->model()->index(1, 4).data().toString(), QStringLiteral("Custo ilegível: abc"));
        QVERIFY(child<QLabel>(screen, "LabelTotais")->text().contains(QStringLiteral("Com erro: 1")));
        QCOMPARE(f.count("SELECT COUNT(*) FROM PRODUTOS"), 0);

        // A changed option asks for a new preview before anything can be stored.
        child<QCheckBox>(screen, "CheckAtualizar")->setChecked(true);
        QVERIFY(!child<QPushButton>(screen, "BtnImportar")->isEnabled());
        QTest::keyClick(child<QPushButton>(screen, "BtnVisualizar"), Qt::Key_Return);
        // A preview with a refused row still leads on to the import button, since the good row can
        // be stored.
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(screen, "BtnImportar"));

        f.prompt.answerYes().expectMessage(); // import without the refused row; the summary
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(f.prompt.done(), qPrintable(f.prompt.unexpected.join(u'\n')));
        QVERIFY(f.prompt.questions.value(0).startsWith(QStringLiteral("1 linha(s) com erro")));
        QVERIFY(f.prompt.messages.value(0).startsWith(QStringLiteral("Importação concluída: 1 produto(s) novo(s)")));
        // "Caneta" is stored in upper case and the decimal comma of "1,50" is read as 1.5. Lápis
        // is absent because of its cost.
        QCOMPARE(f.db().table("SELECT NOME, CUSTO, ESTGERAL FROM PRODUTOS").rows,
                 QList<QVariantList>({{QStringLiteral("CANETA"), 1.5, 10.0}}));
        // The code "1" from the file is padded to 000001, and the initial balance arrives as one
        // stock card entry of 10.
        QCOMPARE(f.count("SELECT COUNT(*) FROM ESTFIC WHERE CODIGO = '000001' AND ENTRADA = 10"), 1);
        QCOMPARE(f.db().scalar("SELECT USUARIO FROM LOGS").toString(), QStringLiteral("JOAO"));
        QVERIFY(!child<QPushButton>(screen, "BtnImportar")->isEnabled()); // a second import needs a new preview
    }

    // The headings "Ref" and "Titulo" are mapped by hand. The inner block destroys the first
    // screen, so the second can know the choice just from what was kept outside it, through the
    // fixture they share.
    void chosenFieldsAreRememberedForTheNextFile()
    {
        Fixture f;
        const QString path = fixtureFile(f, "outro.csv", "Ref;Titulo\nA1;Um\n");
        {
            TFormImportar screen(f.ctx);
            QVERIFY(screen.load(path));
            child<QComboBox>(screen, "ComboCampo1")->setCurrentText(QStringLiteral("Código"));
            child<QComboBox>(screen, "ComboCampo2")->setCurrentText(QStringLiteral("Nome"));
            QVERIFY(screen.preview());
            // A single message is queued and no Yes, because a file without refused rows is
            // imported without a question.
            f.prompt.expectMessage();
            QVERIFY(screen.import());
        }
        TFormImportar again(f.ctx);
        QVERIFY(again.load(path));
        QCOMPARE(child<QComboBox>(again, "ComboCampo1")->currentText(), QStringLiteral("Código"));
        QCOMPARE(child<QComboBox>(again, "ComboCampo2")->currentText(), QStringLiteral("Nome"));
    }

    // The name says .xlsx but the content is plain text, so the refusal has to come from the
    // content. After the failed load there is no plan that could be imported.
    void unreadableFileSaysSoAndKeepsTheScreen()
    {
        Fixture f;
        const QString path = fixtureFile(f, "falsa.xlsx", "isto não é uma planilha");
        TFormImportar screen(f.ctx);
        f.prompt.expectMessage();
        QVERIFY(!screen.load(path));
        QVERIFY(f.prompt.messages.value(0).contains(QStringLiteral("não é uma planilha .xlsx")));
        QVERIFY(!screen.plan());
    }
};

QTEST_MAIN(TestImportScreen)
#include "tst_importscreen.moc"
