// The card's bulk reads and writes give the same figures whichever plan they run with.
#include "ReportFixture.h"

#include "data/Helpers.h"
#include "stock/CardQueries.h"
#include "stock/Posting.h"

using namespace tavrin;
using namespace tavrin::test;
using cardq::CardPlan;

Q_DECLARE_METATYPE(tavrin::cardq::CardPlan)

namespace {

QVariant productValue(Database &db, const QString &codigo, const QString &column)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM PRODUTOS WHERE CODIGO = ?").arg(column), {codigo});
}

// 000001: 10 in on 01/01/01, 4 out on 10/01/24, 100 in before 2001 and 100 without a date;
// 000002: 5 in on 31/01/24 and 100 in on 01/02/24; 000003: no rows.
void standardCard(ReportFixture &f)
{
    f.card("000001", {2001, 1, 1}, "PRIMEIRO DIA", 10.0);
    f.card("000001", {2024, 1, 10}, "VENDA", {}, 4.0);
    f.card("000001", {2000, 12, 31}, "ANTES", 100.0);
    f.card("000001", {}, "SEM DATA", 100.0);
    f.card("000002", {2024, 1, 31}, "ULTIMO DIA", 5.0);
    f.card("000002", {2024, 2, 1}, "DEPOIS", 100.0);
}

} // namespace

class TestCardQueries : public QObject {
    Q_OBJECT
private slots:
    void periodPlan_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<CardPlan>("plan");
        QTest::newRow("a month") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << CardPlan::DateIndex;
        QTest::newRow("a quarter") << QDate(2024, 1, 1) << QDate(2024, 4, 1) << CardPlan::DateIndex;
        QTest::newRow("longer") << QDate(2024, 1, 1) << QDate(2024, 4, 3) << CardPlan::NaturalScan;
        QTest::newRow("the whole card") << cardStartDate() << QDate(2024, 3, 31) << CardPlan::NaturalScan;
    }
    void periodPlan()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(CardPlan, plan);
        QCOMPARE(cardq::periodPlan(from, to), plan);
    }

    // A listing reads its period through the date index unless the period covers more than
    // half of the card's dated span (its first dated row to today).
    void listingPlan_data()
    {
        QTest::addColumn<bool>("cardRows");
        QTest::addColumn<int>("days");
        QTest::addColumn<CardPlan>("plan");
        QTest::newRow("a year of ten") << true << 365 << CardPlan::DateIndex;
        QTest::newRow("five years of ten") << true << 5 * 365 << CardPlan::DateIndex;
        QTest::newRow("eight years of ten") << true << 8 * 365 << CardPlan::NaturalScan;
        QTest::newRow("an empty card") << false << 8 * 365 << CardPlan::DateIndex;
    }
    void listingPlan()
    {
        QFETCH(bool, cardRows);
        QFETCH(int, days);
        QFETCH(CardPlan, plan);
        ReportFixture f;
        const QDate today = QDate::currentDate();
        if (cardRows) {
            f.card("000001", today.addDays(-10 * 365), "PRIMEIRO", 1.0);
            f.card("000001", {}, "SEM DATA", 1.0);
            f.card("000001", today, "HOJE", 1.0);
        }
        const CardPlan got = f.db().unit([&](Tx &tx) { return cardq::listingPlan(tx, today.addDays(-days), today); });
        QCOMPARE(got, plan);
    }

    // Every plan the grouped balance can take is accepted and sums the same rows.
    void groupedBalanceUnderEveryPlan_data()
    {
        QTest::addColumn<CardPlan>("plan");
        QTest::newRow("natural scan") << CardPlan::NaturalScan;
        QTest::newRow("date index") << CardPlan::DateIndex;
        QTest::newRow("product index") << CardPlan::ProductIndex;
    }
    void groupedBalanceUnderEveryPlan()
    {
        QFETCH(CardPlan, plan);
        ReportFixture f;
        standardCard(f);
        QStringList got;
        f.db().unit([&](Tx &tx) {
            tx.forEach(cardq::groupedBalanceSql(plan), {cardStartDate(), QDate(2024, 1, 31)}, [&](const RowView &q) {
                got << QStringLiteral("%1 %2 %3")
                           .arg(q.value(0).toString())
                           .arg(numberOr0(q.value(1)))
                           .arg(numberOr0(q.value(2)));
                return true;
            });
        });
        QCOMPARE(got, QStringList({"000001 10 4", "000002 5 0"}));
    }

    // Every product's counter is the card balance at the date, in one unit: products
    // without rows in the range (or any rows) get 0, whatever they held.
    void countersFromCard()
    {
        ReportFixture f;
        standardCard(f);
        for (const char *c : {"000001", "000002", "000003"})
            insertProduct(f.db(), QString::fromLatin1(c), {{QStringLiteral("ESTGERAL"), 99.0}});
        insertProduct(f.db(), QStringLiteral("000004")); // ESTGERAL empty
        insertProduct(f.db(), QStringLiteral("000005"), {{QStringLiteral("ESTGERAL"), 99.0}});
        f.card("000005", {2024, 2, 1}, "DEPOIS", 7.0); // only rows after the date
        const int set = f.db().unit([](Tx &tx) { return cardq::setCountersFromCard(tx, QDate(2024, 1, 31)); });
        QCOMPARE(set, 5);
        QCOMPARE(productValue(f.db(), "000001", "ESTGERAL").toDouble(), 6.0);
        QCOMPARE(productValue(f.db(), "000002", "ESTGERAL").toDouble(), 5.0);
        QCOMPARE(productValue(f.db(), "000003", "ESTGERAL").toDouble(), 0.0);
        QCOMPARE(productValue(f.db(), "000004", "ESTGERAL").toDouble(), 0.0);
        QCOMPARE(productValue(f.db(), "000005", "ESTGERAL").toDouble(), 0.0);
    }

    // ESTOQUE of the products expired strictly before the date is their whole card, rows
    // before 2001 and without a date included; others keep what they held.
    void expiredStock_data()
    {
        QTest::addColumn<int>("plan"); // -1: chosen by the number of expired products
        QTest::newRow("chosen") << -1;
        QTest::newRow("product index") << int(CardPlan::ProductIndex);
        QTest::newRow("natural scan") << int(CardPlan::NaturalScan);
    }
    void expiredStock()
    {
        QFETCH(int, plan);
        ReportFixture f;
        standardCard(f);
        f.card("000004", {2024, 1, 1}, "COMPRA", 3.0);
        const QDate date(2024, 6, 10);
        const auto product = [&](const char *codigo, const QVariant &validade) {
            insertProduct(f.db(), QString::fromLatin1(codigo),
                          {{QStringLiteral("VALIDADE"), validade}, {QStringLiteral("ESTOQUE"), 77.0}});
        };
        product("000001", date.addDays(-1));
        product("000002", QDate(2020, 1, 1));
        product("000003", date.addDays(-1)); // no card rows
        product("000004", date);             // not expired
        product("000005", QVariant(QMetaType(QMetaType::QDate)));
        const int set = f.db().unit([&](Tx &tx) {
            return plan < 0 ? cardq::setExpiredStockFromCard(tx, date)
                            : cardq::setExpiredStockFromCard(tx, date, CardPlan(plan));
        });
        QCOMPARE(set, 3);
        QCOMPARE(productValue(f.db(), "000001", "ESTOQUE").toDouble(), 206.0);
        QCOMPARE(productValue(f.db(), "000002", "ESTOQUE").toDouble(), 105.0);
        QCOMPARE(productValue(f.db(), "000003", "ESTOQUE").toDouble(), 0.0);
        QCOMPARE(productValue(f.db(), "000004", "ESTOQUE").toDouble(), 77.0);
        QCOMPARE(productValue(f.db(), "000005", "ESTOQUE").toDouble(), 77.0);
    }
};

QTEST_MAIN(TestCardQueries)
#include "tst_cardqueries.moc"
