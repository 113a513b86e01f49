// Importing NF-e files into the invoice screens from the keyboard: Alt+X opens the file, the
// questions are answered in order, Alt+P posts what the screen shows.
#include "FixtureRows.h"
#include "NfeFixture.h"
#include "ScreenTesting.h"

#include "invoices/screens/TFormNFEntrada.h"
#include "invoices/screens/TFormNFSaida.h"
#include "shell/OperatorSession.h"
#include "ui/Fields.h"

#include "data/Row.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

struct Fixture : ScreenFixture<> {
    QTemporaryDir dir;

    Fixture()
    {
        OperatorSession::current().operatorName = QStringLiteral("MARIA");
        setCompany(db(), QStringLiteral("LOJA DO EXEMPLO"), QString(), QString(), QString(),
                   QStringLiteral("44.555.666/0001-72"));
        insertProduct(
            db(), QStringLiteral("7891234567895"),
            {{QStringLiteral("NOME"), QStringLiteral("POTE 500")}, {QStringLiteral("UNIDADE"), QStringLiteral("UN")}});
        insertProduct(
            db(), QStringLiteral("000010"),
            {{QStringLiteral("NOME"), QStringLiteral("TAMPA 38")}, {QStringLiteral("UNIDADE"), QStringLiteral("UN")}});
        insertProduct(
            db(), QStringLiteral("000020"),
            {{QStringLiteral("NOME"), QStringLiteral("BALDE 10L")}, {QStringLiteral("UNIDADE"), QStringLiteral("UN")}});
    }
    QString file(const NfeFixture &f, const char *name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (!f.writeTo(path))
            qFatal("cannot write %s", name);
        return path;
    }
    // The product search hands back `code`.
    void searchAnswers(const QString &code)
    {
        opener.answer = [code](QDialog &d) {
            if (d.objectName() == QLatin1String("FormLcPro"))
                CodigoSelecionado() = code;
            return int(QDialog::Accepted);
        };
    }
    int count(const char *table, const QString &where = QString())
    {
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table) +
                    (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }
};

void showActive(QWidget &screen)
{
    screen.show();
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
}

// Alt + the button's underlined letter; the button clicks itself once its press is shown.
void alt(QWidget &screen, Qt::Key key)
{
    QPushButton *pressed = nullptr;
    for (QPushButton *b : screen.findChildren<QPushButton *>())
        if (b->shortcut() == QKeySequence(Qt::AltModifier | key))
            pressed = b;
    QVERIFY(pressed && pressed->isEnabled());
    QTest::keyClick(&screen, key, Qt::AltModifier);
    QVERIFY(pressed->isDown());
    QTRY_VERIFY(!pressed->isDown());
}

QString text(QWidget &screen, const char *name)
{
    if (auto *l = screen.findChild<QLabel *>(QString::fromLatin1(name)))
        return l->text();
    return child<QLineEdit>(screen, name)->text();
}

} // namespace

class TestNfeScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installEnterClicksButtons(qApp); }

    // The first invoice of a new supplier: registered, its items matched by GTIN, by the
    // search (in boxes of 12) and as a new product. The next invoice matches by itself; a
    // link changed from the list is what the next one after uses.
    void incomingImportMatchesOnceThenByItself()
    {
        Fixture f;
        TFormNFEntrada screen(f.ctx);
        showActive(screen);

        f.prompt.answerOpenFile(f.file(threeItemNfe(), "4521.xml"));
        f.prompt.answerYes(); // Fornecedor não cadastrado ... Cadastra?
        f.prompt.answerNo();  // item 2: no new product, the search
        f.searchAnswers(QStringLiteral("000010"));
        f.prompt.answerInput(QStringLiteral("0")); // a factor of 0 is asked again
        f.prompt.expectMessage();
        f.prompt.answerInput(QStringLiteral("12")); // CX of 12 UN
        f.prompt.answerYes();                       // item 3: a new product from the item
        alt(screen, Qt::Key_X);
        QCOMPARE(f.prompt.unexpected, QStringList());
        QVERIFY(f.prompt.done());
        QCOMPARE(
            f.prompt.questions[0],
            QStringLiteral("Fornecedor não cadastrado: DISTRIBUIDORA AURORA LTDA (11.222.333/0001-81). Cadastra?"));
        QCOMPARE(f.prompt.messages, QStringList{QStringLiteral("Fator inválido: digite um número maior que zero.")});

        QCOMPARE(text(screen, "EditNumero"), QStringLiteral("4521"));
        QCOMPARE(text(screen, "MaskData"), QStringLiteral("05/03/26"));
        QCOMPARE(text(screen, "EditFornecedor"), QStringLiteral("1"));
        QCOMPARE(text(screen, "LabelFornecedor"), QStringLiteral("DISTRIBUIDORA AURORA LTDA"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT CNPJ FROM FORNECEDOR WHERE CODIGO = 1")).toString(),
                 QStringLiteral("11.222.333/0001-81"));
        const auto &items = screen.items();
        QCOMPARE(items.size(), size_t(3));
        QCOMPARE(items[0].codigo, QStringLiteral("7891234567895"));
        QCOMPARE(items[1].codigo, QStringLiteral("000010"));
        QCOMPARE(items[1].quantidade, 48.0);
        QCOMPARE(items[2].codigo, QStringLiteral("000021")); // the registry's next code
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT NOME FROM PRODUTOS WHERE CODIGO = '000021'")).toString(),
                 QStringLiteral("BALDE 10 LITROS COM ALCA REFORCADA"));
        // 138 + 45 + 34,50: the landed cost of the three items.
        QCOMPARE(text(screen, "LabelTotal"), QStringLiteral("      217,50"));
        QCOMPARE(text(screen, "LabelTotalDocumento"),
                 QStringLiteral("NF-e: Produtos 200,00  IPI 12,00  Valor da NF 217,50"));
        auto *grid = child<QTableView>(screen, "GridItens");
        QCOMPARE(grid->model()->index(1, 3).data().toString(), QStringLiteral("0,94")); // 45 / 48

        alt(screen, Qt::Key_P);
        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(f.count("ESTFIC", QStringLiteral("PEDIDO = 1 AND NFISCAL = 4521 AND DATA = '2026-03-05'")), 3);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT ENTRADA FROM ESTFIC WHERE CODIGO = '000010'")).toDouble(), 48.0);
        QCOMPARE(f.count("NFEIMPORTADA", QStringLiteral("OPERADOR = 'MARIA' AND PARCEIRO = 1")), 1);
        QCOMPARE(
            f.count("NFEVINCULO", QStringLiteral("FORNE = 1 AND CPROD = 'AUR-200' AND PROD = '000010' AND FATOR = 12")),
            1);
        QCOMPARE(f.count("NFEVINCULO", QStringLiteral("CPROD = 'AUR-300' AND PROD = '000021'")), 1);
        QVERIFY(screen.items().empty());
        QCOMPARE(text(screen, "LabelTotalDocumento"), QString());

        // The same file again: refused, nothing changes.
        f.prompt.answerOpenFile(f.file(threeItemNfe(), "4521.xml"));
        f.prompt.expectMessage();
        alt(screen, Qt::Key_X);
        QCOMPARE(f.prompt.messages.value(f.prompt.messages.size() - 1),
                 QStringLiteral("NF-e já importada em ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(" por MARIA"));
        QVERIFY(screen.items().empty());

        // The supplier's next invoice: no question at all.
        NfeFixture next = threeItemNfe();
        next.numero = 4600;
        f.prompt.answerOpenFile(f.file(next, "4600.xml"));
        alt(screen, Qt::Key_X);
        QVERIFY(f.prompt.done());
        QCOMPARE(screen.items().size(), size_t(3));
        QCOMPARE(screen.items()[1].quantidade, 48.0);
        QCOMPARE(screen.items()[2].codigo, QStringLiteral("000021"));

        // Item 2 is really the bucket's lid sold by the box of 6: changed from the list.
        grid->setFocus();
        grid->selectRow(1);
        f.prompt.answerNo();
        f.searchAnswers(QStringLiteral("000020"));
        f.prompt.answerInput(QStringLiteral("6"));
        alt(screen, Qt::Key_V);
        QVERIFY(f.prompt.done());
        QCOMPARE(screen.items()[1].codigo, QStringLiteral("000020"));
        QCOMPARE(screen.items()[1].quantidade, 24.0);
        alt(screen, Qt::Key_P);
        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(f.count("NFEVINCULO", QStringLiteral("CPROD = 'AUR-200' AND PROD = '000020' AND FATOR = 6")), 1);
        QCOMPARE(f.count("NFEVINCULO"), 2);
        QCOMPARE(f.count("NFEIMPORTADA"), 2);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000020'")).toDouble(),
                 24.0);
    }

    // What stops an import before the screen changes: a refused file, a document for another
    // company answered No, an unknown supplier not registered, an item left without product.
    void incomingImportStopsWithoutChanging()
    {
        Fixture f;
        TFormNFEntrada screen(f.ctx);
        showActive(screen);
        NfeFixture cancelled = threeItemNfe();
        cancelled.cStat = 101;
        f.prompt.answerOpenFile(f.file(cancelled, "cancelada.xml"));
        f.prompt.expectMessage();
        alt(screen, Qt::Key_X);
        QVERIFY(f.prompt.messages.value(f.prompt.messages.size() - 1).contains(QStringLiteral("situação 101")));

        NfeFixture other = threeItemNfe();
        other.destCnpj = QStringLiteral("77666555000144");
        f.prompt.answerOpenFile(f.file(other, "outra.xml"));
        f.prompt.answerNo();
        alt(screen, Qt::Key_X);
        QCOMPARE(
            f.prompt.questions.value(f.prompt.questions.size() - 1),
            QStringLiteral("Esta NF-e não é destinada a esta empresa (77.666.555/0001-44). Importar assim mesmo?"));

        f.prompt.answerOpenFile(f.file(threeItemNfe(), "4521.xml"));
        f.prompt.answerNo(); // not registered
        alt(screen, Qt::Key_X);

        insertSupplier(f.db(), 5, QStringLiteral("AURORA"),
                       {{QStringLiteral("CNPJ"), QStringLiteral("11222333000181")}});
        f.prompt.answerOpenFile(f.file(threeItemNfe(), "4521.xml"));
        f.prompt.answerNo(); // item 2: the search, which is closed without a choice
        f.searchAnswers(QString());
        f.prompt.expectMessage();
        alt(screen, Qt::Key_X);
        QVERIFY(f.prompt.messages.value(f.prompt.messages.size() - 1)
                    .startsWith(QStringLiteral("Importação cancelada: o item 2")));

        QVERIFY(f.prompt.done());
        QCOMPARE(f.prompt.unexpected, QStringList());
        QVERIFY(screen.items().empty());
        QCOMPARE(text(screen, "EditNumero"), QString());
        QCOMPARE(f.count("FORNECEDOR"), 1);
        QCOMPARE(f.count("NFEIMPORTADA") + f.count("ESTFIC"), 0);
    }

    // An invoice the company issued with another program: the client registered on request,
    // items by their code, their GTIN and the search; posted once as exits to that client.
    void outgoingImport()
    {
        Fixture f;
        TFormNFSaida screen(f.ctx);
        showActive(screen);
        f.prompt.answerOpenFile(f.file(threeItemNfe(), "de-fornecedor.xml"));
        f.prompt.expectMessage(); // issued by someone else: not an exit of this company
        alt(screen, Qt::Key_X);
        QVERIFY(f.prompt.messages.value(0).contains(QStringLiteral("não foi emitida por esta empresa")));

        NfeFixture own = threeItemNfe();
        own.emitCnpj = QStringLiteral("44555666000172");
        own.destCnpj = QStringLiteral("12345678909");
        own.destNome = QStringLiteral("JOSE DA SILVA");
        own.numero = 77;
        own.items[1].cProd = QStringLiteral("10");
        f.prompt.answerOpenFile(f.file(own, "77.xml"));
        f.prompt.answerYes();     // Cliente não cadastrado ... Cadastra?
        f.prompt.expectMessage(); // item 3 has no product: the search
        f.searchAnswers(QStringLiteral("000020"));
        alt(screen, Qt::Key_X);
        QVERIFY(f.prompt.done());
        QCOMPARE(f.prompt.questions.value(0),
                 QStringLiteral("Cliente não cadastrado: JOSE DA SILVA (123.456.789-09). Cadastra?"));
        QCOMPARE(text(screen, "EditDocumento"), QStringLiteral("77"));
        QCOMPARE(text(screen, "EditCliente"), QStringLiteral("1"));
        QCOMPARE(text(screen, "LabelCliente"), QStringLiteral("JOSE DA SILVA"));
        QCOMPARE(screen.items().size(), size_t(3));
        QCOMPARE(screen.items()[0].codigo, QStringLiteral("7891234567895"));
        QCOMPARE(screen.items()[1].codigo, QStringLiteral("000010"));
        QCOMPARE(screen.items()[1].quantidade, 4.0);
        QCOMPARE(screen.items()[2].codigo, QStringLiteral("000020"));
        alt(screen, Qt::Key_P);
        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(f.count("ESTFIC", QStringLiteral("SAIDA IS NOT NULL AND CLIENTE = 1 AND NFISCAL = 77")), 3);
        QCOMPARE(f.count("NFEIMPORTADA", QStringLiteral("TIPO = 'S' AND PARCEIRO = 1")), 1);
        QCOMPARE(f.count("NFEVINCULO"), 0);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000010'")).toDouble(),
                 -4.0);
    }
};

QTEST_MAIN(TestNfeScreens)
#include "tst_nfescreens.moc"
