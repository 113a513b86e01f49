/*
 * Checks the stock posting functions by running them against a database and reading back what they
 * stored. A test usually adds products to PRODUTOS, writes earlier movements to ESTFIC with
 * GravarFicha, makes a posting, and then compares the product row, the card rows and the balance
 * from SaldoEstoque. Two totals are kept apart throughout: S, summed from the dated card rows, and
 * ESTGERAL, a figure stored on the product. Later tests make commits fail or conflict through the
 * beforeCommit hook, and the last one posts from several threads at once and recomputes the
 * average from the card.
 */
#include "FirebirdServer.h"
#include "TestDatabase.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "stock/Posting.h"

#include "data/Row.h"
#include <QMutex>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace tavrin;
using tavrin::test::TestDatabase;

namespace {

// Later than the prior rows of 2008 and earlier than today, so a card row with this date falls
// inside the range SaldoEstoque counts up to the current date.
const QDate kDay(2009, 1, 2);

// Values come in as QVariant so that a caller can store a null by passing a typed null double,
// which is a different starting state from 0. VALOR is not set here, so it stays null until a
// posting writes a sale price.
void addProduct(Database &db, const QString &code, const QVariant &medio = 0.0, const QVariant &estgeral = 0.0,
                const QVariant &custo = 0.0, const QVariant &minimo = 0.0)
{
    db.unit([&](Tx &tx) {
        tx.insert(QStringLiteral("PRODUTOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Produto"))},
                                               {QStringLiteral("CODIGO"), code},
                                               {QStringLiteral("NOME"), QStringLiteral("PRODUTO ") + code},
                                               {QStringLiteral("MEDIO"), medio},
                                               {QStringLiteral("ESTGERAL"), estgeral},
                                               {QStringLiteral("CUSTO"), custo},
                                               {QStringLiteral("MINIMO"), minimo}});
    });
}

// Tests read the result by position: 0 is MEDIO, 1 is CUSTO, 2 is ESTGERAL and 3 is VALOR.
// Changing the column order in the SELECT would silently change what they compare. A code with no
// product gives an empty Record.
Record product(Database &db, const QString &code)
{
    const auto rows =
        db.select(QStringLiteral("SELECT MEDIO, CUSTO, ESTGERAL, VALOR FROM PRODUTOS WHERE CODIGO = ?"), {code});
    return rows.empty() ? Record() : rows.front();
}

// Rows come in ID order, so front to back is the order of posting and back() is the latest one.
// Tests that look at the last row or index the rows depend on this ORDER BY.
std::vector<Record> card(Database &db, const QString &code)
{
    return db.select(QStringLiteral("SELECT CODIGO, DATA, HISTORICO, ENTRADA, SAIDA, NFISCAL, PEDIDO, VENDEDOR, "
                                    "VALOR, CLIENTE, CCUSTO, ID FROM ESTFIC WHERE CODIGO = ? ORDER BY ID"),
                     {code});
}

int count(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toInt();
}

// Sets only the code, date and history. The tests fill in the other fields they need, and those
// left alone are expected to reach the card as null.
CardRow row(const QString &code, const QDate &date = kDay, const QString &history = QStringLiteral("MOV"))
{
    CardRow r;
    r.codigo = code;
    r.data = date;
    r.historico = history;
    return r;
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data is not a
// test: it supplies the rows for the slot with the same name, which then runs once per row.
class TestPosting : public QObject {
    Q_OBJECT

private slots:
    void singleProduct_data();
    void singleProduct();
    void cardRowAsWritten();
    void balanceCountsFrom2001ToTheEndDate();
    void minimumWarning_data();
    void minimumWarning();
    void minimumWarningOfAnOverlongCode();
    void twoStationsEnteringTheSameProduct();
    void supplierLinkedOnce();
    void unknownProductIsRefused();
    void failedPostingLeavesNothing();
    void kitPostsComponentRowsOnly();
    void initialStockReplacesEstgeral();
    void concurrentStationsLoseNothing();
};

// One posting on a product whose card balance is S: the product values and the balance after.
void TestPosting::singleProduct_data()
{
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QVariant>("medio");
    QTest::addColumn<QVariant>("estgeral");
    QTest::addColumn<double>("saldo");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QVariant>("cost"); // invalid: the entry carries no valid cost
    QTest::addColumn<double>("newMedio");
    QTest::addColumn<double>("newCusto");
    QTest::addColumn<double>("newEstgeral");

    // clang-format off
    // before: entry or exit, MEDIO, ESTGERAL, S, q, cost; after: MEDIO, CUSTO (was 2), ESTGERAL
    QTest::newRow("entry on balance 0")            << true << QVariant(0.0) << QVariant(0.0) << 0.0 << 10.0 << QVariant(5.0) << 5.0 << 5.0 << 10.0;
    // (5 × 10 + 8 × 10) / 20 = 6.5, while CUSTO simply takes the cost of the entry, 8.
    QTest::newRow("entry weighted by the balance") << true << QVariant(5.0) << QVariant(10.0) << 10.0 << 10.0 << QVariant(8.0) << 6.5 << 8.0 << 20.0;
    // S and ESTGERAL differ on purpose. Weighting by S = 10 gives 6.5 again, while weighting by
    // ESTGERAL = 100 would give 580 / 110, about 5.27. ESTGERAL still grows by the quantity, from
    // 100 to 110.
    QTest::newRow("weight is S, not ESTGERAL")     << true << QVariant(5.0) << QVariant(100.0) << 10.0 << 10.0 << QVariant(8.0) << 6.5 << 8.0 << 110.0;
    // S + q is 0, so there is nothing to divide by: MEDIO keeps its 4, but CUSTO still becomes 3.
    QTest::newRow("q equal to minus S")            << true << QVariant(4.0) << QVariant(-5.0) << -5.0 << 5.0 << QVariant(3.0) << 4.0 << 3.0 << 0.0;
    // (4 × -5 + 6 × 10) / 5 = 8. A negative balance goes into the formula as it is and is not
    // treated as 0.
    QTest::newRow("formula on a negative S")       << true << QVariant(4.0) << QVariant(-5.0) << -5.0 << 10.0 << QVariant(6.0) << 8.0 << 6.0 << 5.0;
    // Again S + q is 0, this time with neither side moving. MEDIO stays 5 and CUSTO is still
    // replaced by 3.
    QTest::newRow("quantity 0 on balance 0")       << true << QVariant(5.0) << QVariant(0.0) << 0.0 << 0.0 << QVariant(3.0) << 5.0 << 3.0 << 0.0;
    // Without a cost both MEDIO and CUSTO stay as they were, and only the quantities move.
    QTest::newRow("entry without a cost")          << true << QVariant(5.0) << QVariant(10.0) << 10.0 << 10.0 << QVariant() << 5.0 << 2.0 << 20.0;
    QTest::newRow("empty values read as 0")        << true << QVariant() << QVariant() << 0.0 << 4.0 << QVariant(2.5) << 2.5 << 2.5 << 4.0;
    // An exit is not limited by the stock: 3 - 10 leaves ESTGERAL at -7. Exits change neither
    // MEDIO nor CUSTO.
    QTest::newRow("exit larger than the stock")    << false << QVariant(5.0) << QVariant(3.0) << 3.0 << 10.0 << QVariant() << 5.0 << 2.0 << -7.0;
    QTest::newRow("exit from empty ESTGERAL")      << false << QVariant() << QVariant() << 0.0 << 1.5 << QVariant() << 0.0 << 2.0 << -1.5;
    // clang-format on
}

void TestPosting::singleProduct()
{
    QFETCH(bool, entry);
    QFETCH(QVariant, medio);
    QFETCH(QVariant, estgeral);
    QFETCH(double, saldo);
    QFETCH(double, quantity);
    QFETCH(QVariant, cost);
    QFETCH(double, newMedio);
    QFETCH(double, newCusto);
    QFETCH(double, newEstgeral);

    TestDatabase t;
    Database &db = t.db();
    // An invalid QVariant in the data row means an empty column, so it is turned into a typed null
    // double before the insert.
    addProduct(db, QStringLiteral("000001"), medio.isValid() ? medio : QVariant(QMetaType(QMetaType::Double)),
               estgeral.isValid() ? estgeral : QVariant(QMetaType(QMetaType::Double)), 2.0);
    // Builds the wanted S from one earlier card row, on the entry side when positive and the exit
    // side when negative: -5 becomes a SAIDA of 5. GravarFicha writes the card only. With ESTGERAL
    // 10 and a prior entry of 10, the expected final value is 20 and not 30.
    if (saldo != 0) {
        CardRow prior = row(QStringLiteral("000001"), QDate(2008, 6, 1));
        (saldo > 0 ? prior.entrada : prior.saida) = std::abs(saldo);
        GravarFicha(db, prior);
    }
    // Confirms the starting balance before the posting, so a wrong average further down cannot
    // come from a wrong setup.
    QCOMPARE(SaldoEstoque(db, QStringLiteral("000001"), QDate::currentDate()), saldo);

    if (entry) {
        EntryValues v;
        if (cost.isValid())
            v.custo = cost.toDouble();
        LancarEntrada(db, row(QStringLiteral("000001")), quantity, v);
    } else {
        LancarSaida(db, row(QStringLiteral("000001")), quantity);
    }

    const Record p = product(db, QStringLiteral("000001"));
    // An exit from a product with empty values may leave MEDIO null, and numberOr0 lets the
    // expected 0.0 stand for that as well.
    QCOMPARE(numberOr0(p.value(0)), newMedio);
    QCOMPARE(numberOr0(p.value(1)), newCusto);
    QCOMPARE(p.value(2).toDouble(), newEstgeral);
    QVERIFY(p.value(3).isNull()); // the sale price belongs to incoming invoices only
    QCOMPARE(SaldoEstoque(db, QStringLiteral("000001"), QDate::currentDate()), saldo + (entry ? quantity : -quantity));
    const Record last = card(db, QStringLiteral("000001")).back();
    // A posting fills one side of the card and leaves the other null instead of 0. An entry of
    // quantity 0 still has a non-null ENTRADA.
    QCOMPARE(last.value(QStringLiteral("ENTRADA")).isNull(), !entry);
    QCOMPARE(last.value(QStringLiteral("SAIDA")).isNull(), entry);
}

void TestPosting::cardRowAsWritten()
{
    TestDatabase t;
    Database &db = t.db();
    addProduct(db, QStringLiteral("000045"), 1.0, 0.0, 1.0);

    // The history has 35 characters. The card is expected to hold the first 30, which are the 26
    // letters and 1234, so an overlong text is cut and does not make the posting fail.
    CardRow in = row(QStringLiteral("000045"), kDay, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789"));
    in.nfiscal = 12;
    in.cliente = 12;
    in.pedido = 7;
    in.valor = 3.25;
    EntryValues v;
    v.custo = 3.25;
    v.valorVenda = 9.9;
    // The returned number is the ID of the card row just written, which is checked against the
    // stored row below.
    const int id = LancarEntrada(db, in, 2.0, v);

    CardRow out = row(QStringLiteral("000045"), QDate()); // a date that could not be read
    out.ccusto = 3;
    out.cliente = 0;
    out.nfiscal = 0;
    out.valor = 3.25;
    LancarSaida(db, out, 0.5);

    const auto rows = card(db, QStringLiteral("000045"));
    QCOMPARE(rows.size(), size_t(2));
    const Record &e = rows[0];
    QCOMPARE(e.value(QStringLiteral("ID")).toInt(), id);
    QCOMPARE(e.value(QStringLiteral("DATA")).toDate(), kDay);
    QCOMPARE(e.value(QStringLiteral("HISTORICO")).toString(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"));
    QCOMPARE(e.value(QStringLiteral("ENTRADA")).toDouble(), 2.0);
    QCOMPARE(e.value(QStringLiteral("NFISCAL")).toInt(), 12);
    QCOMPARE(e.value(QStringLiteral("PEDIDO")).toInt(), 7);
    QCOMPARE(e.value(QStringLiteral("CLIENTE")).toInt(), 12);
    QCOMPARE(e.value(QStringLiteral("VALOR")).toDouble(), 3.25);
    QVERIFY(e.value(QStringLiteral("CCUSTO")).isNull());
    QVERIFY(e.value(QStringLiteral("VENDEDOR")).isNull());

    const Record &s = rows[1];
    QVERIFY(s.value(QStringLiteral("DATA")).isNull());
    QCOMPARE(s.value(QStringLiteral("SAIDA")).toDouble(), 0.5);
    QVERIFY(s.value(QStringLiteral("ENTRADA")).isNull());
    QCOMPARE(s.value(QStringLiteral("CCUSTO")).toInt(), 3);
    QVERIFY(s.value(QStringLiteral("PEDIDO")).isNull());

    // The undated exit does not count in the balance; ESTGERAL does follow it.
    QCOMPARE(SaldoEstoque(db, QStringLiteral("000045"), QDate::currentDate()), 2.0);
    // ESTGERAL is 0 + 2 - 0.5 = 1.5, while the balance above stays at 2 because the exit has no
    // date.
    QCOMPARE(product(db, QStringLiteral("000045")).value(2).toDouble(), 1.5);
    QCOMPARE(product(db, QStringLiteral("000045")).value(3).toDouble(), 9.9);
}

void TestPosting::balanceCountsFrom2001ToTheEndDate()
{
    TestDatabase t;
    Database &db = t.db();
    const QString code = QStringLiteral("000010");
    // A side given as 0 is left unset, so the card gets a null there and not a zero. The optional
    // last argument puts the row on another product's card.
    auto put = [&](const QDate &d, double in, double out, const QString &c = QStringLiteral("000010")) {
        CardRow r = row(c, d);
        if (in)
            r.entrada = in;
        if (out)
            r.saida = out;
        GravarFicha(db, r);
    };
    // The rows sit on both sides of each limit: the last day before 2001 and the first day of it,
    // the end date and the day after, one row with no date, and one row of another product.
    put(QDate(2000, 12, 31), 100, 0); // stored, never counted
    put(QDate(2001, 1, 1), 10, 0);
    put(QDate(2009, 1, 2), 0, 3);
    put(QDate(2009, 1, 3), 5, 0);
    put(QDate(), 1000, 0);
    put(QDate(2009, 1, 2), 50, 0, QStringLiteral("000011"));

    // 10 - 3 + 5 = 12. The entries of 100 from 2000 and 1000 without a date are left out, as are
    // the 50 of product 000011.
    QCOMPARE(SaldoEstoque(db, code, QDate::currentDate()), 12.0);
    QCOMPARE(SaldoEstoque(db, code, QDate(2009, 1, 2)), 7.0); // the end date is included
    QCOMPARE(SaldoEstoque(db, code, QDate(2000, 12, 31)), 0.0);
    QCOMPARE(SaldoEstoque(db, QStringLiteral("999999"), QDate::currentDate()), 0.0);
    // The total has no date limits, so both the old and the undated row count: 100 + 10 - 3 + 5 +
    // 1000 = 1112.
    QCOMPARE(SaldoFichaTotal(db, code), 1112.0);
    // The balance can also be read through an open transaction. Ending on 3 January takes in the
    // last dated entry, so the result is 12 again.
    const double inTx = db.unit([&](Tx &tx) { return SaldoEstoque(tx, code, QDate(2009, 1, 3)); });
    QCOMPARE(inTx, 12.0);
}

void TestPosting::minimumWarning_data()
{
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("saldo");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("text");

    // The stock after the movement decides: 10 - 7 = 3, which is below 5.
    QTest::newRow("below the minimum") << 5.0 << 10.0 << 7.0
                                       << QStringLiteral(
                                              "Produto com estoque inferior ao menimo. \nmenimo: 5   Estoque atual: 3");
    // 1 - 3.6 = -2.6 is shown as -3, so the current stock is rounded to a whole number, while the
    // minimum keeps its fraction and is written with a decimal comma.
    QTest::newRow("fractional minimum, negative result")
        << 2.5 << 1.0 << 3.6
        << QStringLiteral("Produto com estoque inferior ao menimo. \nmenimo: 2,5   Estoque atual: -3");
    // 10 - 5 leaves exactly the minimum, which gives no warning: the comparison is strict.
    QTest::newRow("at the minimum") << 5.0 << 10.0 << 5.0 << QString();
    // A minimum of 0 turns the warning off, even though the result here would be -99.
    QTest::newRow("minimum 0") << 0.0 << 1.0 << 100.0 << QString();
}

void TestPosting::minimumWarning()
{
    QFETCH(double, minimo);
    QFETCH(double, saldo);
    QFETCH(double, quantity);
    QFETCH(QString, text);
    QCOMPARE(minimumStockWarning(minimo, saldo, quantity), text);
}

// Like every other lookup of a product code, an overlong one matches nothing (the database
// would refuse it as a parameter).
void TestPosting::minimumWarningOfAnOverlongCode()
{
    TestDatabase t;
    Database &db = t.db();
    addProduct(db, QStringLiteral("000001"), 0.0, 0.0, 0.0, 5.0);
    QCOMPARE(minimumStockWarning(db, QString(15, u'0') + QStringLiteral("1"), 0, 1), QString());
    // The same call with a code that exists does warn, since 0 - 1 is below the minimum of 5. This
    // shows that the empty text above comes from the code and not from the numbers.
    QVERIFY(!minimumStockWarning(db, QStringLiteral("000001"), 0, 1).isEmpty());
}

// Each station's screen showed S = 10 before either posted; the average must weigh the
// second entry by the balance after the first, as if they had come one after the other.
void TestPosting::twoStationsEnteringTheSameProduct()
{
    TestDatabase t;
    Database &db = t.db();
    // A second connection to the same database plays the other station.
    auto other = t.connectAgain();
    addProduct(db, QStringLiteral("000001"), 5.0, 10.0, 5.0);
    CardRow prior = row(QStringLiteral("000001"), QDate(2008, 6, 1));
    prior.entrada = 10;
    GravarFicha(db, prior);
    EntryValues first, second;
    first.custo = 8;
    second.custo = 11;
    LancarEntrada(db, row(QStringLiteral("000001")), 10, first);
    // The first entry makes MEDIO 6.5 on a balance of 20, so this one gives (6.5 × 20 + 11 × 10) /
    // 30 = 8. Using the old balance of 10 here would give 8.75.
    LancarEntrada(*other, row(QStringLiteral("000001")), 10, second);
    // (5 × 10 + 8 × 10 + 11 × 10) / 30
    QCOMPARE(product(db, QStringLiteral("000001")).value(0).toDouble(), 8.0);
    QCOMPARE(product(db, QStringLiteral("000001")).value(2).toDouble(), 30.0);
}

void TestPosting::supplierLinkedOnce()
{
    TestDatabase t;
    Database &db = t.db();
    addProduct(db, QStringLiteral("000002"));
    EntryValues v;
    v.fornecedor = SupplierLink{7, QStringLiteral("DISTRIBUIDORA DE PARAFUSOS DO SUL LTDA"), kDay};
    LancarEntrada(db, row(QStringLiteral("000002")), 1, v);
    // The second entry differs only in the link's date. The checks below expect a single link that
    // still has the first date, so an existing link is neither duplicated nor updated.
    v.fornecedor->data = kDay.addDays(5);
    LancarEntrada(db, row(QStringLiteral("000002")), 1, v);

    const auto links =
        db.select(QStringLiteral("SELECT FORNE, NOME, DATA FROM FORNEPROD WHERE PROD = ?"), {QStringLiteral("000002")});
    QCOMPARE(links.size(), size_t(1));
    QCOMPARE(links[0].value(0).toInt(), 7);
    // The name is cut to 30 characters, and the space at the end is part of what is stored.
    QCOMPARE(links[0].value(1).toString(), QStringLiteral("DISTRIBUIDORA DE PARAFUSOS DO "));
    QCOMPARE(links[0].value(2).toDate(), kDay);
}

// A posting for a code that is no product is refused as such (not as a database failure),
// before anything is written; a code longer than any product code is no product either.
void TestPosting::unknownProductIsRefused()
{
    TestDatabase t;
    Database &db = t.db();
    // The values include a supplier so that a link written before the refusal would show up in the
    // FORNEPROD count at the end.
    EntryValues v;
    v.custo = 1;
    v.fornecedor = SupplierLink{7, QStringLiteral("X"), kDay};
    for (const QString &code : {QStringLiteral("000099"), QStringLiteral("ABCDEFGHIJKLMNOPQ")}) {
        const std::function<void()> postings[] = {[&] { LancarEntrada(db, row(code), 1, v); },
                                                  [&] { LancarSaida(db, row(code), 1); },
                                                  [&] { DefinirEstoqueInicial(db, code, 1, kDay); }};
        for (const auto &post : postings) {
            // Handlers are tried in order, so DbError has to come before Error: a database failure
            // fails the test, and another Error counts as the expected refusal. QFAIL after the
            // call is reached only if the posting went through.
            try {
                post();
                QFAIL(qPrintable(code + QStringLiteral(" was posted")));
            } catch (const DbError &e) {
                QFAIL(qPrintable(e.text()));
            } catch (const Error &) {
            }
        }
        QCOMPARE(SaldoEstoque(db, code, QDate::currentDate()), 0.0);
        QCOMPARE(SaldoFichaTotal(db, code), 0.0);
    }
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ESTFIC")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM FORNEPROD")), 0);
}

void TestPosting::failedPostingLeavesNothing()
{
    TestDatabase t;
    Database &db = t.db();
    addProduct(db, QStringLiteral("000003"), 5.0, 10.0, 5.0);
    CardRow prior = row(QStringLiteral("000003"), QDate(2008, 6, 1));
    prior.entrada = 10;
    GravarFicha(db, prior); // S = 10
    EntryValues v;
    v.custo = 8;
    v.fornecedor = SupplierLink{7, QStringLiteral("X"), kDay};

    // This error carries no conflict code, so it reaches the caller and the posting is not run
    // again. The checks then expect just the prior card row, no supplier link and the product
    // values unchanged.
    db.beforeCommit = [] { throw DbError(QStringLiteral("disco cheio")); };
    QVERIFY_THROWS_EXCEPTION(DbError, LancarEntrada(db, row(QStringLiteral("000003")), 10, v));
    QVERIFY_THROWS_EXCEPTION(DbError, LancarSaida(db, row(QStringLiteral("000003")), 1));
    QVERIFY_THROWS_EXCEPTION(DbError, DefinirEstoqueInicial(db, QStringLiteral("000003"), 3, kDay));
    db.beforeCommit = nullptr;

    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ESTFIC")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM FORNEPROD")), 0);
    const Record p = product(db, QStringLiteral("000003"));
    QCOMPARE(p.value(0).toDouble(), 5.0);
    QCOMPARE(p.value(1).toDouble(), 5.0);
    QCOMPARE(p.value(2).toDouble(), 10.0);

    // A conflict with another station reruns the whole posting: one card row, one change.
    int conflicts = 1;
    // Throws on the first commit only: conflicts goes from 1 to 0, and the next attempt passes.
    // Code -913 marks the error as a conflict, which makes the unit run again instead of failing.
    db.beforeCommit = [&] {
        if (conflicts-- > 0)
            throw DbError(QStringLiteral("update conflicts with concurrent update"), -913);
    };
    LancarEntrada(db, row(QStringLiteral("000003")), 10, v);
    // The hook refers to the local conflicts, which is destroyed before the database is, so it
    // must not stay installed.
    db.beforeCommit = nullptr;
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ESTFIC")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM FORNEPROD")), 1);
    // One entry counted once: (5 × 10 + 8 × 10) / 20 = 6.5, and ESTGERAL 10 + 10 = 20. Keeping the
    // writes of the first attempt would have given 30.
    QCOMPARE(product(db, QStringLiteral("000003")).value(0).toDouble(), 6.5);
    QCOMPARE(product(db, QStringLiteral("000003")).value(2).toDouble(), 20.0);
}

void TestPosting::kitPostsComponentRowsOnly()
{
    TestDatabase t;
    Database &db = t.db();
    // MEDIO and CUSTO differ, so the VALOR on the card shows which of them was used. The second
    // product has an empty CUSTO for the same check.
    addProduct(db, QStringLiteral("000021"), 4.0, 10.0, 4.5);
    addProduct(db, QStringLiteral("000022"), 1.0, 2.0, QVariant(QMetaType(QMetaType::Double)));
    db.unit([&](Tx &tx) {
        tx.insert(QStringLiteral("KITMASTER"), {{QStringLiteral("CODIGO"), QStringLiteral("K1")},
                                                {QStringLiteral("NOME"), QStringLiteral("KIT")},
                                                {QStringLiteral("VALOT"), 99.0}});
        for (const auto &[code, quant] :
             {std::pair{QStringLiteral("000021"), 2.0}, std::pair{QStringLiteral("000022"), 0.5},
              std::pair{QStringLiteral("000077"), 1.0}}) // not in the catalogue
            tx.insert(QStringLiteral("KITPROD"), {{QStringLiteral("CODIGO"), QStringLiteral("K1")},
                                                  {QStringLiteral("CODPROD"), code},
                                                  {QStringLiteral("QUANT"), quant}});
    });

    CardRow base = row(QString());
    base.pedido = 7;
    base.ccusto = 3;
    base.cliente = 12;
    base.nfiscal = 12;
    base.valor = 99.0; // the kit's value never reaches a component
    QStringList logged;
    // Each component's quantity is the kit count times its QUANT: 3 × 2 = 6, 3 × 0.5 = 1.5 and 3 ×
    // 1 = 3. The callback gets the components one by one with the quantity already multiplied. The
    // spaces around K1 are ignored in the lookup.
    const auto in = LancarKit(db, QStringLiteral(" K1 "), Movimento::Entrada, 3, base, [&](const KitComponent &c) {
        logged << c.codigo + u'=' + QString::number(c.quantidade);
    });
    QCOMPARE(logged,
             (QStringList{QStringLiteral("000021=6"), QStringLiteral("000022=1.5"), QStringLiteral("000077=3")}));
    QCOMPARE(in.size(), size_t(3));
    // False for 000077, the component with no row in PRODUTOS. It still gets its card rows, unlike
    // a direct LancarEntrada for an unknown code, which is refused.
    QVERIFY(!in[2].noCatalogo);
    LancarKit(db, QStringLiteral("K1"), Movimento::Saida, 1, base);

    const auto a = card(db, QStringLiteral("000021"));
    QCOMPARE(a.size(), size_t(2));
    QCOMPARE(a[0].value(QStringLiteral("ENTRADA")).toDouble(), 6.0);
    QCOMPARE(a[0].value(QStringLiteral("VALOR")).toDouble(), 4.5);
    QCOMPARE(a[0].value(QStringLiteral("PEDIDO")).toInt(), 7);
    // The same base row serves both directions: an entry keeps PEDIDO and drops CCUSTO, and an
    // exit does the opposite.
    QVERIFY(a[0].value(QStringLiteral("CCUSTO")).isNull());
    QCOMPARE(a[0].value(QStringLiteral("CLIENTE")).toInt(), 12);
    QCOMPARE(a[1].value(QStringLiteral("SAIDA")).toDouble(), 2.0);
    QCOMPARE(a[1].value(QStringLiteral("CCUSTO")).toInt(), 3);
    QVERIFY(a[1].value(QStringLiteral("PEDIDO")).isNull());
    const auto b = card(db, QStringLiteral("000022"));
    QCOMPARE(b[0].value(QStringLiteral("ENTRADA")).toDouble(), 1.5);
    QCOMPARE(b[0].value(QStringLiteral("VALOR")).toDouble(), 0.0); // empty CUSTO reads as 0
    const auto missing = card(db, QStringLiteral("000077"));
    QCOMPARE(missing.size(), size_t(2));
    // With no product there is no CUSTO to copy, so VALOR is null here. A product whose CUSTO is
    // empty gives 0 instead.
    QVERIFY(missing[0].value(QStringLiteral("VALOR")).isNull());

    // Only the card moves: ESTGERAL, MEDIO and CUSTO of the components stay.
    QCOMPARE(product(db, QStringLiteral("000021")).value(2).toDouble(), 10.0);
    QCOMPARE(product(db, QStringLiteral("000021")).value(0).toDouble(), 4.0);
    QCOMPARE(product(db, QStringLiteral("000021")).value(1).toDouble(), 4.5);
    QCOMPARE(product(db, QStringLiteral("000022")).value(2).toDouble(), 2.0);
    QVERIFY(product(db, QStringLiteral("000022")).value(1).isNull());
    // Three kits in and one out: 6 - 2 = 4 on the card, although ESTGERAL is still 10.
    QCOMPARE(SaldoEstoque(db, QStringLiteral("000021"), QDate::currentDate()), 4.0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM FORNEPROD")), 0);

    QVERIFY(LancarKit(db, QStringLiteral("NADA"), Movimento::Entrada, 3, base).empty());
    // A code longer than any kit code names no kit.
    QVERIFY(LancarKit(db, QStringLiteral("ABCDEFGHIJKLM"), Movimento::Entrada, 3, base).empty());
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ESTFIC")), 6);

    // Inside a unit of the caller's, a conflict halfway through the kit reruns the caller's
    // whole unit: each component gets its row once.
    int conflicts = 1, units = 0;
    db.unit([&](Tx &) {
        ++units;
        LancarKit(db, QStringLiteral("K1"), Movimento::Saida, 1, base, [&](const KitComponent &c) {
            // By the second component the kit is already partly posted. The rerun must drop that
            // part, or 000021 would get two rows.
            if (c.codigo == QStringLiteral("000022") && conflicts-- > 0)
                throw DbError(QStringLiteral("update conflicts with concurrent update"), -913);
        });
    });
    // Two runs of the outer lambda show that the retry happens at the caller's level and not
    // inside LancarKit. The card count goes from 6 to 9, one row for each of the three components.
    QCOMPARE(units, 2);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ESTFIC")), 9);
}

void TestPosting::initialStockReplacesEstgeral()
{
    TestDatabase t;
    Database &db = t.db();
    addProduct(db, QStringLiteral("000004"), 1.0, 7.0, 1.0);
    CardRow prior = row(QStringLiteral("000004"), QDate(2008, 1, 1));
    prior.entrada = 7;
    GravarFicha(db, prior);

    // ESTGERAL is set to 20 whatever it held before, but the card gets an ordinary entry on top of
    // the earlier 7, so the balance becomes 27. The code is trimmed here too.
    DefinirEstoqueInicial(db, QStringLiteral(" 000004 "), 20, kDay);
    QCOMPARE(product(db, QStringLiteral("000004")).value(2).toDouble(), 20.0);
    QCOMPARE(SaldoEstoque(db, QStringLiteral("000004"), QDate::currentDate()), 27.0);
    const Record seeded = card(db, QStringLiteral("000004")).back();
    QCOMPARE(seeded.value(QStringLiteral("HISTORICO")).toString(), QStringLiteral("Estoque Inicial"));
    QCOMPARE(seeded.value(QStringLiteral("DATA")).toDate(), kDay);
    QCOMPARE(seeded.value(QStringLiteral("ENTRADA")).toDouble(), 20.0);
    QVERIFY(seeded.value(QStringLiteral("VALOR")).isNull());
    QVERIFY(seeded.value(QStringLiteral("PEDIDO")).isNull());

    // Zero is a valid initial stock: ESTGERAL becomes 0, and a new card row is written, since
    // otherwise the last row would still show 20.
    DefinirEstoqueInicial(db, QStringLiteral("000004"), 0, kDay);
    QCOMPARE(product(db, QStringLiteral("000004")).value(2).toDouble(), 0.0);
    QCOMPARE(card(db, QStringLiteral("000004")).back().value(QStringLiteral("ENTRADA")).toDouble(), 0.0);
}

// Eight stations post entries of one product at once through a real server. Each posting
// records the S it was given, so the average can be replayed from the card in ID order.
void TestPosting::concurrentStationsLoseNothing()
{
    // Declared first, so it is destroyed last and outlives the connections opened below.
    test::FirebirdServer server;
    QString error;
    if (!server.start(&error))
        QFAIL(qPrintable(QStringLiteral("servidor Firebird: ") + error));
    const QString file = server.dataDir() + QStringLiteral("/concorrencia.fdb");
    createDatabase(file, QString::fromLatin1(TestDatabase::kInitialPassword));
    const QString name = server.address() + u':' + file;
    {
        // The inner block closes this setup connection before the stations start.
        Database db;
        db.open(name, server.user(), server.password());
        addProduct(db, QStringLiteral("000001"), 0.0, 0.0, 0.0);
    }

    constexpr int kStations = 8;
    constexpr int kPostings = 200;
    // Two separate locks: attaching lets one thread at a time open its connection, and mutex
    // guards the failures list. The postings themselves run under neither, so they really do
    // compete in the database.
    QMutex mutex, attaching;
    QStringList failures;
    std::vector<std::thread> stations;
    for (int s = 0; s < kStations; ++s) {
        // The station number is captured by value because the loop changes s while the threads
        // run. Each thread has its own Database, and errors are collected instead of checked here,
        // since an exception leaving a thread would end the process.
        stations.emplace_back([&, s] {
            try {
                Database db;
                {
                    // Stations are processes that attach at their own moments; threads of one
                    // process attaching all at once is not what is tested here.
                    QMutexLocker lock(&attaching);
                    db.open(name, server.user(), server.password());
                }
                for (int i = 0; i < kPostings; ++i) {
                    EntryValues v;
                    // Costs and quantities vary by station and step, so a lost or misplaced
                    // posting changes the result. Station 2 at step 10 enters 2 units at 1 + 2 + 3
                    // × 0.25 = 3.75.
                    v.custo = 1.0 + s + i % 7 * 0.25;
                    CardRow r = row(QStringLiteral("000001"), kDay);
                    r.valor = v.custo;
                    LancarEntrada(db, r, 1.0 + i % 3, v);
                }
            } catch (const Error &e) {
                QMutexLocker lock(&mutex);
                failures << e.text();
            }
        });
    }
    // All threads must be joined before the first check, because a failing check leaves the
    // function and destroying a running std::thread terminates the program.
    for (auto &th : stations)
        th.join();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));

    Database db;
    db.open(name, server.user(), server.password());
    const auto rows = card(db, QStringLiteral("000001"));
    QCOMPARE(rows.size(), size_t(kStations * kPostings));
    // Each posting weighed the average by the balance of every posting before it (the card
    // rows are numbered under the product's lock, so their order is the order of commits).
    double sum = 0, medio = 0;
    // Replays the postings one after another with the same formula. An empty result from
    // mediaPonderada means the average stays as it was, as when S + q is 0.
    for (const Record &r : rows) {
        const double q = r.value(QStringLiteral("ENTRADA")).toDouble();
        if (auto m = mediaPonderada(medio, sum, q, r.value(QStringLiteral("VALOR")).toDouble()))
            medio = *m;
        sum += q;
    }
    const Record p = product(db, QStringLiteral("000001"));
    // Each station enters 399 units in its 200 postings, so ESTGERAL should end at 8 × 399 = 3192.
    // An update overwritten by another station would leave it lower.
    QCOMPARE(p.value(2).toDouble(), sum);
    QCOMPARE(p.value(0).toDouble(), medio);
    // CUSTO belongs to whichever station committed last, so it is compared with the last card row
    // and not with a fixed number.
    QCOMPARE(p.value(1).toDouble(), rows.back().value(QStringLiteral("VALOR")).toDouble());
}

// The .moc file is included below because the class with Q_OBJECT is declared in a .cpp file and
// its generated code needs to see that declaration.
QTEST_MAIN(TestPosting)
#include "tst_posting.moc"
