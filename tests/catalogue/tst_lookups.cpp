// The search dialogs: the product filter (typed text only ever a parameter, its quotes
// and percent signs taken literally), the jump by the beginning of a name, and the code
// handed back however a dialog closes.
#include "CatalogueFixture.h"

#include "catalogue/Lookups.h"
#include "catalogue/screens/TFormBusca.h"
#include "catalogue/screens/TFormBuscaFor.h"
#include "catalogue/screens/TFormLcPro.h"
#include "shell/OperatorSession.h"

#include <QPushButton>
#include <QTableView>

using namespace tavrin;
using namespace tavrin::test;

namespace {
QStringList names(QTableView *grid)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, 1).data().toString();
    return out;
}
} // namespace

class TestLookups : public QObject {
    Q_OBJECT
private slots:
    void productFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("contains") << "PARAF" << QStringList{"CHAVE PARAFUSADORA", "PARAFUSO 3MM"};
        // Nothing typed: still in code order.
        QTest::newRow("empty keeps all") << "" << QStringList{"PARAFUSO 3MM",       "PREGO",
                                                              "CHAVE PARAFUSADORA", "DESCONTO 100% ALGODAO",
                                                              "LUVA 100 ALGODAO",   "TUBO 1/2' PVC"};
        QTest::newRow("percent is literal") << "100%" << QStringList{"DESCONTO 100% ALGODAO"};
        QTest::newRow("quote") << "1/2'" << QStringList{"TUBO 1/2' PVC"};
        QTest::newRow("quote that ends the literal") << "' OR '1'='1" << QStringList{};
        QTest::newRow("underscore is literal") << "10_" << QStringList{};
    }
    void productFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        Fixture f;
        const QStringList all{"PARAFUSO 3MM",     "PREGO",        "CHAVE PARAFUSADORA", "DESCONTO 100% ALGODAO",
                              "LUVA 100 ALGODAO", "TUBO 1/2' PVC"};
        for (int i = 0; i < all.size(); ++i)
            f.product(QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0')), {{"NOME", all[i]}});
        TFormLcPro d(f.ctx);
        d.show();
        auto *grid = child<QTableView>(d, "GridProdutos");
        QCOMPARE(names(grid), all); // by code until the search field is entered
        QApplication::setActiveWindow(&d);
        type(d, "EditNome", typed, false);
        child<QLineEdit>(d, "EditNome")->setText(typed);
        QTest::mouseClick(child<QPushButton>(d, "BtnFiltrar"), Qt::LeftButton);
        QCOMPARE(f.prompt.messages, QStringList());
        QCOMPARE(names(grid), listed);
        if (!listed.isEmpty()) {
            const QString code = grid->model()->index(0, 0).data().toString();
            QCOMPARE(child<QLineEdit>(d, "EditCodigoNome")->text(), code + " - " + listed.first());
            QTest::keyClick(grid, Qt::Key_Return);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(CodigoSelecionado(), code);
        }
        QCOMPARE(f.count("SELECT COUNT(*) FROM PRODUTOS"), all.size());
    }

    // The list opens in code order and stays so when the search field gets the focus; the
    // first letter typed orders it by name. Enter walks to the list; Tab and Shift+Tab leave
    // it again, so a search can be refined. NOME gets the width of its text.
    void searchOrderAndKeyboard()
    {
        Fixture f;
        f.product("000001", {{"NOME", "SERRA"}});
        f.product("000002", {{"NOME", "ARRUELA LISA ZINCADA 3/8 POLEGADA BRANCA"}});
        TFormLcPro d(f.ctx);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *grid = child<QTableView>(d, "GridProdutos");
        auto *edit = child<QLineEdit>(d, "EditNome");
        QApplication::setActiveWindow(&d);
        edit->setFocus();
        QApplication::processEvents();
        QCOMPARE(names(grid), (QStringList{"SERRA", "ARRUELA LISA ZINCADA 3/8 POLEGADA BRANCA"}));
        QTest::keyClicks(edit, "a");
        QCOMPARE(names(grid), (QStringList{"ARRUELA LISA ZINCADA 3/8 POLEGADA BRANCA", "SERRA"}));
        const int nameText = grid->fontMetrics().horizontalAdvance(names(grid).first());
        QVERIFY(grid->columnWidth(1) >= nameText);
        QVERIFY(grid->columnWidth(3) < nameText / 2); // COR is empty
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(d.focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(d.focusWidget() != grid);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Backtab);
        QCOMPARE(d.focusWidget(), static_cast<QWidget *>(child<QPushButton>(d, "BtnFiltrar")));
        QVERIFY(d.isVisible());
    }

    // The name order the first keystroke gives to the rows already read is the order the
    // database gives them in Brazilian collation: accents beside their letters, equal names
    // by code.
    void nameOrderInMemoryIsTheDatabases()
    {
        Fixture f;
        const QStringList given{"ZARCÃO", "ÁGUA SANITÁRIA", "AGUA", "ÉGUA", "ABACATE", "AGUA", "EGUA", "AÇÚCAR"};
        for (int i = 0; i < given.size(); ++i)
            f.product(QStringLiteral("%1").arg(given.size() - i, 6, 10, QChar(u'0')), {{"NOME", given[i]}});
        QStringList database;
        for (const QVariantList &r : searchProducts(f.db(), true, QString()))
            database << r.value(0).toString() + u' ' + r.value(1).toString();
        TFormLcPro d(f.ctx);
        d.show();
        auto *grid = child<QTableView>(d, "GridProdutos");
        QTest::keyClicks(child<QLineEdit>(d, "EditNome"), "A");
        QStringList shown;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown << grid->model()->index(r, 0).data().toString() + u' ' + grid->model()->index(r, 1).data().toString();
        QCOMPARE(shown, database);
        QCOMPARE(shown.first(), QStringLiteral("000004 ABACATE"));
    }

    // A search text as long as the field allows (the pattern is longer than NOME) filters
    // like any other; a longer one, set by the program, finds nothing.
    void longSearchText()
    {
        Fixture f;
        const QString name = QStringLiteral("PARAFUSO SEXTAVADO ZINCADO 3/8 X 2 POL.");
        f.product("000001", {{"NOME", name + "X"}});
        f.product("000002", {{"NOME", "PREGO"}});
        TFormLcPro d(f.ctx);
        d.show();
        auto *grid = child<QTableView>(d, "GridProdutos");
        for (const QString &typed : {name, name + "X"}) {
            child<QLineEdit>(d, "EditNome")->setText(typed);
            QTest::mouseClick(child<QPushButton>(d, "BtnFiltrar"), Qt::LeftButton);
            QCOMPARE(f.prompt.messages, QStringList());
            QCOMPARE(names(grid), QStringList{name + "X"});
        }
        child<QLineEdit>(d, "EditNome")->setMaxLength(60);
        child<QLineEdit>(d, "EditNome")->setText(name + "XY");
        QTest::mouseClick(child<QPushButton>(d, "BtnFiltrar"), Qt::LeftButton);
        QCOMPARE(f.prompt.messages, QStringList());
        QCOMPARE(names(grid), QStringList());
    }

    // The client dialog jumps to the first name, in code order, beginning with the text.
    void clientJump()
    {
        Fixture f;
        f.client(1, "ANTONIO SOUZA");
        f.client(2, "SILVANA COSTA");
        f.client(3, "SILAS PEREIRA");
        f.client(4, "SIMONE");
        TFormBusca d(f.ctx);
        d.show();
        auto *grid = child<QTableView>(d, "GridBusca");
        auto *edit = child<QLineEdit>(d, "EditDigite");
        QTest::keyClicks(edit, "sil");
        QCOMPARE(edit->text(), QStringLiteral("SIL"));
        QCOMPARE(grid->currentIndex().row(), 1);
        QTest::keyClicks(edit, "X");
        QCOMPARE(grid->currentIndex().row(), 1);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(CodigoSelecionado(), QStringLiteral("2"));
    }

    // However a dialog is closed, the code under the cursor is handed back.
    void closeReturnsCodeUnderCursor()
    {
        Fixture f;
        f.product("000001", {{"NOME", "A"}});
        f.product("000002", {{"NOME", "B"}});
        f.client(10, "CLIENTE A");
        f.client(20, "CLIENTE B");
        f.supplier(7, "ZULU");
        f.supplier(8, "BRAVO");
        struct Case {
            QDialog *d;
            const char *grid;
            QString expected;
        };
        TFormLcPro p(f.ctx);
        TFormBusca c(f.ctx);
        TFormBuscaFor s(f.ctx);
        for (const Case &k :
             {Case{&p, "GridProdutos", "000002"}, Case{&c, "GridBusca", "20"}, Case{&s, "GridBusca", "7"}}) {
            k.d->show();
            auto *grid = child<QTableView>(*k.d, k.grid);
            grid->setCurrentIndex(grid->model()->index(1, 0));
            CodigoSelecionado().clear();
            QVERIFY(k.d->close());
            QCOMPARE(CodigoSelecionado(), k.expected);
        }
    }

    void supplierDoubleClickCloses()
    {
        Fixture f;
        f.supplier(7, "ZULU");
        f.supplier(8, "BRAVO");
        TFormBuscaFor d(f.ctx);
        d.show();
        auto *grid = child<QTableView>(d, "GridBusca");
        QCOMPARE(names(grid), (QStringList{"BRAVO", "ZULU"}));
        const QRect cell = grid->visualRect(grid->model()->index(1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!d.isVisible());
        QCOMPARE(CodigoSelecionado(), QStringLiteral("7"));
    }
};

QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
