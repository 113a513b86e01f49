// The physical count: reads with a multiplier, unknown codes, undo, the lines beside the card,
// the adjustment posted once and all-or-nothing, and two stations reading the same count.
#include "FirebirdServer.h"
#include "FixtureRows.h"
#include "Stations.h"
#include "TestDatabase.h"

#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "stock/Counting.h"
#include "stock/Posting.h"

#include <QTest>

#include <atomic>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Runs a count through its life against a real database: shelf() stocks products and card rows, a
// count is created, reads are registered on it, and countLines() compares the quantities read with
// the card's balance on the count's date. adjustCount() then posts the differences to ESTFIC and
// brings PRODUTOS.ESTGERAL into step, after which the count takes no more reads. Each test stocks
// its own database, so figures in one never depend on another. Expected numbers all come from
// shelf(), and changing a quantity there changes the sums checked in every test.
const QDate kCountDay(2026, 6, 30);

// Five products of family 000001 (one in 000002) with balances at the count's date.
void shelf(Database &db)
{
    // ESTGERAL is written apart from the card rows below, so the two are kept equal by hand: 5
    // here for 000001 and an entry of 5.0 in January. MEDIO and CUSTO differ for 000001 (10 and
    // 12), which lets a test tell which one a posting used.
    auto product = [&](const QString &code, const QString &name, const QString &classe, double medio, double custo,
                       double estgeral) {
        insertProduct(db, code,
                      {{"NOME", name}, {"CLASSE", classe}, {"MEDIO", medio}, {"CUSTO", custo}, {"ESTGERAL", estgeral}});
    };
    product("000001", "MARTELO", "000001", 10, 12, 5);
    product("000002", "ALICATE", "000001", 7.5, 8, 4);
    product("789123456789", "TRENA", "000001", 20, 22, 2); // stored without the check digit
    product("000004", "SERROTE", "000001", 30, 30, 3);
    product("000005", "LIXA", "000002", 1, 1, 9);
    insertCard(db, "000001", {2026, 1, 10}, {{"ENTRADA", 5.0}});
    insertCard(db, "000002", {2026, 1, 10}, {{"ENTRADA", 4.0}});
    insertCard(db, "789123456789", {2026, 1, 10}, {{"ENTRADA", 2.0}});
    insertCard(db, "000004", {2026, 1, 10}, {{"ENTRADA", 3.0}});
    insertCard(db, "000005", {2026, 1, 10}, {{"ENTRADA", 9.0}});
    // The whole card of 000001 now sums to 105 while its balance on 30 June is 5, so a balance
    // taken without the date limit shows up at once.
    insertCard(db, "000001", {2026, 7, 1}, {{"ENTRADA", 100.0}}); // after the count: not in its balance
}

// The pointer is into the caller's vector and lives no longer than it does. A product without a
// line gives nullptr, which is how a test checks that a product was left out.
const CountLine *lineOf(const std::vector<CountLine> &lines, const QString &code)
{
    for (const CountLine &l : lines)
        if (l.codigo == code)
            return &l;
    return nullptr;
}

int cardRows(Database &db, const QString &historico)
{
    return db.scalar("SELECT COUNT(*) FROM ESTFIC WHERE HISTORICO = ?", {historico}).toInt();
}

} // namespace

class TestCounting : public QObject {
    Q_OBJECT
private slots:
    void readsUndoAndLines()
    {
        TestDatabase t;
        Database &db = t.db();
        shelf(db);
        const int id = createCount(db, kCountDay, "PRATELEIRA A", "000001", "JOAO");
        registerRead(db, id, "1", 1, "JOAO");             // typed as the registry normalises it
        registerRead(db, id, " 000001 ", 3, "JOAO");      // the multiplier
        // The digits in odd places add to 36 and those in even places to 33; 36 + 3 × 33 = 135
        // needs 5 to reach 140, so the final 5 is a valid check digit and the twelve before it are
        // the stored code.
        registerRead(db, id, "7891234567895", 1, "JOAO"); // EAN-13 of a code stored without its check digit
        const CountRead wrong = registerRead(db, id, "000002", 5, "JOAO");
        QVERIFY_THROWS_EXCEPTION(Error, registerRead(db, id, "999999", 1, "JOAO"));
        try {
            registerRead(db, id, "ABC123", 1, "JOAO");
        } catch (const Error &e) {
            QCOMPARE(e.text(), QStringLiteral("Produto não cadastrado: ABC123"));
        }
        // A multiplier is kept in its row, not spread over several: reads of 1, 3, 1 and 5 pieces
        // make four rows.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CONTAGEMITEM").toInt(), 4); // the unknown codes stored nothing

        const std::vector<CountRead> recent = recentReads(db, id, 10);
        QCOMPARE(recent.size(), size_t(4));
        QCOMPARE(recent[0].id, wrong.id); // newest first
        QCOMPARE(recent[0].nome, QStringLiteral("ALICATE"));
        QCOMPARE(recent[1].codigo, QStringLiteral("789123456789"));
        QVERIFY(undoRead(db, wrong.id));
        // Undoing a read that is already gone returns false and does not throw.
        QVERIFY(!undoRead(db, wrong.id));

        const CountHeader count = *readCount(db, id);
        const std::vector<CountLine> lines = countLines(db, count);
        // Counted: 000001 (4 of 5), the tape (1 of 2); not counted with a balance: 000002
        // (its read undone), 000004; 000005 is of another family.
        QCOMPARE(lines.size(), size_t(4));
        QCOMPARE(lineOf(lines, "000001")->contado, 4.0);
        QCOMPARE(lineOf(lines, "000001")->saldo, 5.0);
        // The difference is counted minus balance, 4 − 5, so a negative one means pieces are
        // missing and becomes an exit when adjusted.
        QCOMPARE(lineOf(lines, "000001")->diferenca(), -1.0);
        QCOMPARE(lineOf(lines, "789123456789")->diferenca(), -1.0);
        // The line outlives its undone read because the product still has a balance of 4; lido is
        // what separates "not counted" from "counted as zero".
        QVERIFY(!lineOf(lines, "000002")->lido);
        // An unread product is taken as 0 counted, 0 − 3, which is the amount posted if the
        // uncounted are zeroed.
        QCOMPARE(lineOf(lines, "000004")->diferenca(), -3.0);
        QVERIFY(!lineOf(lines, "000005"));

        const CountLine one = countLine(db, count, "000001");
        QCOMPARE(one.contado, 4.0);
        QCOMPARE(one.saldo, 5.0);
        QCOMPARE(one.nome, QStringLiteral("MARTELO"));
    }

    // Exactly the differences of the counted products, once; MEDIO, CUSTO as they were.
    void adjustmentPostsOnce()
    {
        TestDatabase t;
        Database &db = t.db();
        shelf(db);
        const int id = createCount(db, kCountDay, "GERAL", QString(), "JOAO");
        registerRead(db, id, "000001", 7, "JOAO");       // +2
        registerRead(db, id, "000002", 4, "JOAO");       // 0
        registerRead(db, id, "789123456789", 1, "JOAO"); // −1
        const AdjustResult r = adjustCount(db, id, false, "JOAO");
        // Three products were read but only two are posted: a difference of 0 writes no card row.
        QCOMPARE(r.entradas, 1);
        QCOMPARE(r.saidas, 1);
        const QString h = adjustmentHistory(id);
        QCOMPARE(cardRows(db, h), 2);
        const auto rows = db.select("SELECT CODIGO, DATA, ENTRADA, SAIDA, VALOR FROM ESTFIC WHERE HISTORICO = ? "
                                    "ORDER BY CODIGO",
                                    {h});
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("000001"));
        // Posted on the count's date, not today's, so that the balance on that day becomes the
        // quantity counted.
        QCOMPARE(rows[0].value(1).toDate(), kCountDay);
        QCOMPARE(rows[0].value(2).toDouble(), 2.0);
        QVERIFY(rows[0].value(3).isNull());
        // VALOR is the unit MEDIO: 10, neither CUSTO (12) nor the total for two pieces (20).
        QCOMPARE(rows[0].value(4).toDouble(), 10.0);
        QCOMPARE(rows[1].value(3).toDouble(), 1.0);
        QCOMPARE(rows[1].value(4).toDouble(), 20.0);
        const auto p = db.select("SELECT ESTGERAL, MEDIO, CUSTO FROM PRODUTOS WHERE CODIGO = '000001'");
        QCOMPARE(p[0].value(0).toDouble(), 7.0);
        QCOMPARE(p[0].value(1).toDouble(), 10.0);
        QCOMPARE(p[0].value(2).toDouble(), 12.0);
        QCOMPARE(db.scalar("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '789123456789'").toDouble(), 1.0);
        QCOMPARE(db.scalar("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000004'").toDouble(), 3.0); // not counted
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM LOGS").toInt(), 2);
        // Compared again after posting, 000001 has 7 read against 5 + 2. Unread products keep
        // their differences, hence the test on lido.
        for (const CountLine &l : countLines(db, *readCount(db, id)))
            QVERIFY(!l.lido || l.diferenca() == 0);

        // Asking for zeroing the second time changes nothing either: the call reports the earlier
        // adjustment and returns before posting.
        QVERIFY(adjustCount(db, id, true, "JOAO").alreadyAdjusted);
        QCOMPARE(cardRows(db, h), 2);
        QVERIFY_THROWS_EXCEPTION(Error, registerRead(db, id, "000001", 1, "JOAO"));

        // Zeroing what was not counted: the family's other products with a balance go to 0.
        const int second = createCount(db, kCountDay, "FAMILIA 1", "000001", "JOAO");
        registerRead(db, second, "000001", 7, "JOAO");
        const AdjustResult z = adjustCount(db, second, true, "JOAO");
        // The first adjustment left 000001 at 7, so reading 7 posts nothing; the three exits are
        // 4, 1 and 3 pieces.
        QCOMPARE(z.entradas + z.saidas, 3); // 000002, the tape, 000004; 000005 is of another family
        QCOMPARE(SaldoEstoque(db, "000004", kCountDay), 0.0);
        QCOMPARE(SaldoEstoque(db, "000005", kCountDay), 9.0);
        QCOMPARE(SaldoEstoque(db, "000001", kCountDay), 7.0);
    }

    // The database refuses the third product's posting: nothing of the adjustment stays, and
    // the count can be adjusted once the cause is gone.
    void refusalLeavesNothing()
    {
        TestDatabase t;
        Database &db = t.db();
        shelf(db);
        const int id = createCount(db, kCountDay, QString(), QString(), "JOAO");
        for (const char *code : {"000001", "000002", "000004"})
            registerRead(db, id, code, 1, "JOAO");
        db.exec("CREATE EXCEPTION RECUSA 'recusado pelo banco'");
        // Created after shelf(), whose own card row for 000004 would otherwise be refused.
        db.exec("CREATE TRIGGER ESTFIC_RECUSA FOR ESTFIC BEFORE INSERT AS BEGIN "
                "IF (NEW.CODIGO = '000004') THEN EXCEPTION RECUSA; END");
        const int cards = db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt();
        QVERIFY_THROWS_EXCEPTION(DbError, adjustCount(db, id, false, "JOAO"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), cards);
        QCOMPARE(db.scalar("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000001'").toDouble(), 5.0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM LOGS").toInt(), 0);
        // The adjusted mark must roll back with the postings; if it stayed, the retry below would
        // be skipped as already done.
        QVERIFY(!readCount(db, id)->ajustada);

        db.exec("DROP TRIGGER ESTFIC_RECUSA");
        // The reads survived the failed attempt: 1 piece each against 5, 4 and 3 gives three
        // exits.
        QCOMPARE(adjustCount(db, id, false, "JOAO").saidas, 3);
    }

    // Two stations read the same count at once through a real server: every read is stored;
    // both press "Ajustar" at the same moment and the differences are posted once.
    void twoStations()
    {
        FirebirdServer server;
        QString error;
        if (!server.start(&error))
            QFAIL(qPrintable(QStringLiteral("servidor Firebird: ") + error));
        const QString file = server.dataDir() + QStringLiteral("/contagem.fdb");
        createDatabase(file, QString::fromLatin1(TestDatabase::kInitialPassword));
        const QString name = server.address() + u':' + file;
        int id = 0;
        {
            Database db;
            db.open(name, server.user(), server.password());
            shelf(db);
            id = createCount(db, kCountDay, "DUAS ESTACOES", QString(), "JOAO");
        }
        constexpr int kReads = 60;
        QStringList failures = runStations(2, server, name, 5, [&](Database &db) {
            // Each station alternates the two products, 30 reads of each, so together they bring
            // each product to 60, which is kReads.
            for (int i = 0; i < kReads; ++i)
                registerRead(db, id, i % 2 ? "000001" : "000002", 1, "ESTACAO");
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        std::atomic<int> posted{0}, skipped{0};
        failures = runStations(2, server, name, 50, [&](Database &db) {
            // The station that comes second gets alreadyAdjusted as a normal result, not an
            // exception, so failures stays empty.
            const AdjustResult r = adjustCount(db, id, false, "ESTACAO");
            (r.alreadyAdjusted ? skipped : posted)++;
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(posted.load(), 1);
        QCOMPARE(skipped.load(), 1);

        Database db;
        db.open(name, server.user(), server.password());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CONTAGEMITEM WHERE CONTAGEM = ?", {id}).toInt(), 2 * kReads);
        // One entry per product, 60 − 5 = 55 and 60 − 4 = 56. Posting twice would give four rows
        // and leave 000001 at 115.
        QCOMPARE(cardRows(db, adjustmentHistory(id)), 2);
        QCOMPARE(SaldoEstoque(db, "000001", kCountDay), double(kReads));
        QCOMPARE(db.scalar("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000002'").toDouble(), double(kReads));
    }
};

QTEST_MAIN(TestCounting)
#include "tst_counting.moc"
