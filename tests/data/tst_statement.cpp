/*
 * Checks that a Statement, prepared once and run with changing values, stores and refuses what a
 * plain Tx::exec does. Each test makes its own TestDatabase and creates its own table T there, so
 * no rows pass from one test to the next. The work goes through Database::unit, whose callback
 * supplies the Tx that a Statement is built on; the results are read back through the Database
 * once the unit has ended. Refusals arrive as DbError, and the tests compare their texts or check
 * that nothing was stored.
 */
#include "TestDatabase.h"

#include "data/Database.h"
#include "data/Statement.h"

#include <QTest>

#include <memory>

using namespace tavrin;
using tavrin::test::TestDatabase;

class TestStatement : public QObject {
    Q_OBJECT
private slots:
    // A value given to a statement prepared once is stored exactly as the same value given
    // to Tx as a parameter, whatever the column's type: one row through each, compared.
    void valuesAreStoredAsTxStoresThem()
    {
        TestDatabase t;
        Database &db = t.db();
        const QString accents = QStringLiteral("Ação “€ 5” – Œ š ž Ÿ ™");
        // Each row gives the value sent and the value that must come back, which differ where the
        // column converts: "AB" in CHAR(5) returns padded to five characters, and 41.6 in INTEGER
        // returns 42. The doubles nearest 2.675 and -1.005 lie slightly closer to zero than the
        // written figures, yet NUMERIC(15,2) must give 2.68 and -1.01.
        const struct {
            const char *column, *type;
            QVariant sent, expected;
        } cases[] = {
            {"TEXTO", "VARCHAR(40)", accents, accents},
            {"FIXO", "CHAR(5)", "AB", "AB   "},
            {"INTEIRO", "INTEGER", -123456, -123456},
            {"ARREDONDA", "INTEGER", 41.6, 42},
            {"LIDO", "INTEGER", "42", 42},
            {"DUPLO", "DOUBLE PRECISION", 2.675, 2.675},
            {"CENTAVOS", "NUMERIC(15,2)", 2.675, 2.68},
            {"NEGATIVO", "NUMERIC(15,2)", -1.005, -1.01},
            {"MILESIMOS", "NUMERIC(9,3)", 7, 7.0},
            {"DIA", "DATE", QDate(2009, 1, 2), QDate(2009, 1, 2)},
            {"LONGO", "BLOB SUB_TYPE TEXT", accents, accents},
            {"NADA", "VARCHAR(10)", QVariant(), QVariant()},
        };
        // These lists keep the order of cases, since one index later selects the value, the result
        // column and the expected entry.
        QStringList columns, marks;
        QVariantList values;
        for (const auto &c : cases) {
            columns << QLatin1String(c.column);
            marks << QStringLiteral("?");
            values << c.sent;
        }
        QStringList declared;
        for (const auto &c : cases)
            declared << QStringLiteral("%1 %2").arg(QLatin1String(c.column), QLatin1String(c.type));
        db.exec(QStringLiteral("CREATE TABLE T (K INTEGER, %1)").arg(declared.join(u',')));
        const QString insert =
            QStringLiteral("INSERT INTO T (K, %1) VALUES (?, %2)").arg(columns.join(u','), marks.join(u','));
        db.unit([&](Tx &tx) {
            Statement st(tx, insert);
            QCOMPARE(st.parameterCount(), int(values.size()) + 1);
            st.setInteger(0, 1);
            // Parameter 0 is K, so the value for column i goes to parameter i + 1.
            for (int i = 0; i < values.size(); ++i)
                st.set(i + 1, values[i]);
            st.run();
            tx.exec(insert, QVariantList{2} + values);
        });
        // K is 1 for the Statement's row and 2 for Tx's, so the ordering makes rows[0] the former
        // and rows[1] the latter.
        const RowTable rows = db.table(QStringLiteral("SELECT %1 FROM T ORDER BY K").arg(columns.join(u',')));
        QCOMPARE(rows.rows.size(), 2);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant got = rows.rows[0].at(i);
            QCOMPARE(got, rows.rows[1].at(i));
            QVERIFY2(got.isNull() == cases[i].expected.isNull(), cases[i].column);
            // For an expected null, isNull() has already decided, so the variant's type is not
            // compared with the table's.
            if (!got.isNull())
                QCOMPARE(got, cases[i].expected);
        }
    }

    // Run after run: values kept from the run before, a NULL, a value of another type, and a
    // text too long for its column (refused by the database, as through Tx).
    void runsManyTimesWithChangingValues()
    {
        TestDatabase t;
        Database &db = t.db();
        db.exec(QStringLiteral("CREATE TABLE T (K INTEGER, V VARCHAR(5), D DATE)"));
        db.unit([&](Tx &tx) {
            Statement st(tx, QStringLiteral("INSERT INTO T (K, V, D) VALUES (?, ?, ?)"));
            // V and D are set once, before the loop; runs 1 to 3 change only K and rely on the
            // other two staying bound after run().
            st.setText(1, QStringLiteral("abc"));
            st.setDate(2, QDate(2026, 1, 2));
            for (int k = 1; k <= 3; ++k) {
                st.setInteger(0, k);
                st.run();
            }
            st.setInteger(0, 4);
            st.setNull(1);
            st.setDate(2, QDate()); // invalid: NULL
            st.run();
            st.set(0, 5.0); // a figure where a whole number went before
            st.setText(1, QStringLiteral("xy"));
            st.setDate(2, QDate(2026, 2, 3));
            st.run();
        });
        const RowTable rows = db.table(QStringLiteral("SELECT K, V, D FROM T ORDER BY K"));
        QCOMPARE(rows.rows.size(), 5);
        // Index 2 is K = 3, the third run, so it shows that the text and date outlived two earlier
        // runs.
        QCOMPARE(rows.rows[2], QVariantList({3, "abc", QDate(2026, 1, 2)}));
        QVERIFY(rows.rows[3].at(1).isNull());
        QVERIFY(rows.rows[3].at(2).isNull());
        QCOMPARE(rows.rows[4], QVariantList({5, "xy", QDate(2026, 2, 3)}));

        // Too long for the column: the unit is refused whole, as the same text through Tx is.
        QString viaTx, viaStatement;
        try {
            db.unit([&](Tx &tx) { tx.exec(QStringLiteral("INSERT INTO T (K, V) VALUES (6, ?)"), {"abcdefgh"}); });
        } catch (const DbError &e) {
            viaTx = e.text();
        }
        try {
            db.unit([&](Tx &tx) {
                Statement st(tx, QStringLiteral("INSERT INTO T (K, V) VALUES (?, ?)"));
                st.setInteger(0, 6);
                st.setText(1, QStringLiteral("abc"));
                // This run is valid, but it shares a unit with the failing one below, so its row
                // must go too and the count stays at 5.
                st.run();
                st.setInteger(0, 7);
                st.setText(1, QStringLiteral("abcdefgh"));
                st.run();
            });
        } catch (const DbError &e) {
            viaStatement = e.text();
        }
        // Without this check, two accepted inserts would leave both texts empty and the comparison
        // would pass.
        QVERIFY(!viaTx.isEmpty());
        QCOMPARE(viaStatement, viaTx);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 5);
    }

    void misuseIsRefused()
    {
        TestDatabase t;
        Database &db = t.db();
        db.exec(QStringLiteral("CREATE TABLE T (K INTEGER, V VARCHAR(20))"));
        // Runs the work as one unit and returns the error's text, or an empty string when the unit
        // was accepted.
        const auto refused = [&](const std::function<void(Tx &)> &work) {
            try {
                db.unit(work);
            } catch (const DbError &e) {
                return e.text();
            }
            return QString();
        };
        // A character the database cannot hold: the message Tx gives.
        const QString emoji = QStringLiteral("bolo 🎂");
        const QString viaTx =
            refused([&](Tx &tx) { tx.exec(QStringLiteral("INSERT INTO T (V) VALUES (?)"), {emoji}); });
        QVERIFY(viaTx.contains(QStringLiteral("não aceita")));
        QCOMPARE(refused([&](Tx &tx) {
                     Statement st(tx, QStringLiteral("INSERT INTO T (V) VALUES (?)"));
                     // There is no run() here: giving the value is enough to be refused.
                     st.setText(0, emoji);
                 }),
                 viaTx);
        // Building the Statement is the whole of the work, so a SELECT must be refused without
        // being run.
        QVERIFY(!refused([&](Tx &tx) { Statement st(tx, QStringLiteral("SELECT K FROM T")); }).isEmpty());
        QVERIFY(!refused([&](Tx &tx) {
                     Statement st(tx, QStringLiteral("INSERT INTO T (K, V) VALUES (?, ?)"));
                     st.setInteger(0, 1);
                     st.run(); // V was given no value
                 }).isEmpty());
        QVERIFY(!refused([&](Tx &tx) {
                     Statement st(tx, QStringLiteral("INSERT INTO T (K) VALUES (?)"));
                     // The only parameter has index 0, so index 1 is already out of range.
                     st.setInteger(1, 1);
                 }).isEmpty());
        // A statement belongs to its unit.
        std::unique_ptr<Statement> kept;
        db.unit([&](Tx &tx) {
            // The pointer is declared outside the unit so that the Statement outlives the Tx it
            // was built on.
            kept = std::make_unique<Statement>(tx, QStringLiteral("INSERT INTO T (K) VALUES (?)"));
            kept->setInteger(0, 1);
            kept->run();
        });
        // The value is still set and a new unit is open, so what is left to refuse is the use
        // outside the Statement's own unit.
        QVERIFY(!refused([&](Tx &) { kept->run(); }).isEmpty());
        // The one row comes from the unit that built kept; the refused units above added none.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStatement)
#include "tst_statement.moc"
