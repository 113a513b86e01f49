// Purchase order rules without a window: numbering from the company counter, totals, the
// item boxes, deletes, the pending list, the printed form, and numbering by two stations
// at once through a real server.
#include "reports/ReportFixture.h"
#include "support/FirebirdServer.h"
#include "support/Stations.h"

#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "purchasing/OrderForm.h"
#include "purchasing/Orders.h"

#include <QSet>
#include <QtTest>

#include <mutex>

using namespace tavrin;
using tavrin::test::TestDatabase;

namespace {

// The query has no condition, so it relies on EMPRESA holding a single row. A null counter reads
// as 0 here.
int scl5(Database &db)
{
    return db.scalar(QStringLiteral("SELECT SCL5 FROM EMPRESA")).toInt();
}

// SCL5 holds the last number given and not the next one: set it to 41 and the next order is 42.
void setScl5(Database &db, int value)
{
    db.exec(QStringLiteral("UPDATE EMPRESA SET SCL5 = ?"), {value});
}

// The parameters are not in the order of the struct. IPI comes before ICM here, while ItemValues
// takes ICM first, so item(code, 10, 2, 10) means quantity 10, cost 2, IPI 10 and the default ICM
// 17. Swapping the last two in either place would still compile.
ItemValues item(const QString &codigo, double quant, double custo, int ipi, int icm = 17)
{
    return ItemValues{codigo, quant, custo, icm, ipi};
}

} // namespace

class TestOrders : public QObject {
    Q_OBJECT
private slots:
    // Each slot that touches the database creates its own and sets or fills the counter itself, so
    // the expected numbers do not depend on the order in which the slots run.
    void numbersFollowTheCounter();
    void newOrderStoresTheHeaderBeingTyped();
    void totals();
    void rates_data();
    void rates();
    void itemBoxes();
    void itemsAndDeletes();
    void supplierBox();
    void pendingList();
    void orderForm();
    void simultaneousOrdersGetDistinctNumbers();
};

void TestOrders::numbersFollowTheCounter()
{
    TestDatabase t;
    Database &db = t.db();
    setScl5(db, 41);
    const Order o = newOrder(db);
    QCOMPARE(o.codigo, 42);
    QCOMPARE(scl5(db), 42);
    // An order has two keys: codigo, the number people see and findOrder looks up, and id, the key
    // of the row. Mixing them up compiles, as both are integers.
    const auto stored = findOrder(db, 42);
    QVERIFY(stored);
    QCOMPARE(stored->id, o.id);
    // A new order has an empty header: no valid date, no supplier and no note.
    QVERIFY(!stored->header.data.isValid() && !stored->header.forne && stored->header.obs.isEmpty());

    // A deleted number is never given again.
    deleteOrder(db, o.id, 42);
    QCOMPARE(scl5(db), 42);
    QCOMPARE(newOrder(db).codigo, 43);

    // A counter behind the orders of an older database skips the numbers already taken.
    test::insertRow(db, QStringLiteral("COMPRAS"), QStringLiteral("Compras"), {{QStringLiteral("CODIGO"), 44}});
    test::insertRow(db, QStringLiteral("COMPRAS"), QStringLiteral("Compras"), {{QStringLiteral("CODIGO"), 45}});
    // The counter stands at 43 and would give 44, but 44 and 45 are taken, so the order gets 46.
    // The counter must move to 46 as well and not just one step, or the next order would have to
    // search again.
    QCOMPARE(newOrder(db).codigo, 46);
    QCOMPARE(scl5(db), 46);

    // An empty counter starts at 1.
    db.exec(QStringLiteral("UPDATE EMPRESA SET SCL5 = NULL"));
    // The orders left at this point are 43 to 46, so number 1 is free and nothing has to be
    // skipped.
    QCOMPARE(newOrder(db).codigo, 1);
}

void TestOrders::newOrderStoresTheHeaderBeingTyped()
{
    TestDatabase t;
    Database &db = t.db();
    test::insertSupplier(db, 7, QStringLiteral("ACME"));
    const Order first = newOrder(db);
    // The typed header belongs to the first order, the one still open on the screen, and not to
    // the order about to be created. PendingHeader therefore pairs it with first.id.
    OrderHeader typed{QDate(2024, 3, 1), QDate(2024, 3, 15), QStringLiteral("30 DIAS"), 7, QStringLiteral("URGENTE")};
    const Order second = newOrder(db, PendingHeader{first.id, typed});
    QCOMPARE(second.codigo, first.codigo + 1);
    // The first order is read back from the database, because the Order held in this test still
    // has the empty header from its creation.
    const auto stored = findOrder(db, first.codigo);
    QCOMPARE(stored->header.data, QDate(2024, 3, 1));
    QCOMPARE(stored->header.entrega, QDate(2024, 3, 15));
    QCOMPARE(stored->header.prazo, QStringLiteral("30 DIAS"));
    QCOMPARE(stored->header.forne, std::optional<int>(7));
    QCOMPARE(stored->header.obs, QStringLiteral("URGENTE"));

    // A header the database refuses stores nothing, and no number is taken.
    db.exec(QStringLiteral("CREATE EXCEPTION RECUSA 'pedido recusado'"));
    // The trigger acts on updates alone, so it lets the insertion of a new order pass. The refusal
    // can only come from storing the pending header.
    db.exec(QStringLiteral("CREATE TRIGGER COMPRAS_RECUSA FOR COMPRAS BEFORE UPDATE AS "
                           "BEGIN IF (NEW.OBS = 'X') THEN EXCEPTION RECUSA; END"));
    typed.obs = QStringLiteral("X");
    // Header, counter and new order stand or fall together. After the refusal the counter still
    // shows the second order's number and the table has two rows, so no gap and no half-made order
    // remain.
    QVERIFY_THROWS_EXCEPTION(DbError, newOrder(db, PendingHeader{second.id, typed}));
    QCOMPARE(scl5(db), second.codigo);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")).toInt(), 2);
}

void TestOrders::totals()
{
    // The sums by hand: 10 × 2 and 5 × 4 give 40. IPI is a percentage of each line, 10 % of 20 and
    // 0 % of 20, which gives 2. The total is 42.
    std::vector<OrderItem> items(2);
    items[0].quant = 10;
    items[0].custo = 2;
    items[0].ipi = 10;
    items[0].icm = 18; // enters no total
    items[1].quant = 5;
    items[1].custo = 4;
    items[1].ipi = 0;
    items[1].icm = 12;
    const OrderTotals t = orderTotals(items);
    // The text is padded on the left to 12 characters, so the blanks are part of the expected
    // value.
    QCOMPARE(totalText(t.pedido), QStringLiteral("       40,00"));
    QCOMPARE(totalText(t.ipi), QStringLiteral("        2,00"));
    QCOMPARE(totalText(t.total()), QStringLiteral("       42,00"));
    // An order without items has a total of zero and is not an error.
    QCOMPARE(totalText(orderTotals({}).total()), QStringLiteral("        0,00"));
    // Cents as a person reads them: 3 × 0,335 is 1,005.
    OrderItem third;
    // A double holds neither 0,335 nor 1,005 exactly, so the product may lie a hair below the half
    // cent. The result must still round up to 1,01, as it would on paper.
    third.quant = 3;
    third.custo = 0.335;
    QCOMPARE(totalText(orderTotals({third}).pedido), QStringLiteral("        1,01"));
}

void TestOrders::rates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    // An exact half goes to the even neighbour: 17,5 gives 18 but 16,5 gives 16, and 0,5 gives 0
    // while 1,5 gives 2. The last two rows lie just beside a half and go to the nearest number, 12
    // and 13. Rounding halves up would break the rows for 16,5 and 0,5.
    QTest::newRow("17,5") << "17,5" << 18;
    QTest::newRow("16,5") << "16,5" << 16;
    QTest::newRow("12") << "12" << 12;
    QTest::newRow("0,5") << "0,5" << 0;
    QTest::newRow("1,5") << "1,5" << 2;
    QTest::newRow("12,49") << "12,49" << 12;
    QTest::newRow("12,51") << "12,51" << 13;
}

void TestOrders::rates()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    // The same text goes into both rate boxes, so one row checks that ICM and IPI are rounded
    // alike. The other boxes hold valid values and cannot cause a refusal.
    const auto v = itemFromBoxes(QStringLiteral("000001"), QStringLiteral("1"), QStringLiteral("1"), typed, typed);
    QVERIFY(v);
    QCOMPARE(v->icm, stored);
    QCOMPARE(v->ipi, stored);
}

void TestOrders::itemBoxes()
{
    // The code is text: the blanks around it go, but its leading zeros stay. Quantity and cost are
    // read with a decimal comma and keep their decimals, unlike the two rates.
    const auto ok = itemFromBoxes(QStringLiteral(" 000007 "), QStringLiteral("2,5"), QStringLiteral("10,25"),
                                  QStringLiteral("18"), QStringLiteral("0"));
    QVERIFY(ok);
    QCOMPARE(ok->codigo, QStringLiteral("000007"));
    QCOMPARE(ok->quant, 2.5);
    QCOMPARE(ok->custo, 10.25);
    // Any box that does not read as a number, an empty one included, refuses the item.
    const QString boxes[4] = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
    // Four boxes with two bad texts make eight tries. Only one box is bad at a time, and the copy
    // is made anew each time, so no earlier bad value can be the real cause of the refusal.
    for (int bad = 0; bad < 4; ++bad)
        for (const QString &text : {QString(), QStringLiteral("abc")}) {
            QString b[4] = {boxes[0], boxes[1], boxes[2], boxes[3]};
            b[bad] = text;
            QVERIFY(!itemFromBoxes(QStringLiteral("000001"), b[0], b[1], b[2], b[3]));
        }
    // A code of blanks alone counts as no code, even when all four numbers are valid.
    QVERIFY(!itemFromBoxes(QStringLiteral(" "), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                           QStringLiteral("1")));
    // The function returns text and not a number: what cannot be read becomes "0", while "3,5"
    // comes back exactly as typed.
    QCOMPARE(numberBoxOr0(QStringLiteral("abc")), QStringLiteral("0"));
    QCOMPARE(numberBoxOr0(QString()), QStringLiteral("0"));
    QCOMPARE(numberBoxOr0(QStringLiteral("3,5")), QStringLiteral("3,5"));
    // The message is compared with its bars and blanks, so a change to its spacing also fails
    // here.
    QCOMPARE(QString::fromUtf8(kItemError), QStringLiteral("|        Erro no preenchimento....         |"));
}

void TestOrders::itemsAndDeletes()
{
    TestDatabase t;
    Database &db = t.db();
    test::insertProduct(
        db, QStringLiteral("000007"),
        {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO")}, {QStringLiteral("UNIDADE"), QStringLiteral("CX")}});
    // The two creations run from left to right, so a gets the lower number. The second order is
    // there to show what must stay untouched.
    const Order a = newOrder(db), b = newOrder(db);
    // Items are attached by the order number and not by the order's row id. The returned value is
    // the id of the item row, which the later change and deletion need.
    const int first = insertItem(db, a.codigo, item(QStringLiteral("000007"), 10, 2, 10));
    insertItem(db, a.codigo, item(QStringLiteral("999999"), 5, 4, 0));
    insertItem(db, b.codigo, item(QStringLiteral("000007"), 1, 1, 0));

    // The items come back in the order in which they were inserted. The one whose product does not
    // exist is still listed, with an empty name, so its amount is not lost from the total.
    std::vector<OrderItem> items = orderItems(db, a.codigo);
    QCOMPARE(items.size(), size_t(2));
    QCOMPARE(items[0].id, first);
    QCOMPARE(items[0].nome, QStringLiteral("PARAFUSO"));
    QCOMPARE(items[0].unidade, QStringLiteral("CX"));
    QCOMPARE(items[0].icm, 17);
    QVERIFY(items[1].nome.isEmpty()); // no such product
    // The first item is 20 with 10 % IPI and the second is 20 without: 40 + 2 = 42.
    QCOMPARE(totalText(orderTotals(items).total()), QStringLiteral("       42,00"));

    // A change rewrites every column, the order number too.
    updateItem(db, first, a.codigo, item(QStringLiteral("000007"), 3, 1.5, 5, 12));
    const Record r = db.select(QStringLiteral("SELECT * FROM COMPPED WHERE ID = ?"), {first}).front();
    QCOMPARE(r.value(QStringLiteral("CODPED")).toInt(), a.codigo);
    QCOMPARE(r.value(QStringLiteral("QUANT")).toDouble(), 3.0);
    QCOMPARE(r.value(QStringLiteral("CUSTO")).toDouble(), 1.5);
    QCOMPARE(r.value(QStringLiteral("IPI")).toInt(), 5);
    QCOMPARE(r.value(QStringLiteral("ICM")).toInt(), 12);

    // Only the item with the unknown product is left in the order now.
    deleteItem(db, first);
    QCOMPARE(orderItems(db, a.codigo).size(), size_t(1));

    // Deleting an order takes its items and nothing of another order.
    deleteOrder(db, a.id, a.codigo);
    QVERIFY(!findOrder(db, a.codigo));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM COMPPED WHERE CODPED = ?"), {a.codigo}).toInt(), 0);
    QCOMPARE(orderItems(db, b.codigo).size(), size_t(1));
    QVERIFY(findOrder(db, b.codigo));
}

void TestOrders::supplierBox()
{
    TestDatabase t;
    test::insertSupplier(t.db(), 3, QStringLiteral("ACME"));
    QVERIFY(supplierBoxAccepted(t.db(), QStringLiteral("3")));
    QVERIFY(supplierBoxAccepted(t.db(), QStringLiteral("  "))); // no supplier named yet
    // A well-formed code that no supplier has is refused, and so is a supplier's name: the box
    // takes codes only.
    QVERIFY(!supplierBoxAccepted(t.db(), QStringLiteral("4")));
    QVERIFY(!supplierBoxAccepted(t.db(), QStringLiteral("ACME")));
    QCOMPARE(supplierName(t.db(), 3), std::optional<QString>(QStringLiteral("ACME")));
}

void TestOrders::pendingList()
{
    TestDatabase t;
    Database &db = t.db();
    test::insertSupplier(db, 1, QStringLiteral("ACME"));
    test::insertSupplier(db, 2, QStringLiteral("SUMIDO"));
    // From a counter of 10 the two orders get 11 and 12, the numbers expected in the list.
    setScl5(db, 10);
    const Order a = newOrder(db), b = newOrder(db);
    storeOrderHeader(db, a.id, OrderHeader{QDate(2024, 5, 2), {}, {}, 2, QStringLiteral("PRIMEIRO")});
    storeOrderHeader(db, b.id, OrderHeader{{}, {}, {}, 1, QStringLiteral("SEGUNDO")});
    // The supplier is deleted after the header was stored, so order 11 names a code that no longer
    // exists.
    db.exec(QStringLiteral("DELETE FROM FORNECEDOR WHERE CODIGO = 2"));
    const auto list = pendingOrders(db);
    // Order 11 must stay in the list with an empty supplier name. A query that demanded a matching
    // supplier would drop it and leave one row.
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(list[0].codigo, 11);
    QCOMPARE(list[0].data, QDate(2024, 5, 2));
    QVERIFY(list[0].fornecedor.isEmpty());
    QCOMPARE(list[0].obs, QStringLiteral("PRIMEIRO"));
    QCOMPARE(list[1].codigo, 12);
    QCOMPARE(list[1].fornecedor, QStringLiteral("ACME"));
}

void TestOrders::orderForm()
{
    TestDatabase t;
    Database &db = t.db();
    // The company and the supplier get different values in every field that both blocks print,
    // except the state, so a mix-up between the blocks would show in the expected rows.
    test::setCompany(db, QStringLiteral("LOJA MODELO"), QStringLiteral("RUA A, 1"), QStringLiteral("CAMPINAS"),
                     QStringLiteral("SP"), QStringLiteral("11.111.111/0001-11"));
    db.exec(QStringLiteral("UPDATE EMPRESA SET IESTADUAL = '123.456'"));
    test::insertSupplier(db, 5, QStringLiteral("ACME"),
                         {{QStringLiteral("ENDERECO"), QStringLiteral("AV B, 2")},
                          {QStringLiteral("CIDADE"), QStringLiteral("SANTOS")},
                          {QStringLiteral("ESTADO"), QStringLiteral("SP")},
                          {QStringLiteral("CNPJ"), QStringLiteral("22.222.222/0001-22")},
                          {QStringLiteral("ESTADUAL"), QStringLiteral("654.321")}});
    test::insertProduct(db, QStringLiteral("000007"), {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO")}});
    test::insertProduct(db, QStringLiteral("000008"), {{QStringLiteral("NOME"), QStringLiteral("PORCA")}});
    setScl5(db, 41);
    const Order o = newOrder(db);
    storeOrderHeader(db, o.id,
                     OrderHeader{QDate(2024, 3, 1), QDate(2024, 3, 15), QStringLiteral("30 DIAS"), 5,
                                 QStringLiteral("ENTREGAR PELA MANHA")});
    insertItem(db, o.codigo, item(QStringLiteral("000007"), 10, 2, 10, 18));
    insertItem(db, o.codigo, item(QStringLiteral("000008"), 5, 4, 0, 12));

    // The form is built from the order number and reads the stored data itself, so all rows must
    // be in the database before this line.
    OrderForm form(db, o.codigo);
    QCOMPARE(form.report().page.paper, report::PageSetup::Paper::A4);
    const report::Document doc = form.layout();
    QCOMPARE(doc.pageCount(), 1);
    // Each inner list is one printed row from left to right, and the rows run from top to bottom.
    // Dates have a two-digit year, whole quantities no decimals and costs two. ICMS stands before
    // IPI. The totals keep their padding: 40,00 plus 2,00 makes 42,00.
    const QList<QStringList> expected{
        {"PEDIDO DE COMPRAS", "PEDIDO N.", "42"},
        {"EMPRESA", "LOJA MODELO"},
        {"ENDEREÇO", "RUA A, 1"},
        {"CIDADE", "CAMPINAS", "ESTADO", "SP"},
        {"CNPJ", "11.111.111/0001-11", "INSC ESTADUAL", "123.456"},
        {"FORNECEDOR"},
        {"EMPRESA", "ACME"},
        {"ENDEREÇO", "AV B, 2"},
        {"CIDADE", "SANTOS", "ESTADO", "SP"},
        {"CNPJ", "22.222.222/0001-22", "INSC ESTADUAL", "654.321"},
        {"Data do Pedido", "01/03/24", "PREVISTO ENTREGA", "15/03/24", "PRAZO", "30 DIAS"},
        {"OBS", "ENTREGAR PELA MANHA"},
        {"CODIGO", "PRODUTO", "Quant", "CUSTO", "ICMS", "IPI"},
        {"000007", "PARAFUSO", "10", "2,00", "18", "10"},
        {"000008", "PORCA", "5", "4,00", "12", "0"},
        {"SUB-TOTAL", "       40,00"},
        {"IPI", "        2,00"},
        {"TOTAL", "       42,00"},
        {"Compras", "Gerência"},
    };
    QCOMPARE(test::pageRows(doc, 0), expected);
    // The numbers stand right-aligned in their columns.
    for (const char *text : {"10", "2,00", "       42,00"})
        for (const report::DocItem *i : doc.find(0, QString::fromUtf8(text)))
            QCOMPARE(i->align, report::Align::Right);

    // An order whose supplier was deleted prints an empty supplier block.
    db.exec(QStringLiteral("DELETE FROM FORNECEDOR"));
    OrderForm orphan(db, o.codigo);
    const report::Document doc2 = orphan.layout();
    QVERIFY(!doc2.texts(0).contains(QStringLiteral("ACME")));
    // Row 6 is the supplier's EMPRESA line, counted from 0 with the title as row 0. The label is
    // printed alone, so the layout keeps its shape without a supplier.
    QCOMPARE(test::pageRows(doc2, 0).at(6), (QStringList{"EMPRESA"}));
}

// Two stations create orders at the same moment through a real server: every order gets a
// number of its own and the counter ends on the last one.
void TestOrders::simultaneousOrdersGetDistinctNumbers()
{
    test::FirebirdServer server;
    QString error;
    if (!server.start(&error))
        QFAIL(qPrintable(QStringLiteral("servidor Firebird: ") + error));
    const QString file = server.dataDir() + QStringLiteral("/pedidos.fdb");
    createDatabase(file, QString::fromLatin1(TestDatabase::kInitialPassword));
    const QString name = server.address() + u':' + file;
    {
        // This connection sets the counter and is gone at the end of the block, before the
        // stations start.
        Database db;
        db.open(name, server.user(), server.password());
        setScl5(db, 41);
    }
    // Two stations with 15 orders each make 30 numbers. Starting after 41, these must be 42 to 71.
    constexpr int kOrders = 15;
    std::mutex mutex;
    QList<int> numbers;
    const QStringList failures = test::runStations(2, server, name, 20, [&](Database &db) {
        for (int i = 0; i < kOrders; ++i) {
            // The lock is taken only after the order is created. Holding it earlier would let one
            // station at a time into newOrder, and the test would no longer try the numbering
            // against a second station. It guards just the shared list.
            const int n = newOrder(db).codigo;
            std::lock_guard lock(mutex);
            numbers << n;
        }
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // The size shows that no creation was lost, and the set shows that no number was given twice.
    // A duplicate would leave the list at 30 but make the set smaller.
    QCOMPARE(numbers.size(), 2 * kOrders);
    const QSet<int> distinct(numbers.begin(), numbers.end());
    QCOMPARE(distinct.size(), 2 * kOrders);
    Database db;
    db.open(name, server.user(), server.password());
    // The counter must read 71. A lower value would mean that one station overwrote the other's
    // step, a higher one that numbers were used up without an order.
    QCOMPARE(scl5(db), 41 + 2 * kOrders);
    // The same is asked of the table itself, since the list holds only what newOrder returned.
    // With 42 as the lowest number, the run starts right after the counter's first value.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT CODIGO) FROM COMPRAS")).toInt(), 2 * kOrders);
    QCOMPARE(db.scalar(QStringLiteral("SELECT MIN(CODIGO) FROM COMPRAS")).toInt(), 42);
}

// The printed form is only laid out in memory and no window is opened, so the main without widgets
// will do.
QTEST_GUILESS_MAIN(TestOrders)
#include "tst_orders.moc"
