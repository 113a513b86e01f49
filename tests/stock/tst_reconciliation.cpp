// verify-stock: the products whose counter and card balance differ, with their figures,
// and nothing written.
#include "FixtureRows.h"
#include "TestDatabase.h"

#include "stock/Posting.h"
#include "stock/Reconciliation.h"

#include <QProcess>
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Fills only product, date and history; the quantity is not part of the row, because LancarEntrada
// and LancarSaida take it as their own argument.
CardRow row(const QString &code, const QDate &date)
{
    CardRow r;
    r.codigo = code;
    r.data = date;
    r.historico = QStringLiteral("TESTE");
    return r;
}

// Every product's counter and the card, to show that a run wrote nothing.
QString snapshot(Database &db)
{
    // The fixed ID order makes two snapshots comparable as plain text: one line per product, then
    // one line for the whole card.
    QStringList s;
    for (const Record &r : db.select(QStringLiteral("SELECT CODIGO, ESTGERAL, MEDIO, CUSTO FROM PRODUTOS ORDER BY ID")))
        s << r.value(0).toString() + u'|' + r.value(1).toString() + u'|' + r.value(2).toString() + u'|' +
                 r.value(3).toString();
    // COALESCE matters on an empty card: SUM gives NULL there, and NULL in a concatenation would
    // turn the whole line into NULL instead of '0/0/0'.
    s << db.scalar(QStringLiteral("SELECT COUNT(*) || '/' || COALESCE(SUM(ENTRADA), 0) || '/' || "
                                  "COALESCE(SUM(SAIDA), 0) FROM ESTFIC"))
             .toString();
    return s.join(u'\n');
}

// A: posted through the rules (counter = card); B: counter changed by hand; C: an initial
// stock over earlier rows; D: a kit-like card row only (no counter change); E: no card, no
// stock; F: rows outside the counted dates only.
void build(Database &db)
{
    const QDate today = QDate::currentDate();
    // The sixth character of each code becomes the name's letter, so 00000B is PRODUTO B, the name
    // the expected lines carry.
    for (const char *c : {"00000A", "00000B", "00000C", "00000D", "00000E", "00000F"})
        insertProduct(db, QString::fromLatin1(c),
                      {{QStringLiteral("NOME"), QStringLiteral("PRODUTO %1").arg(QLatin1Char(c[5]))}});
    // Counter and card both end at 10.5 - 0.25 = 10.25, so A must stay out of the list.
    LancarEntrada(db, row(QStringLiteral("00000A"), today.addDays(-3)), 10.5, {});
    LancarSaida(db, row(QStringLiteral("00000A"), today), 0.25);
    LancarEntrada(db, row(QStringLiteral("00000B"), today), 4, {});
    // The card keeps the entry of 4 while the counter now says 9.
    db.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 9 WHERE CODIGO = '00000B'"));
    LancarEntrada(db, row(QStringLiteral("00000C"), today.addDays(-10)), 7, {});
    // The entry of 7 is five days older than this initial stock of 20. The card therefore adds up
    // to 27 while the counter stands at 20, and the line gets the "Estoque Inicial" mark.
    DefinirEstoqueInicial(db, QStringLiteral("00000C"), 20, today.addDays(-5));
    // insertCard writes the row directly, without the posting functions, so the counter stays at 0
    // against a card of -1.5.
    insertCard(db, QStringLiteral("00000D"), today, {{QStringLiteral("SAIDA"), 1.5}});
    // Tomorrow, the last day of 2000 and a null date: F has a counter of 0, so counting even one
    // of these rows would add a fourth difference.
    insertCard(db, QStringLiteral("00000F"), today.addDays(1), {{QStringLiteral("ENTRADA"), 3}});
    insertCard(db, QStringLiteral("00000F"), QDate(2000, 12, 31), {{QStringLiteral("ENTRADA"), 2}});
    insertCard(db, QStringLiteral("00000F"), QDate(), {{QStringLiteral("ENTRADA"), 8}});
}

} // namespace

class TestReconciliation : public QObject {
    Q_OBJECT
private slots:
    void listsTheProductsThatDifferWithTheirFigures()
    {
        TestDatabase t;
        build(t.db());
        const QString before = snapshot(t.db());
        const StockReconciliation r = reconcileStock(t.db());
        // Compared before any figure is checked, so a run that writes fails here first.
        QCOMPARE(snapshot(t.db()), before);
        // Counts the products looked at, including A, E and F, which agree.
        QCOMPARE(r.products, 6);

        QStringList lines;
        for (const StockDifference &d : r.differences)
            lines << differenceLine(d);
        const QStringList expected = {
            QStringLiteral("00000B  PRODUTO B  estoque 9,000  ficha 4,000"),
            QStringLiteral("00000C  PRODUTO C  estoque 20,000  ficha 27,000  Estoque Inicial"),
            QStringLiteral("00000D  PRODUTO D  estoque 0,000  ficha -1,500"),
        };
        // The order is part of the check: lines come by product code, with a decimal comma and
        // three places.
        QCOMPARE(lines, expected);
        QCOMPARE(summaryLine(r), QStringLiteral("verify: 6 products, 3 differences, 0 month sums off"));
    }

    // An initial stock on an empty card is no seed "over" anything; a counter fixed by hand
    // to the card balance is not listed.
    void initialStockOnAnEmptyCardIsNotFlagged()
    {
        TestDatabase t;
        insertProduct(t.db(), QStringLiteral("000001"), {{QStringLiteral("NOME"), QStringLiteral("X")}});
        DefinirEstoqueInicial(t.db(), QStringLiteral("000001"), 5, QDate::currentDate());
        LancarEntrada(t.db(), row(QStringLiteral("000001"), QDate::currentDate()), 1, {});
        // The card holds 5 + 1 = 6; forcing the counter to 2 makes the product appear, so that its
        // flag can be read.
        t.db().exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 2"));
        const StockReconciliation r = reconcileStock(t.db());
        // QCOMPARE leaves the test on failure, so differences[0] below is not reached with an
        // empty list. The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(r.differences.size(), size_t(1));
        QVERIFY(!r.differences[0].initialStockOverEarlierRows);
        QCOMPARE(r.differences[0].card, 6.0);
        t.db().exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 6"));
        QVERIFY(reconcileStock(t.db()).differences.empty());
    }

    void commandPrintsTheListAndWritesTheReport()
    {
        TestDatabase t;
        build(t.db());
        const QString before = snapshot(t.db());
        // The admin program opens the same database from another process, so this connection has
        // to be released first.
        t.db().close();
        const QString pdf = t.dir() + QStringLiteral("/conferencia.pdf");
        QProcess admin;
        admin.start(
            qEnvironmentVariable("TAVRIN_BIN_DIR") + QStringLiteral("/tavrin-admin"),
            {QStringLiteral("--data-dir"), t.dir(), QStringLiteral("verify-stock"), QStringLiteral("--report"), pdf});
        QVERIFY(admin.waitForFinished(60000));
        const QStringList out = QString::fromUtf8(admin.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(admin.exitCode(), 0);
        // Three difference lines and the summary; SkipEmptyParts drops the empty piece after the
        // final newline. Index 1 is then product C.
        QCOMPARE(out.size(), 4);
        QCOMPARE(out.last(), QStringLiteral("verify: 6 products, 3 differences, 0 month sums off"));
        QVERIFY(out[1].endsWith(QLatin1String("Estoque Inicial")));

        QProcess text;
        // The trailing "-" sends the text to standard output. Without pdftotext installed the wait
        // below returns false and the test fails.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(page.contains(QStringLiteral("Conferência do Estoque")), qPrintable(page));
        QVERIFY(page.contains(QLatin1String("00000C")));
        QVERIFY(page.contains(QLatin1String("27,000")));
        QVERIFY(page.contains(QStringLiteral("6 produtos, 3 diferenças")));
        QVERIFY(!page.contains(QLatin1String("00000A")));

        // t.db() was closed above, so a second connection reads the state the command left behind.
        Database db;
        t.access().open(db);
        QCOMPARE(snapshot(db), before);
    }
};

QTEST_GUILESS_MAIN(TestReconciliation)
#include "tst_reconciliation.moc"
