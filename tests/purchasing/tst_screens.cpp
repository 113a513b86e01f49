// The purchase order screens driven from the keyboard, checked in the database.
#include "catalogue/CatalogueFixture.h"
#include "support/ShownScreen.h"

#include "purchasing/Orders.h"
#include "purchasing/screens/TFormVerPedComp.h"
#include "shell/OperatorSession.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>

using namespace tavrin;
using namespace tavrin::test;

namespace {

template <typename Screen> std::unique_ptr<Screen> open(Fixture &f)
{
    return showScreen<Screen>(f.ctx);
}

QString cell(QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

} // namespace

class TestPurchasingScreens : public QObject {
    Q_OBJECT
private slots:
    // The pending list shows every order with its supplier's name (empty when the supplier is
    // gone) and hands back the highlighted order however it closes.
    void pendingOrdersList()
    {
        Fixture f;
        f.supplier(1, QStringLiteral("ACME"));
        f.db().exec(QStringLiteral("UPDATE EMPRESA SET SCL5 = 41"));
        const Order a = newOrder(f.db()), b = newOrder(f.db());
        storeOrderHeader(f.db(), a.id, OrderHeader{QDate(2024, 5, 2), {}, {}, 1, QStringLiteral("PRIMEIRO")});
        storeOrderHeader(f.db(), b.id, OrderHeader{{}, {}, {}, 9, QStringLiteral("SEGUNDO")});

        const auto closeBy = [&](const std::function<void(TFormVerPedComp &, QTableView *)> &how) {
            CodigoSelecionado() = QStringLiteral("x");
            auto s = open<TFormVerPedComp>(f);
            auto *grid = child<QTableView>(*s, "GridPedidos");
            QTest::keyClick(grid, Qt::Key_Down);
            how(*s, grid);
            [&] { QVERIFY(!s->isVisible()); }();
            return CodigoSelecionado();
        };
        QCOMPARE(closeBy([](TFormVerPedComp &, QTableView *g) { QTest::keyClick(g, Qt::Key_A); }),
                 QStringLiteral("43"));
        QCOMPARE(closeBy([](TFormVerPedComp &, QTableView *g) { QTest::keyClick(g, Qt::Key_Return); }),
                 QStringLiteral("43"));
        QCOMPARE(closeBy([](TFormVerPedComp &s, QTableView *) {
                     QTest::mouseClick(child<QPushButton>(s, "BtnRetornar"), Qt::LeftButton);
                 }),
                 QStringLiteral("43"));
        QCOMPARE(closeBy([](TFormVerPedComp &s, QTableView *) { s.close(); }), QStringLiteral("43"));
        QCOMPARE(closeBy([](TFormVerPedComp &, QTableView *g) {
                     QTest::keyClick(g, Qt::Key_Up);
                     const QRect r = g->visualRect(g->model()->index(0, 1));
                     QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
                     QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
                 }),
                 QStringLiteral("42"));

        auto s = open<TFormVerPedComp>(f);
        auto *grid = child<QTableView>(*s, "GridPedidos");
        QCOMPARE(s->windowTitle(), QStringLiteral(".: Ver pedidos pentendes (Compras) :."));
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(cell(grid, 0, 0), QStringLiteral("42"));
        QCOMPARE(cell(grid, 0, 1), QStringLiteral("02/05/24"));
        QCOMPARE(cell(grid, 0, 2), QStringLiteral("ACME"));
        QCOMPARE(cell(grid, 0, 3), QStringLiteral("PRIMEIRO"));
        QCOMPARE(cell(grid, 1, 2), QString()); // supplier 9 does not exist
        s->highlight(43);
        QCOMPARE(s->chosenOrder(), 43);

        // No order at all: nothing is handed back.
        f.db().exec(QStringLiteral("DELETE FROM COMPRAS"));
        CodigoSelecionado() = QStringLiteral("x");
        auto empty = open<TFormVerPedComp>(f);
        QTest::keyClick(child<QTableView>(*empty, "GridPedidos"), Qt::Key_Return);
        QCOMPARE(CodigoSelecionado(), QString());
    }
};

QTEST_MAIN(TestPurchasingScreens)
#include "tst_screens.moc"
