/*
 * Exercises the data layer against a real Firebird database, from raw schema queries up to the
 * datasets that screens edit. The slots that touch the database build their own TestDatabase and
 * count on finding only the first rows in it, so none relies on what another stored. Statements go
 * through Database directly, or through the Tx handed to a unit or readUnit callback; TableDataset
 * and SharedDatasets are driven like a form and then checked with plain SQL. A second connection
 * from connectAgain plays another station wherever numbering or conflicts matter.
 */
#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/DatabaseCreator.h"
#include "data/EngineErrors.h"
#include "data/Helpers.h"
#include "data/Passwords.h"
#include "data/SharedDatasets.h"
#include "data/TableDataset.h"

#include "data/Row.h"
#include <QFile>
#include <QTest>

using namespace tavrin;
using tavrin::test::TestDatabase;

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. QVERIFY, QCOMPARE and QFAIL leave the current function by returning when
// they fail, so cleanup placed after them is skipped.
class TestDatabaseLayer : public QObject {
    Q_OBJECT
private slots:
    void schemaHasEveryTableColumnAndWidth()
    {
        TestDatabase t;
        Database &db = t.db();
        // The table name is passed as the failure message, since the loop alone would not tell
        // which one is absent.
        const QStringList tables = {"PRODUTOS",  "ESTFIC", "TIPOS",   "GENERO",  "FORNECEDOR", "CLIENTES",
                                    "FORNEPROD", "FOTOS",  "COMPRAS", "COMPPED", "KITMASTER",  "KITPROD",
                                    "BRENVIK",   "LOGS",   "EMPRESA", "AJUDA",   "GERAID"};
        for (const QString &table : tables)
            QVERIFY2(!db.columns(table).isEmpty(), qPrintable(table));
        // These counts are exact, so adding or dropping a column in the schema means changing the
        // number here as well.
        QCOMPARE(db.columns("PRODUTOS").size(), 34);
        QCOMPARE(db.columns("ESTFIC").size(), 12);
        QCOMPARE(db.columns("CLIENTES").size(), 41);
        QCOMPARE(db.columns("EMPRESA").size(), 22);
        struct W {
            const char *table, *column;
            int width;
        } widths[] = {{"PRODUTOS", "CODIGO", 14},   {"PRODUTOS", "NOME", 40},     {"PRODUTOS", "CLASSE", 6},
                      {"PRODUTOS", "UNIDADE", 2},   {"PRODUTOS", "LOCACAO", 10},  {"PRODUTOS", "EXTENDIDA", 80},
                      {"ESTFIC", "HISTORICO", 30},  {"GENERO", "GENERO", 20},     {"FORNEPROD", "NOME", 30},
                      {"KITMASTER", "CODIGO", 10},  {"KITPROD", "NOME", 20},      {"BRENVIK", "NOME", 15},
                      {"LOGS", "DATA", 18},         {"LOGS", "HISTORICO", 40},    {"LOGS", "USUARIO", 15},
                      {"EMPRESA", "IESTADUAL", 20}, {"CLIENTES", "ENDERECO", 50}, {"CLIENTES", "CNPJ", 18},
                      {"FORNECEDOR", "CNPJ", 20},   {"AJUDA", "TOPICO", 25},      {"COMPRAS", "OBS", 60}};
        // Widths are in characters. Some of them are what overlongTextIsCut relies on: 40 for a
        // product's NOME, 10 for LOCACAO and 30 for HISTORICO.
        for (const W &w : widths)
            QCOMPARE(db.columnWidth(w.table, w.column), w.width);
        // Every text column carries WIN1252 explicitly.
        const QVariant none = db.scalar(
            "SELECT COUNT(*) FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
            "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND f.RDB$FIELD_TYPE IN (14, 37) "
            "AND COALESCE(f.RDB$CHARACTER_SET_ID, 0) <> 53");
        // The query counts offenders, so zero is a pass. Types 14 and 37 are Firebird's CHAR and
        // VARCHAR, and 53 is its WIN1252. COALESCE turns a missing character set into 0, which
        // makes such a column count; a bare comparison with NULL would let it slip through.
        QCOMPARE(none.toInt(), 0);
        // Types: floats are doubles, dates are dates.
        QCOMPARE(db.scalar("SELECT f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON "
                           "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = 'PRODUTOS' AND "
                           "rf.RDB$FIELD_NAME = 'MEDIO'")
                     .toInt(),
                 27);
        // Type 12 is a DATE with no time part; a TIMESTAMP would read 35. The 27 above is DOUBLE
        // PRECISION.
        QCOMPARE(db.scalar("SELECT f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON "
                           "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = 'ESTFIC' AND "
                           "rf.RDB$FIELD_NAME = 'DATA'")
                     .toInt(),
                 12);
    }

    // A new database must be ready for a first login and for numbering: one GERAID row, one
    // EMPRESA row, one master user, and generators that count by one.
    void firstRowsAndGenerators()
    {
        TestDatabase t;
        Database &db = t.db();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM GERAID").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM EMPRESA").toInt(), 1);
        const auto users = db.select("SELECT NOME, SENHA, MASTER, CODVEND FROM BRENVIK");
        QCOMPARE(int(users.size()), 1);
        QCOMPARE(users[0].value(0).toString(), QString("BRENVIK"));
        QCOMPARE(users[0].value(2).toString(), QString("S"));
        QCOMPARE(users[0].value(3).toInt(), 127);
        const QString hash = users[0].value(1).toString();
        QVERIFY(hash.startsWith("$argon2id$"));
        QVERIFY(!hash.contains(TestDatabase::kInitialPassword));
        // Lower-casing the password and adding two blanks at its end must not stop it matching,
        // while a different word must.
        QVERIFY(passwordMatches(hash, QString(TestDatabase::kInitialPassword).toLower() + "  "));
        QVERIFY(!passwordMatches(hash, "OUTRA"));
        for (const char *g : {"LOGS", "PRODUTO", "Tipo", "EstFic", "SENHA", "Genero", "Forne", "Cliente", "Foto",
                              "Compras", "PedCompras", "ForProd"}) {
            // Two draws in a row must differ by exactly 1. This holds because no other connection
            // draws in between.
            const int a = db.nextId(QString::fromLatin1(g));
            QCOMPARE(db.nextId(QString::fromLatin1(g)), a + 1);
        }
        // Kits and help topics are numbered by the database.
        db.exec("INSERT INTO KITMASTER (CODIGO, NOME) VALUES ('K1', 'KIT')");
        db.exec("INSERT INTO KITPROD (CODIGO, CODPROD, QUANT) VALUES ('K1', '000001', 2)");
        db.exec("INSERT INTO AJUDA (PRODUTO, TOPICO) VALUES ('ESTOQUE', 'T')");
        // The inserts above leave ID out, so the number can only come from the database. A NULL
        // would read as 0 through toInt and fail the comparison too.
        QVERIFY(db.scalar("SELECT ID FROM KITMASTER").toInt() > 0);
        QVERIFY(db.scalar("SELECT ID FROM KITPROD").toInt() > 0);
        QVERIFY(db.scalar("SELECT ID FROM AJUDA").toInt() > 0);
    }

    void createRefusesToOverwrite()
    {
        TestDatabase t;
        try {
            createDatabase(t.path(), "X");
            // QFAIL returns from the slot rather than throwing, so the handler below is reached
            // only by a real DbError.
            QFAIL("an existing file was overwritten");
        } catch (const DbError &e) {
            QVERIFY(e.text().contains("já existe"));
        }
        // The first user is still there, so the refused call did not empty the existing file.
        QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM BRENVIK").toInt(), 1);
    }

    // Generators are shared by all connections and stand outside transactions, so two stations
    // never draw the same number and a number once drawn is not given back.
    void identifiersAcrossStationsAndCancelledInsert()
    {
        TestDatabase t;
        auto other = t.connectAgain();
        const int a = t.db().nextId("PRODUTO");
        const int b = other->nextId("PRODUTO");
        const int c = t.db().nextId("PRODUTO");
        QCOMPARE(b, a + 1);
        QCOMPARE(c, b + 1);

        // The second name is the table and the third the generator that numbers its new rows.
        TableDataset products(t.db(), "PRODUTOS", "PRODUTO");
        products.open();
        products.insert();
        const int cancelled = products.value("ID").toInt();
        QCOMPARE(cancelled, c + 1); // drawn before anything is typed
        products.cancel();
        // Cancelling takes the unsaved row out of the dataset.
        QCOMPARE(products.count(), 0);
        products.insert();
        products.setValue("CODIGO", "000001");
        products.post();
        // The cancelled number stays as a gap. If the three draws above gave 1, 2 and 3, the
        // cancelled row had 4 and the stored one gets 5.
        QCOMPARE(products.value("ID").toInt(), cancelled + 1);
        QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM PRODUTOS").toInt(), 1);
    }

    // An exception leaving the callback undoes all of the unit's work and reaches the caller,
    // whether the callback threw it or a statement failed.
    void rolledBackUnitLeavesNothing()
    {
        TestDatabase t;
        Database &db = t.db();
        try {
            db.unit([](Tx &tx) {
                tx.insert("TIPOS", {{"ID", tx.nextId("Tipo")}, {"CODIGO", 1}, {"NOME", "A"}});
                tx.exec("UPDATE EMPRESA SET EMPRESA = 'X'");
                throw Error("falhou no meio");
            });
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.text(), QString("falhou no meio"));
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TIPOS").toInt(), 0);
        // The name starts out NULL in a new database, so NULL here means the update was undone.
        QVERIFY(db.scalar("SELECT EMPRESA FROM EMPRESA").isNull());
        // A failing statement rolls back too, and carries the driver's message.
        try {
            db.unit([](Tx &tx) {
                // This insert is valid by itself. The count of 0 afterwards shows that the whole
                // unit goes, not just the statement that failed.
                tx.insert("TIPOS", {{"ID", tx.nextId("Tipo")}, {"CODIGO", 2}});
                tx.exec("INSERT INTO TIPOS (CODIGO) VALUES (3)"); // ID is required
            });
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains("ID"), qPrintable(e.text()));
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TIPOS").toInt(), 0);
        // The connection stays usable.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM EMPRESA").toInt(), 1);
    }

    // When another station changes a row that the unit has already read, the unit is rolled back
    // and its callback runs again from the start. Callbacks must therefore bear being repeated:
    // anything they change outside the database, like attempts here, happens once per try.
    void conflictIsRetried()
    {
        TestDatabase t;
        auto other = t.connectAgain();
        // A starting figure is needed because NULL + 5 stays NULL in SQL.
        t.db().exec("UPDATE EMPRESA SET SCL5 = 10");
        int attempts = 0;
        const int result = t.db().unit([&](Tx &tx) {
            ++attempts;
            const int before = tx.scalar("SELECT SCL5 FROM EMPRESA").toInt();
            // The other station interferes on the first try only. That try reads 10, the row
            // becomes 15 behind it, and its write conflicts. The second try reads 15 and writes
            // 16.
            if (attempts == 1) // another station changes the row after this snapshot began
                other->exec("UPDATE EMPRESA SET SCL5 = SCL5 + 5");
            tx.exec("UPDATE EMPRESA SET SCL5 = ?", {before + 1});
            return before + 1;
        });
        QCOMPARE(attempts, 2);
        // An 11 here would mean the other station's 5 had been overwritten.
        QCOMPARE(result, 16);
        QCOMPARE(t.db().scalar("SELECT SCL5 FROM EMPRESA").toInt(), 16);
    }

    // Here the other station interferes on every try, so the unit must give up after maxAttempts
    // and ask the operator to try again.
    void endlessConflictIsReported()
    {
        TestDatabase t;
        auto other = t.connectAgain();
        t.db().maxAttempts = 3;
        int attempts = 0;
        try {
            t.db().unit([&](Tx &tx) {
                ++attempts;
                tx.scalar("SELECT SCL5 FROM EMPRESA");
                // This runs on its own connection and is stored at once, so it outlasts the
                // rollback of the unit around it. COALESCE lets the count start from NULL.
                other->exec("UPDATE EMPRESA SET SCL5 = COALESCE(SCL5, 0) + 1");
                tx.exec("UPDATE EMPRESA SET SCL5 = 0");
            });
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY(e.text().contains("Tente novamente"));
        }
        QCOMPARE(attempts, 3);
        // Three tries left three increments from the other station, and none of the unit's zeros
        // was stored.
        QCOMPARE(t.db().scalar("SELECT SCL5 FROM EMPRESA").toInt(), 3);
    }

    // Firebird rejects a text longer than its column, so the cut has to happen before the
    // statement reaches it. Tx insert and update both do this, by the column's width.
    void overlongTextIsCut()
    {
        TestDatabase t;
        Database &db = t.db();
        // The literal has 44 characters and one Z brings it to 45. Cut at 40, the stored name ends
        // in the middle of DEMAIS.
        const QString name45 = QString("PRODUTO COM UM NOME MUITO COMPRIDO DEMAIS XY").leftJustified(45, u'Z');
        db.unit([&](Tx &tx) {
            tx.insert("PRODUTOS", {{"ID", tx.nextId("PRODUTO")}, {"CODIGO", "000001"}, {"NOME", name45}});
        });
        QCOMPARE(db.scalar("SELECT NOME FROM PRODUTOS").toString(), name45.left(40));
        db.unit([&](Tx &tx) { tx.update("PRODUTOS", {{"LOCACAO", "PRATELEIRA-22"}}, "CODIGO", "000001"); });
        QCOMPARE(db.scalar("SELECT LOCACAO FROM PRODUTOS").toString(), QString("PRATELEIRA"));
        // fitted gives the cut value without writing a row: 35 letters become 30.
        QCOMPARE(db.fitted("ESTFIC", "HISTORICO", QString(35, u'H')).toString(), QString(30, u'H'));
        // Accented text survives the trip (stored as WIN1252, read as Unicode).
        db.exec("UPDATE EMPRESA SET CIDADE = ?", {QString("São João do Pará")});
        QCOMPARE(db.scalar("SELECT CIDADE FROM EMPRESA").toString(), QString("São João do Pará"));
        // Null numbers read as 0.
        QCOMPARE(numberOr0(db.scalar("SELECT ESTGERAL FROM PRODUTOS")), 0.0);
    }

    // Every kind of value the program stores comes back as it went, whatever the statement
    // declares its parameter to be; texts keep the characters WIN1252 holds beyond Latin-1.
    void valuesCrossTheConnectionWhole_data()
    {
        // Each row names the SQL type the parameter is cast to, the value sent and the value that
        // must come back.
        QTest::addColumn<QString>("cast");
        QTest::addColumn<QVariant>("sent");
        QTest::addColumn<QVariant>("expected");
        const QString text = QStringLiteral("Ação “€ 5” – Œ š ž Ÿ ™");
        QTest::newRow("varchar") << "VARCHAR(40)" << QVariant(text) << QVariant(text);
        // CHAR comes back filled with blanks to its full width, so code that compares such a
        // column must allow for them.
        QTest::newRow("char pads") << "CHAR(5)" << QVariant("AB") << QVariant("AB   ");
        QTest::newRow("integer") << "INTEGER" << QVariant(-123456) << QVariant(-123456);
        // 2 to the 40th does not fit in 32 bits, so a value narrowed on the way would show.
        QTest::newRow("bigint") << "BIGINT" << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40);
        QTest::newRow("double") << "DOUBLE PRECISION" << QVariant(2.675) << QVariant(2.675);
        // A figure rounds as it reads, not as its binary form would.
        QTest::newRow("numeric 2.675") << "NUMERIC(15,2)" << QVariant(2.675) << QVariant(2.68);
        // The nearest double to 1.005 lies slightly below it, so rounding the binary value to two
        // places would give 1.00. The negative row shows that halves round away from zero.
        QTest::newRow("numeric 1.005") << "NUMERIC(15,2)" << QVariant(1.005) << QVariant(1.01);
        QTest::newRow("numeric -1.005") << "NUMERIC(15,2)" << QVariant(-1.005) << QVariant(-1.01);
        QTest::newRow("numeric int") << "NUMERIC(9,3)" << QVariant(7) << QVariant(7.0);
        QTest::newRow("text to number") << "INTEGER" << QVariant("42") << QVariant(42);
        QTest::newRow("date") << "DATE" << QVariant(QDate(2009, 1, 2)) << QVariant(QDate(2009, 1, 2));
        // The 5 milliseconds check that fractions of a second are kept.
        QTest::newRow("timestamp") << "TIMESTAMP" << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 5)))
                                   << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 5)));
        QTest::newRow("bool to int") << "INTEGER" << QVariant(true) << QVariant(1);
        QTest::newRow("null") << "INTEGER" << QVariant() << QVariant();
    }
    void valuesCrossTheConnectionWhole()
    {
        QFETCH(QString, cast);
        QFETCH(QVariant, sent);
        QFETCH(QVariant, expected);
        TestDatabase t;
        // The type is joined into the text because SQL takes no parameter there; the value itself
        // is bound.
        const QVariant got = t.db().scalar("SELECT CAST(? AS " + cast + ") FROM RDB$DATABASE", {sent});
        QCOMPARE(got.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(got, expected);
    }

    // What a callback keeps of a row stays as it was while the next rows are read into the
    // same slots: texts longer and shorter than the one before, NULL and the empty text told
    // apart (for numbers too), and a column read on some rows only gives each of them its own
    // value.
    void keptValuesOutliveTheNextRows()
    {
        TestDatabase t;
        const QVariantList texts = {QStringLiteral("Ação “€ 5” – Œ"), QStringLiteral("ab"), QVariant(), QString(""),
                                    QStringLiteral("Ÿ mais longo que todos os outros ™"), QStringLiteral("çã"),
                                    // the same text again, then one of its length that differs
                                    // in an accent only, twice
                                    QStringLiteral("çã"), QStringLiteral("çâ"), QStringLiteral("çâ")};
        QStringList parts;
        // Builds a nine-row result from nine bound texts, with the list position as ID. The ORDER
        // BY further down fixes the order in which the callback sees them.
        for (int i = 0; i < texts.size(); ++i)
            parts << QStringLiteral("SELECT %1 AS ID, CAST(? AS VARCHAR(40)) AS T FROM RDB$DATABASE").arg(i);
        QVariantList kept;
        QStringList keptTexts;
        QList<bool> nulls;
        QVariantList numbers;
        t.db().readUnit([&](Tx &tx) {
            tx.forEach("SELECT ID, T, CAST(IIF(T IS NULL, NULL, ID + 0.25) AS NUMERIC(15,2)) FROM (" +
                           parts.join(" UNION ALL ") + ") ORDER BY ID",
                       texts, [&](const RowView &r) {
                           // Only even rows are kept through at, so kept[n] comes from row 2n:
                           // kept[1] is the NULL of row 2 and kept[4] the last text.
                           if (r.at(0).toInt() % 2 == 0)
                               kept << r.at(1);
                           nulls << r.isNull(1);
                           keptTexts << r.value(1).toString();
                           numbers << r.at(2);
                           return true;
                       });
        });
        QCOMPARE(nulls, QList<bool>({false, false, true, false, false, false, false, false, false}));
        QCOMPARE(numbers.size(), 9);
        // -1 stands for NULL, expected only at row 2 where the text is NULL. The other rows hold
        // their ID plus a quarter, so row 4 gives 4.25.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(numbers[i].isNull() ? -1.0 : numbers[i].toDouble(), i == 2 ? -1.0 : i + 0.25);
        QCOMPARE(keptTexts,
                 QStringList({texts[0].toString(), "ab", QString(), "", texts[4].toString(), "çã", "çã", "çâ", "çâ"}));
        QCOMPARE(kept.size(), 5);
        QCOMPARE(kept[0].toString(), texts[0].toString());
        QVERIFY(kept[1].isNull());
        QCOMPARE(kept[2].toString(), texts[4].toString());
        QCOMPARE(kept[3].toString(), QStringLiteral("çã"));
        QCOMPARE(kept[4].toString(), QStringLiteral("çâ"));
        // QString treats a null and an empty text as equal, so the list comparison above cannot
        // tell them apart; this line does.
        QVERIFY(!keptTexts[3].isNull());
    }

    // Long texts and pictures go through blobs; rows are read by name in any case, and a
    // statement kept prepared serves the next units too.
    void blobsRowsAndKeptStatements()
    {
        TestDatabase t;
        Database &db = t.db();
        // 18 characters repeated 3000 times make 54000, more than a Firebird VARCHAR can hold.
        const QString longText = QString("Observação longa; ").repeated(3000);
        QByteArray picture(100000, '\0');
        // Since 7 is odd, every run of 256 bytes holds each byte value once, zero included. A
        // picture treated as text, or cut at a zero byte, would not compare equal.
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char(i * 7);
        test::insertProduct(db, "000001", {{"COMPL", longText}});
        QCOMPARE(db.scalar("SELECT COMPL FROM PRODUTOS").toString(), longText);
        db.exec("INSERT INTO FOTOS (ID, CODIGO, FOTO) VALUES (1, '000001', ?)", {picture});
        QCOMPARE(db.scalar("SELECT FOTO FROM FOTOS").toByteArray(), picture);
        const auto rows = db.select("SELECT ID, CODIGO AS Codigo, COMPL FROM PRODUTOS");
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].count(), 3);
        // Firebird folds an unquoted alias to upper case, so Codigo is reported as CODIGO.
        QCOMPARE(rows[0].fieldName(1), QString("CODIGO"));
        QCOMPARE(rows[0].value("codigo").toString(), QString("000001"));
        // A column that was not selected reads as NULL and has index -1, so a misspelt name raises
        // no error here.
        QVERIFY(rows[0].isNull("NOME") && rows[0].indexOf("NOME") == -1);
        QVERIFY(!rows[0].isNull(0));
        // The same statement in unit after unit, and a read inside the rows of itself.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUTOS WHERE CODIGO = ?", {"000001"}).toInt(), 1);
        int inner = 0;
        db.readUnit([&](Tx &tx) {
            tx.forEach("SELECT CODIGO FROM PRODUTOS", {}, [&](const RowView &r) {
                // The inner loop runs the same SQL while the outer one is still reading, so the
                // two must not share a cursor. With one product there is one pair, hence inner is
                // 1.
                tx.forEach("SELECT CODIGO FROM PRODUTOS", {}, [&](const RowView &q) {
                    inner += q.value(0) == r.value("CODIGO");
                    return true;
                });
                return true;
            });
        });
        QCOMPARE(inner, 1);
        // The column names are available even when no row matches.
        const RowTable empty = db.table("SELECT ID, CODIGO FROM PRODUTOS WHERE ID < 0");
        QCOMPARE(empty.columns, QStringList({"ID", "CODIGO"}));
        QVERIFY(empty.rows.isEmpty());
    }

    void sharedProductDatasetReloadsAfterPost()
    {
        TestDatabase t;
        TableDataset products(t.db(), "PRODUTOS", "PRODUTO");
        // With this set, a post reads the table again and goes back to the first row, so the
        // position held before it is lost.
        products.reloadAfterPost = true;
        products.open();
        for (const char *code : {"000001", "000002", "000003"}) {
            products.insert();
            products.setValue("CODIGO", QString::fromLatin1(code));
            products.post();
        }
        QCOMPARE(products.count(), 3);
        QVERIFY(products.locate("CODIGO", "000003"));
        products.setValue("NOME", "TERCEIRO");
        products.post();
        // The edit was made on the third row, yet the dataset now stands on the first. Code that
        // goes on with the same record must locate it again.
        QCOMPARE(products.current(), 0);
        QCOMPARE(products.value("CODIGO").toString(), QString("000001"));
        QCOMPARE(t.db().scalar("SELECT NOME FROM PRODUTOS WHERE CODIGO = '000003'").toString(), QString("TERCEIRO"));
        // Moving to another row stores the pending typing.
        products.setValue("NOME", "PRIMEIRO");
        products.next();
        QCOMPARE(t.db().scalar("SELECT NOME FROM PRODUTOS WHERE CODIGO = '000001'").toString(), QString("PRIMEIRO"));
        // Deleting applies at once.
        products.remove();
        QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM PRODUTOS").toInt(), 2);
    }

    void sharedDatasets()
    {
        TestDatabase t;
        SharedDatasets tables(t.db());
        QVERIFY(!tables.TabProd.isOpen()); // the module opens nothing itself
        tables.TabSenha.open();
        // GEN_ID with a step of 0 reads the generator without moving it, so the next draw is this
        // value plus 1.
        const int next = t.db().scalar("SELECT GEN_ID(SENHA, 0) FROM RDB$DATABASE").toInt() + 1;
        tables.TabSenha.insert();
        QCOMPARE(tables.TabSenha.value("ID").toInt(), next); // before anything is typed
        tables.TabSenha.cancel();

        // K2 goes in before K1, so finding K1 first shows that the dataset sorts by code and not
        // by order of entry.
        for (const char *code : {"K2", "K1"})
            t.db().exec("INSERT INTO KITMASTER (CODIGO, NOME) VALUES (?, 'KIT')", {QString::fromLatin1(code)});
        tables.TabkitMaster.open();
        QCOMPARE(tables.TabkitMaster.value("CODIGO").toString(), QString("K1"));
        tables.TabkitMaster.insert();
        QVERIFY(tables.TabkitMaster.value("ID").isNull()); // no identifier drawn
        tables.TabkitMaster.setValue("CODIGO", "K3");
        tables.TabkitMaster.post();
        // The dataset has to learn the number after the post, as it held none before.
        QVERIFY(tables.TabkitMaster.value("ID").toInt() > 0); // numbered by the database

        tables.TabEmpresa.open();
        // The company row exists from the start, so it is edited in place without an insert.
        tables.TabEmpresa.setValue("EMPRESA", "LOJA");
        tables.TabEmpresa.post();
        QCOMPARE(t.db().scalar("SELECT EMPRESA FROM EMPRESA").toString(), QString("LOJA"));
    }

    void identifierInjectionIsRefused()
    {
        TestDatabase t;
        // Table and generator names cannot be bound as parameters, so a string that is not a plain
        // name must raise DbError instead of becoming part of a statement.
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().nextId("LOGS,1) FROM RDB$DATABASE; --"));
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().unit([](Tx &tx) { tx.insert("LOGS; DROP TABLE X", {{"ID", 1}}); }));
    }

    // An engine failure no message is made for: the operator reads its code and where the log
    // is; the engine's own words go to the log only.
    void unmappedFailureKeepsTheEnginesWordsInTheLog()
    {
        TestDatabase t;
        const QString log = t.dir() + QStringLiteral("/tavrin.log");
        setLogFile(log);
        QString shown;
        try {
            // A SELECT with no column list is a syntax error, which the engine reports with the
            // words Token unknown.
            t.db().exec(QStringLiteral("SELECT FROM PRODUTOS"));
        } catch (const DbError &e) {
            shown = e.text();
        }
        // The log setting outlives this slot, so it is reset before the checks; a failing check
        // returns at once and would leave it pointing at this test's folder.
        setLogFile(QString());
        QVERIFY2(shown.startsWith(QStringLiteral("Erro no banco de dados (código ")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("; os detalhes estão em ") + log + u'.'), qPrintable(shown));
        QVERIFY2(!shown.contains(QLatin1String("Token")), qPrintable(shown));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Token unknown"));
    }
};

// No screen is used here, so the tests run on a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_database.moc"
