// The card's sums kept by the database (ESTMES, ESTSALDO) stay equal to the card whoever
// writes it, and every figure read through them equals the same figure summed from the card.
#include "support/FirebirdServer.h"
#include "support/FixtureRows.h"
#include "support/Stations.h"
#include "support/TestDatabase.h"

#include "data/DatabaseCreator.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "maintenance/Zeroing.h"
#include "stock/CardBalance.h"
#include "stock/CardQueries.h"
#include "stock/CardTotals.h"
#include "stock/Correction.h"
#include "stock/Posting.h"

#include <QtTest>

#include <atomic>

using namespace tavrin;
using namespace tavrin::test;
using cardq::TotalsRoute;

namespace {

const QDate kStart = cardStartDate();

int post(Database &db, const QString &code, const QDate &date, std::optional<double> in,
         std::optional<double> out = std::nullopt)
{
    return db.unit([&](Tx &tx) {
        CardRow row;
        row.codigo = code;
        row.data = date;
        row.historico = QStringLiteral("MOV");
        row.entrada = in;
        row.saida = out;
        return GravarFicha(tx, row);
    });
}

QString line(const QVariant &code, const QVariant &e, const QVariant &s)
{
    return QStringLiteral("%1 %2 %3")
        .arg(PadRight(code.toString(), 14).trimmed())
        .arg(roundDecimal(numberOr0(e), 6))
        .arg(roundDecimal(numberOr0(s), 6));
}

// The periods a report asks for: from the card's first day to various dates, whole months,
// partial months at either end, a single day, a period reaching before the first day.
struct Period {
    QDate from, to;
};
std::vector<Period> periods()
{
    const QDate today = QDate::currentDate();
    return {{kStart, QDate(2024, 1, 31)},   {kStart, QDate(2024, 1, 30)},
            {kStart, QDate(2024, 2, 1)},    {kStart, today},
            {kStart, QDate(2001, 1, 1)},    {kStart, QDate(2000, 12, 31)},
            {{2024, 1, 1}, {2024, 1, 31}},  {{2024, 1, 15}, {2024, 3, 10}},
            {{2023, 12, 1}, {2024, 2, 29}}, {{2024, 2, 1}, {2024, 2, 1}},
            {{1999, 1, 1}, {2024, 12, 31}}, {{2024, 1, 31}, {2024, 2, 1}}};
}

// Every figure of the sums equals the card's: the sums row by row, and every period by
// every route, for all products and for each one.
void expectExact(Database &db, const char *step)
{
    db.unit([&](Tx &tx) {
        const CardTotalsCheck check = checkCardTotals(tx);
        QVERIFY2(check.off() == 0, qPrintable(QStringLiteral("%1: %2 month sums and %3 product sums off")
                                                  .arg(QString::fromLatin1(step))
                                                  .arg(check.monthsOff)
                                                  .arg(check.productsOff)));
        QStringList codes;
        for (const auto &r : tx.select(QStringLiteral("SELECT DISTINCT CODIGO FROM ESTFIC WHERE CODIGO IS NOT NULL")))
            codes << r.value(0).toString();
        for (const Period &p : periods()) {
            QStringList card;
            tx.forEach(cardq::groupedBalanceSql(cardq::CardPlan::NaturalScan), {p.from, p.to}, [&](const auto &q) {
                card << line(q.value(0), q.value(1), q.value(2));
                return true;
            });
            for (const TotalsRoute route : {TotalsRoute::Forward, TotalsRoute::Backward}) {
                if (route == TotalsRoute::Backward && p.from != kStart)
                    continue;
                const QString where =
                    QStringLiteral("%1 %2..%3 route %4")
                        .arg(QString::fromLatin1(step), p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate))
                        .arg(int(route));
                const cardq::CardStatement read = cardq::groupedBalance(route, p.from, p.to);
                QStringList got;
                tx.forEach(read.sql, read.params, [&](const auto &q) {
                    got << line(q.value(0), q.value(1), q.value(2));
                    return true;
                });
                QVERIFY2(got == card, qPrintable(where + u'\n' + got.join(u'|') + u'\n' + card.join(u'|')));
                for (const QString &code : codes) {
                    const auto mine = tx.select(QStringLiteral("SELECT SUM(ENTRADA), SUM(SAIDA) FROM ESTFIC WHERE "
                                                               "CODIGO = ? AND DATA BETWEEN ? AND ?"),
                                                {code, p.from, p.to});
                    const cardq::CardStatement one = cardq::productBalance(route, code, p.from, p.to);
                    const auto kept = tx.select(one.sql, one.params);
                    QVERIFY2(line(code, kept.front().value(0), kept.front().value(1)) ==
                                 line(code, mine.front().value(0), mine.front().value(1)),
                             qPrintable(where + u' ' + code));
                }
            }
        }
        for (const QString &code : codes)
            QCOMPARE(SaldoFichaTotal(tx, code),
                     db.scalar(QStringLiteral("SELECT COALESCE(SUM(ENTRADA), 0) - COALESCE(SUM(SAIDA), 0) FROM "
                                              "ESTFIC WHERE CODIGO = ?"),
                               {code})
                         .toDouble());
    });
}

// Three products over several months: first and last days of months, before 2001, no date,
// an empty quantity, a fractional one.
void standardCard(Database &db)
{
    post(db, "000001", {2001, 1, 1}, 10.0);
    post(db, "000001", {2024, 1, 31}, 5.5);
    post(db, "000001", {2024, 2, 1}, std::nullopt, 2.25);
    post(db, "000001", {2000, 12, 31}, 100.0);
    post(db, "000001", {}, 7.0);
    post(db, "000002", {2024, 1, 1}, 3.0, std::nullopt);
    post(db, "000002", {2024, 3, 15}, std::nullopt, std::nullopt);
    post(db, "000003", {2023, 12, 31}, std::nullopt, 4.0);
    post(db, "000003", QDate::currentDate(), 1.0);
}

} // namespace

class TestCardTotals : public QObject {
    Q_OBJECT
private slots:
    // Postings, corrections, deletes and the zeroing each move exactly the months they touch.
    void everyWriterKeepsTheSumsExact()
    {
        TestDatabase t;
        Database &db = t.db();
        insertProduct(db, "000001");
        insertProduct(db, "000002");
        standardCard(db);
        expectExact(db, "postings");

        // Back-dated entry three years ago, in a month the product had no rows.
        post(db, "000002", QDate::currentDate().addYears(-3), 8.0);
        expectExact(db, "back-dated entry");

        // Corrections of an old row: quantity, then its date into another month and before
        // 2001, then its code; and a date taken away.
        const int old = post(db, "000001", {2021, 6, 30}, 4.0);
        updateCardLine(db, old, {QStringLiteral("30/06/21"), QStringLiteral("CORR"), QStringLiteral("6,5"), {}, {}});
        expectExact(db, "quantity corrected");
        updateCardLine(db, old, {QStringLiteral("01/07/21"), QStringLiteral("CORR"), QStringLiteral("6,5"), {}, {}});
        expectExact(db, "date moved to the next month");
        db.exec(QStringLiteral("UPDATE ESTFIC SET DATA = ? WHERE ID = ?"), {QDate(1999, 5, 5), old});
        expectExact(db, "date moved before the first day");
        db.exec(QStringLiteral("UPDATE ESTFIC SET CODIGO = '000003' WHERE ID = ?"), {old});
        expectExact(db, "code changed");
        db.exec(QStringLiteral("UPDATE ESTFIC SET DATA = NULL WHERE ID = ?"), {old});
        expectExact(db, "date taken away");
        db.exec(QStringLiteral("UPDATE ESTFIC SET HISTORICO = 'SO O TEXTO' WHERE ID = ?"), {old});
        expectExact(db, "history only");

        // Deleting rows: the last row of a month takes the month away, the last of a
        // product its totals.
        deleteCardLine(db, old);
        expectExact(db, "row deleted");
        db.exec(QStringLiteral("DELETE FROM ESTFIC WHERE CODIGO = '000003'"));
        expectExact(db, "product's rows deleted");
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTSALDO WHERE CODIGO = '000003'")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTMES WHERE CODIGO = '000003'")).toInt(), 0);

        // A unit that fails leaves the sums as the card is.
        QVERIFY_THROWS_EXCEPTION(Error, db.unit([&](Tx &tx) {
            tx.exec(QStringLiteral("DELETE FROM ESTFIC WHERE CODIGO = '000001'"));
            throw Error(QStringLiteral("interrompido"));
        }));
        expectExact(db, "rolled back");

        zeroGroup(db, ZeroGroup::StockCard);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTMES")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTSALDO")).toInt(), 0);
        standardCard(db);
        expectExact(db, "after zeroing");
    }

    // The route a period takes: from the card's first day, backward when fewer months lie
    // after the date than before it.
    void route_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<TotalsRoute>("route");
        const QDate today(2026, 12, 19);
        QTest::newRow("today") << kStart << today << TotalsRoute::Backward;
        QTest::newRow("last month") << kStart << QDate(2026, 11, 30) << TotalsRoute::Backward;
        QTest::newRow("early") << kStart << QDate(2003, 2, 1) << TotalsRoute::Forward;
        QTest::newRow("not from the first day") << QDate(2026, 1, 1) << today << TotalsRoute::Forward;
    }
    void route()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(TotalsRoute, route);
        QCOMPARE(cardq::totalsRoute(from, to, QDate(2026, 12, 19)), route);
    }

    // Built from a card written before the sums (the trigger off), and checked: a month sum
    // that went wrong is found and a rebuild mends it.
    void rebuildAndCheck()
    {
        TestDatabase t;
        Database &db = t.db();
        db.exec(QStringLiteral("ALTER TRIGGER ESTFIC_SALDOS INACTIVE"));
        standardCard(db);
        db.exec(QStringLiteral("ALTER TRIGGER ESTFIC_SALDOS ACTIVE"));
        // 8 months and 3 products, none in the tables
        QCOMPARE(db.unit([](Tx &tx) { return checkCardTotals(tx).off(); }), 11);
        int calls = 0;
        db.unit([&](Tx &tx) { rebuildCardTotals(tx, [&](int, int) { ++calls; }); });
        QVERIFY(calls > 0);
        expectExact(db, "rebuilt");
        db.exec(QStringLiteral("UPDATE ESTMES SET ENTRADA = ENTRADA + 1 WHERE MES = ?"), {QDate(2024, 1, 1)});
        db.exec(QStringLiteral("DELETE FROM ESTSALDO WHERE CODIGO = '000003'"));
        const CardTotalsCheck off = db.unit([](Tx &tx) { return checkCardTotals(tx); });
        QCOMPARE(off.monthsOff, 2);
        QCOMPARE(off.productsOff, 1);
    }

    // Two stations on one server post different products and the same product at once: the
    // sums equal the card after both.
    void stationsAtOnce_data()
    {
        QTest::addColumn<bool>("sameProduct");
        QTest::newRow("different products") << false;
        QTest::newRow("same product") << true;
    }
    void stationsAtOnce()
    {
        QFETCH(bool, sameProduct);
        FirebirdServer server;
        QString error;
        if (!server.start(&error))
            QFAIL(qPrintable(QStringLiteral("servidor Firebird: ") + error));
        const QString file = server.dataDir() + QStringLiteral("/saldos.fdb");
        createDatabase(file, QString::fromLatin1(TestDatabase::kInitialPassword));
        const QString name = server.address() + u':' + file;
        std::atomic<int> station{0};
        constexpr int kPostings = 40;
        const QStringList failures = runStations(2, server, name, 2, [&](Database &db) {
            const int s = station++;
            const QString code = sameProduct ? QStringLiteral("000001") : QStringLiteral("00000%1").arg(s + 1);
            for (int n = 0; n < kPostings; ++n)
                // Each month new to the sums, then one they already hold.
                post(db, code, QDate(2024, 1 + n % 12, 1 + s), 1.0 + s, n % 3 == 0 ? std::optional(0.5) : std::nullopt);
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        Database db;
        db.open(name, server.user(), server.password());
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTFIC")).toInt(), 2 * kPostings);
        expectExact(db, sameProduct ? "same product" : "different products");
    }
};

QTEST_MAIN(TestCardTotals)
#include "tst_cardtotals.moc"
