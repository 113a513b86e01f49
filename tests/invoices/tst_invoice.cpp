// Incoming and outgoing invoices without widgets: items, import, posting, the two sheets.
#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "invoices/Invoice.h"
#include "invoices/InvoiceSheets.h"

#include "data/Row.h"
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Passed to postInvoice as the current day, so the results do not depend on the clock.
const QDate kToday(2009, 1, 20);

// The product must exist, because front() on an empty result is undefined. Tests read the columns
// by position: 0 ESTGERAL, 1 MEDIO, 2 CUSTO, 3 VALOR.
Record productRow(Database &db, const QString &code)
{
    return db.select(QStringLiteral("SELECT ESTGERAL, MEDIO, CUSTO, VALOR FROM PRODUTOS WHERE CODIGO = ?"), {code})
        .front();
}

// Sorting by ID gives the rows in the order they were inserted, so back() is the last item posted.
// Positions used by the tests: 2 HISTORICO, 3 ENTRADA, 4 SAIDA, 5 NFISCAL, 6 PEDIDO, 8 VALOR, 9
// CLIENTE, 10 CCUSTO. A change to the select list shifts them.
std::vector<Record> cardRows(Database &db)
{
    return db.select(QStringLiteral("SELECT CODIGO, DATA, HISTORICO, ENTRADA, SAIDA, NFISCAL, PEDIDO, VENDEDOR, "
                                    "VALOR, CLIENTE, CCUSTO FROM ESTFIC ORDER BY ID"));
}

int count(Database &db, const QString &sql)
{
    return db.scalar(sql).toInt();
}

// Leaving the price out is not the same as passing 0.0: without a price an incoming item keeps the
// product's VALOR, while 0.0 overwrites it with zero.
InvoiceItem item(const QString &code, double qty, double cost, std::optional<double> price = std::nullopt)
{
    InvoiceItem i;
    i.codigo = code;
    i.nome = QStringLiteral("ITEM ") + code;
    i.quantidade = qty;
    i.valor = cost;
    i.vendedor = price;
    return i;
}

// The fields are filled by position: number, date text, observation, partner, cost centre and
// order. Here 7 is the supplier, and the empty order field means posting removes no order.
InvoiceHeader incoming(const QString &numero = QStringLiteral("123"))
{
    return {numero, QStringLiteral("15/01/09"), QStringLiteral("PRIMEIRA"), QStringLiteral("7"), {}, {}};
}

void addOrder(Database &db, int order, int supplier)
{
    insertRow(db, QStringLiteral("COMPRAS"), QStringLiteral("COMPRAS"),
              {{QStringLiteral("CODIGO"), order}, {QStringLiteral("FORNE"), supplier}});
}

// The item belongs to its order through CODPED alone. The IPI is a percentage that the import adds
// to the cost.
void addOrderItem(Database &db, int order, const QString &code, double qty, double cost, int ipi)
{
    insertRow(db, QStringLiteral("COMPPED"), QStringLiteral("PEDCOMPRAS"),
              {{QStringLiteral("CODPED"), order},
               {QStringLiteral("CODIGO"), code},
               {QStringLiteral("QUANT"), qty},
               {QStringLiteral("CUSTO"), cost},
               {QStringLiteral("IPI"), ipi}});
}

} // namespace

// Every test gets a new database from init and passes headers and items straight to the invoice
// functions, then reads the card and product tables to see what was stored. Headers are handed
// over as variables because posting writes corrected texts back into them.
class TestInvoice : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The values 5, 4, 5 and 9 are the starting point for
    // the expectations below; ESTGERAL is set to 4 without card rows, so the product's stock and
    // its card balance differ from the start.
    void init()
    {
        t = std::make_unique<TestDatabase>();
        for (const char *code : {"000001", "000002", "000003", "000004", "000005"})
            insertProduct(t->db(), QString::fromLatin1(code),
                          {{QStringLiteral("NOME"), QStringLiteral("PRODUTO ") + QString::fromLatin1(code)},
                           {QStringLiteral("MEDIO"), 5.0},
                           {QStringLiteral("ESTGERAL"), 4.0},
                           {QStringLiteral("CUSTO"), 5.0},
                           {QStringLiteral("VALOR"), 9.0}});
    }
    // Runs after a failed test too, so the database is gone before init creates the next one.
    void cleanup() { t.reset(); }

    void incomingRowsAndProducts()
    {
        Database &db = t->db();
        // The card of 000001 holds 10 before the invoice, one row of it undated.
        insertCard(db, QStringLiteral("000001"), QDate(2009, 1, 2), {{QStringLiteral("ENTRADA"), 6.0}});
        // The undated row counts in the balance: 6 + 4.0004 = 10.0004, which becomes 10 at three
        // decimals.
        insertCard(db, QStringLiteral("000001"), QDate(), {{QStringLiteral("ENTRADA"), 4.0004}});
        InvoiceHeader h = incoming();
        h.observacao = QStringLiteral("OBSERVACAO COMPRIDA DEMAIS PARA CABER");
        // An untouched date mask counts as no date: posting uses kToday and writes it back to the
        // header, which is checked right after the call.
        h.dataText = QStringLiteral("  /  /  ");
        // Both items name the same product, so the second must be worked out from what the first
        // has already stored.
        postInvoice(db, InvoiceKind::Entrada, h,
                    {item(QStringLiteral("000001"), 10, 8, 12.5), item(QStringLiteral("000001"), 20, 2, 0.0)}, kToday);
        QCOMPARE(h.dataText, QStringLiteral("20/01/09"));
        const auto rows = cardRows(db);
        // Two card rows from the set-up and two posted ones, so index 2 is the first item of the
        // invoice.
        QCOMPARE(rows.size(), size_t(4));
        const Record &r = rows[2];
        QCOMPARE(r.value(1).toDate(), kToday);
        // The stored text is 30 characters long: 11 of prefix and the first 19 of the observation.
        // The rest is dropped.
        QCOMPARE(r.value(2).toString(), QStringLiteral("NF:123 OBS:OBSERVACAO COMPRIDA"));
        QCOMPARE(r.value(3).toDouble(), 10.0);
        QVERIFY(r.value(4).isNull());
        QCOMPARE(r.value(5).toInt(), 123);
        // For an incoming invoice the supplier goes into PEDIDO, and CLIENTE stays null.
        QCOMPARE(r.value(6).toInt(), 7);
        QVERIFY(r.value(7).isNull());
        QCOMPARE(r.value(8).toDouble(), 8.0);
        QVERIFY(r.value(9).isNull());
        QVERIFY(r.value(10).isNull());
        // First item: S = 10,000 (three decimals), MEDIO (5 × 10 + 10 × 8) / 20 = 6,5.
        // Second: S = 20 includes the first, MEDIO (6,5 × 20 + 20 × 2) / 40 = 4,25.
        const Record p = productRow(db, QStringLiteral("000001"));
        // The stock starts from the product's own 4, so 4 + 10 + 20 = 34. The card balance of 40
        // is not copied into it.
        QCOMPARE(p.value(0).toDouble(), 34.0);
        QCOMPARE(p.value(1).toDouble(), 4.25);
        // The cost is the one of the last item for the product, not an average.
        QCOMPARE(p.value(2).toDouble(), 2.0);
        QCOMPARE(p.value(3).toDouble(), 0.0); // an empty sale price box stores 0
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM FORNEPROD")), 0);
    }

    void entryCancellingANegativeBalanceKeepsTheAverage()
    {
        Database &db = t->db();
        // The balance is -5, and the entry of 5 brings it to 0. The weighted average would divide
        // by that 0, so MEDIO must stay at 5.
        insertCard(db, QStringLiteral("000002"), QDate(2009, 1, 2), {{QStringLiteral("SAIDA"), 5.0}});
        InvoiceHeader h = incoming(QStringLiteral("SEM NUMERO"));
        postInvoice(db, InvoiceKind::Entrada, h, {item(QStringLiteral("000002"), 5, 8)}, kToday);
        const Record p = productRow(db, QStringLiteral("000002"));
        // ESTGERAL follows its own count, 4 + 5 = 9, although the card balance is now 0.
        QCOMPARE(p.value(0).toDouble(), 9.0);
        QCOMPARE(p.value(1).toDouble(), 5.0);
        QCOMPARE(p.value(2).toDouble(), 8.0);
        QCOMPARE(p.value(3).toDouble(), 9.0);           // no sale price: VALOR stays
        QVERIFY(cardRows(db).back().value(5).isNull()); // the number does not read: NFISCAL empty
        QCOMPARE(cardRows(db).back().value(2).toString(), QStringLiteral("NF:SEM NUMERO OBS:PRIMEIRA"));
    }

    void importedOrderAndItsRemoval()
    {
        Database &db = t->db();
        addOrder(db, 31, 9);
        addOrderItem(db, 31, QStringLiteral("000003"), 2, 20.0, 10);
        addOrderItem(db, 31, QStringLiteral("000004"), 1, 3.0, 0);
        // A second order of the same supplier, with a product in common, shows that posting order
        // 31 removes only the lines of order 31.
        addOrder(db, 32, 9);
        addOrderItem(db, 32, QStringLiteral("000004"), 1, 3.0, 0);
        // importOrder takes the box text by reference and can rewrite it, which the "3A" case at
        // the end depends on.
        QString box = QStringLiteral("31");
        const auto order = importOrder(db, box);
        QVERIFY(order);
        QCOMPARE(order->fornecedor, 9);
        QCOMPARE(importedOrderObservation(order->codigo), QStringLiteral("Pedido n.31"));
        QCOMPARE(order->items.size(), size_t(2));
        QCOMPARE(order->items[0].nome, QStringLiteral("PRODUTO 000003"));
        // 20 plus 10 % IPI gives 22. The second item has an IPI of 0 and keeps its 3.
        QVERIFY(qFuzzyCompare(order->items[0].valor, 22.0));
        QVERIFY(!order->items[0].vendedor);
        QCOMPARE(order->items[1].valor, 3.0);
        std::vector<InvoiceItem> list = order->items;
        const auto again = importOrder(db, box); // importing twice lists twice
        list.insert(list.end(), again->items.begin(), again->items.end());
        QCOMPARE(list.size(), size_t(4));
        // One import is worth 2 × 22 + 1 × 3 = 47, so two make 94. The text is padded on the left
        // to 12 characters.
        QCOMPARE(totalCostText(list), QStringLiteral("       94,00"));

        InvoiceHeader h = incoming();
        h.pedido = QStringLiteral("31");
        // The list holds the order twice, but the order itself is removed once, together with its
        // lines.
        postInvoice(db, InvoiceKind::Entrada, h, list, kToday);
        const Record p = productRow(db, QStringLiteral("000003"));
        QVERIFY(qFuzzyCompare(p.value(2).toDouble(), 22.0));
        // Imported items carry no sale price, so VALOR keeps its 9.
        QCOMPARE(p.value(3).toDouble(), 9.0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM COMPRAS WHERE CODIGO = 31")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM COMPPED WHERE CODPED = 31")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM COMPPED WHERE CODPED = 32")), 1);

        // An empty list still removes the order named in the box; one that is not a
        // number names none.
        InvoiceHeader empty = incoming();
        empty.pedido = QStringLiteral("32");
        postInvoice(db, InvoiceKind::Entrada, empty, {}, kToday);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM COMPPED")), 0);
        // Text that does not read as a number finds no order, and the box is set to "0".
        QString notNumber = QStringLiteral("3A");
        QVERIFY(!importOrder(db, notNumber));
        QCOMPARE(notNumber, QStringLiteral("0"));
    }

    void outgoingRowsAndProducts()
    {
        Database &db = t->db();
        addOrder(db, 40, 9);
        // The blank number, the unreadable cost centre "X" and the order 40 each test a rule of
        // outgoing documents: no NF prefix, a cost centre of 0, and an order that is left alone.
        InvoiceHeader h{QStringLiteral(" "),  QStringLiteral("16/01/09"), QStringLiteral("RETIRADA"),
                        QStringLiteral("12"), QStringLiteral("X"),        QStringLiteral("40")};
        // The cost of 7.5 and the price of 99 must leave no trace, neither in the card row nor in
        // the product.
        postInvoice(db, InvoiceKind::Saida, h, {item(QStringLiteral("000005"), 10, 7.5, 99.0)}, kToday);
        QCOMPARE(h.ccusto, QStringLiteral("0"));
        const Record r = cardRows(db).back();
        // Without a number the NF part is left out, but the blank before OBS stays.
        QCOMPARE(r.value(2).toString(), QStringLiteral(" OBS:RETIRADA"));
        QVERIFY(r.value(3).isNull());
        QCOMPARE(r.value(4).toDouble(), 10.0);
        QVERIFY(r.value(5).isNull());
        QVERIFY(r.value(6).isNull());
        QVERIFY(r.value(7).isNull());
        QVERIFY(r.value(8).isNull());
        // For an outgoing document the partner is the client and goes into CLIENTE, while PEDIDO
        // stays null.
        QCOMPARE(r.value(9).toInt(), 12);
        QCOMPARE(r.value(10).toInt(), 0);
        // toInt() gives 0 for null as well, so this check is what proves that a real 0 was stored.
        QVERIFY(!r.value(10).isNull());
        const Record p = productRow(db, QStringLiteral("000005"));
        // 4 - 10 = -6: an exit may take the stock below zero.
        QCOMPARE(p.value(0).toDouble(), -6.0);
        QCOMPARE(p.value(1).toDouble(), 5.0);
        QCOMPARE(p.value(2).toDouble(), 5.0);
        QCOMPARE(p.value(3).toDouble(), 9.0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), 1); // never looked up

        InvoiceHeader numbered{QStringLiteral("77"),  QStringLiteral("16/01/09"), QStringLiteral("X"),
                               QStringLiteral("ABC"), QStringLiteral("3"),        {}};
        postInvoice(db, InvoiceKind::Saida, numbered, {item(QStringLiteral("000005"), 1, 0)}, kToday);
        // A client code that does not read as a number becomes "0" in the header, as the cost
        // centre did above.
        QCOMPARE(numbered.parceiro, QStringLiteral("0"));
        QCOMPARE(cardRows(db).back().value(2).toString(), QStringLiteral("NF:77 OBS:X"));
        QCOMPARE(cardRows(db).back().value(5).toInt(), 77);
        QCOMPARE(cardRows(db).back().value(10).toInt(), 3);
    }

    // An item whose code no product has still gets its card row, and changes no product.
    void unknownCodeGetsItsRowOnly()
    {
        Database &db = t->db();
        InvoiceHeader h = incoming();
        postInvoice(db, InvoiceKind::Entrada, h, {item(QStringLiteral("SUMIU"), 2, 3)}, kToday);
        // The database starts with no card rows, so this one can only come from the unknown item.
        QCOMPARE(cardRows(db).size(), size_t(1));
        QCOMPARE(cardRows(db).front().value(0).toString(), QStringLiteral("SUMIU"));
    }

    // The database refusing the third of five items leaves nothing of the invoice, not even
    // the order's removal, and its message reaches the caller.
    void refusedItemLeavesNothing_data()
    {
        // Both kinds must undo everything, so the test runs once for each. The kind is passed as
        // an int.
        QTest::addColumn<int>("kind");
        QTest::newRow("incoming") << int(InvoiceKind::Entrada);
        QTest::newRow("outgoing") << int(InvoiceKind::Saida);
    }
    void refusedItemLeavesNothing()
    {
        QFETCH(int, kind);
        Database &db = t->db();
        // The incoming run names this order in its header, so a full posting would have removed
        // it. The outgoing run never looks the order up.
        addOrder(db, 50, 9);
        db.exec(QStringLiteral("CREATE EXCEPTION RECUSADO 'Produto bloqueado para movimento'"));
        // The trigger refuses only 000003. The first two items are accepted before it, so the test
        // shows that work already done is taken back. Dropping the trigger is unnecessary, since
        // cleanup discards the whole database.
        db.exec(QStringLiteral("CREATE TRIGGER RECUSA_TERCEIRO FOR ESTFIC BEFORE INSERT AS BEGIN "
                               "IF (NEW.CODIGO = '000003') THEN EXCEPTION RECUSADO; END"));
        InvoiceHeader h = incoming();
        h.pedido = QStringLiteral("50");
        std::vector<InvoiceItem> items;
        for (const char *code : {"000001", "000002", "000003", "000004", "000005"})
            items.push_back(item(QString::fromLatin1(code), 2, 3, 4.0));
        // Stays empty if postInvoice throws nothing, and the check on the text then fails.
        QString message;
        try {
            postInvoice(db, InvoiceKind(kind), h, items, kToday);
        } catch (const DbError &e) {
            message = e.text();
        }
        QVERIFY2(message.contains(QLatin1String("Produto bloqueado para movimento")), qPrintable(message));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ESTFIC")), 0);
        // Counts products that differ from the values set in init, so one updated column on one
        // product is enough to fail.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE ESTGERAL <> 4 OR CUSTO <> 5 "
                                          "OR MEDIO <> 5 OR VALOR <> 9")),
                 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), 1);
    }

    // The last two columns hold what the cost and price boxes show afterwards. In the last row the
    // empty cost becomes "0" although the item is refused, so the boxes are corrected even when
    // nothing is added.
    void itemBoxes_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QString>("venda");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("custoAfter");
        QTest::addColumn<QString>("vendaAfter");
        QTest::newRow("typed") << "000001"
                               << "2,5"
                               << "3,10"
                               << "4" << true << "3,10"
                               << "4";
        QTest::newRow("unreadable cost and price") << "000001"
                                                   << "1"
                                                   << "X"
                                                   << "" << true << "0"
                                                   << "0";
        QTest::newRow("empty product") << " "
                                       << "1"
                                       << "1"
                                       << "1" << false << "1"
                                       << "1";
        QTest::newRow("unreadable quantity") << "000001"
                                             << "1,2,3"
                                             << ""
                                             << "1" << false << "0"
                                             << "1";
    }
    void itemBoxes()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, quantidade);
        QFETCH(QString, custo);
        QFETCH(QString, venda);
        QFETCH(bool, added);
        QFETCH(QString, custoAfter);
        QFETCH(QString, vendaAfter);
        // Must be a variable, because itemFromBoxes corrects the cost and price texts in place.
        ItemBoxes boxes{codigo, QStringLiteral("NOME"), quantidade, custo, venda};
        const auto i = itemFromBoxes(boxes, true);
        // An empty optional means the item was refused, as happens with a blank product or an
        // unreadable quantity.
        QCOMPARE(bool(i), added);
        QCOMPARE(boxes.custo, custoAfter);
        QCOMPARE(boxes.venda, vendaAfter);
        if (i) {
            QCOMPARE(i->quantidade, toNumberOr0(quantidade));
            // For an incoming item an unreadable price is 0 rather than absent, so posting it
            // overwrites VALOR with 0.
            QCOMPARE(i->vendedor, std::optional<double>(toNumberOr0(vendaAfter)));
        }
        // The flag is false for an outgoing item: its price box holds 3, yet the item must have no
        // sale price.
        ItemBoxes outgoing{QStringLiteral("000001"), {}, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        QVERIFY(!itemFromBoxes(outgoing, false)->vendedor);
    }

    void salePriceFollowingCost()
    {
        Database &db = t->db();
        // The company row starts with the option off. Setting EMPRESA.VENDA to 1 switches it on.
        QVERIFY(!salePriceFollowsCost(db));
        db.exec(QStringLiteral("UPDATE EMPRESA SET VENDA = 1"));
        QVERIFY(salePriceFollowsCost(db));
        // The text is read as a number and written again, which drops the trailing zero.
        QCOMPARE(salePriceFromCost(QStringLiteral("12,50")), QStringLiteral("12,5"));
        // Unlike the item boxes, which turn unreadable text into 0, this function throws.
        QVERIFY_THROWS_EXCEPTION(ConversionError, salePriceFromCost(QStringLiteral("12,5X")));
    }

    void entrySheetLayout()
    {
        const CompanyRow company{QStringLiteral("LOJA BOA"),           QStringLiteral("RUA A, 1"),
                                 QStringLiteral("SALVADOR"),           QStringLiteral("BA"),
                                 QStringLiteral("12.345.678/0001-90"), QStringLiteral("123456")};
        const report::Document doc =
            entrySheet({item(QStringLiteral("000001"), 2.5, 3), item(QStringLiteral("000002"), 10, 1)}, company);
        QCOMPARE(doc.setup.paper, report::PageSetup::Paper::A4);
        QCOMPARE(doc.pageCount(), 1);
        // texts(0) lists the texts of the first page. contains() looks for a whole entry, so "10"
        // must stand as a text of its own and is not found inside a longer one.
        const QStringList texts = doc.texts(0);
        for (const char *text : {"ORDEM DE ENTRADA DE MERCADORIA", "EMPRESA", "LOJA BOA", "ENDEREÇO", "CIDADE",
                                 "ESTADO", "BA", "CNPJ", "INSC ESTADUAL", "123456", "Codigo", "Produto", "Entrada",
                                 "000001", "ITEM 000001", "2,5", "10", "Observação", "Encarregado"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    }

    void exitSheetLayout()
    {
        ExitSheetHeader h;
        // The blanks around the code must be gone in the heading, which reads "C CUSTO: 3
        // OFICINA".
        h.ccustoCode = QStringLiteral(" 3 ");
        h.ccustoName = QStringLiteral("OFICINA");
        h.clienteCode = QStringLiteral("12");
        h.clienteNome = QStringLiteral("CLIENTE DOZE");
        h.historico = QStringLiteral("RETIRADA");
        h.documento = QStringLiteral("77");
        h.pedido = QStringLiteral("P-9");
        h.madeAt = QDateTime(QDate(2009, 1, 20), QTime(14, 5, 9));
        // These costs sit on a half cent and have no exact binary form: 1.005 is held slightly
        // below itself, and plain rounding would give 1,00. The sheet must show 1,01 and 2,68. The
        // first line total is 2 × 1.005 = 2,01, taken from the unrounded cost, and the sum 4.685
        // is shown as 4,69.
        const std::vector<InvoiceItem> items{item(QStringLiteral("000001"), 2, 1.005),
                                             item(QStringLiteral("000002"), 1, 2.675)};
        const report::Document doc = exitSheet(items, {}, h);
        const QStringList texts = doc.texts(0);
        for (const char *text : {"ORDEM DE SAIDA DE MERCADORIA", "C CUSTO: 3 OFICINA", "CLIENTE: 12 CLIENTE DOZE",
                                 "DATA:20/01/09 Hora:14:05:09", "Saida", "Custo", "Total", "1,01", "2,01", "2,68",
                                 "Observação", "RETIRADA  Doc:77 Pedido:P-9", "4,69", "Almoxarife"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        QCOMPARE(texts.count(QStringLiteral("CLIENTE DOZE")), 1); // the client's signature

        // An empty name means the client is not known. The sheet then shows a bare "CLIENTE" and
        // carries "Almoxarife" twice.
        h.clienteNome.reset();
        const QStringList unknown = exitSheet(items, {}, h).texts(0);
        QVERIFY(unknown.contains(QStringLiteral("CLIENTE")));
        QCOMPARE(unknown.count(QStringLiteral("Almoxarife")), 2);
        QCOMPARE(unknown.count(QStringLiteral("4,69")), 1); // a second layout, the same total
    }

private:
    // Set by init and emptied by cleanup, so it is valid only while a test runs. References taken
    // from db() must not outlive the test.
    std::unique_ptr<TestDatabase> t;
};

// These tests open no widgets, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestInvoice)
#include "tst_invoice.moc"
