// tavrin-admin upgrade-database, run as the installer runs it, on a database made before
// some of the schema's indexes.
#include "maintenance/HelpTopics.h"
#include "support/AdminRun.h"
#include "support/FixtureRows.h"
#include "support/TestDatabase.h"

#include "stock/CardTotals.h"

#include <QTemporaryFile>
#include <QtTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

AdminRun upgrade(TestDatabase &t, const QStringList &extra = {})
{
    return runAdminOn(t, QStringLiteral("upgrade-database"), extra);
}

QStringList indexes(Database &db)
{
    QStringList names;
    for (const Record &r :
         db.select(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 "
                                  "AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$' ORDER BY 1")))
        names << r.value(0).toString();
    return names;
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    // The missing indexes come back, the data stays as it was, a second run does nothing.
    void addsMissingIndexesOnce()
    {
        TestDatabase t;
        const QStringList complete = indexes(t.db());
        QVERIFY(complete.contains("IX_ESTFIC_CLIENTE"));
        insertProduct(t.db(), "000001", {{"NOME", "MARTELO"}});
        t.db().exec("DROP INDEX IX_ESTFIC_CLIENTE");
        t.db().exec("DROP INDEX IX_PRODUTOS_CODIGO");
        QCOMPARE(indexes(t.db()).size(), complete.size() - 2);

        const AdminRun first = upgrade(t);
        QVERIFY2(first.code == 0, qPrintable(first.out + first.err));
        QVERIFY(first.out.contains("Índice criado: IX_ESTFIC_CLIENTE em ESTFIC (CLIENTE)"));
        QVERIFY(first.out.contains("Índices: 2 criado(s)"));
        QCOMPARE(indexes(t.db()), complete);
        QCOMPARE(t.db().scalar("SELECT NOME FROM PRODUTOS WHERE CODIGO = '000001'").toString(), "MARTELO");
        // An older database gets the help topics that come with the program.
        const int topics = int(shippedHelpTopics().size());
        QVERIFY(first.out.contains(QStringLiteral("Tópicos de ajuda: %1 acrescentado(s).").arg(topics)));
        QCOMPARE(int(helpTopics(t.db()).size()), topics);

        const AdminRun second = upgrade(t);
        QCOMPARE(second.code, 0);
        QVERIFY(second.out.contains("Índices: 0 criado(s)") && second.out.contains(" 0 com erro."));
        QVERIFY(second.out.contains("Tópicos de ajuda: 0 acrescentado(s)."));
        QCOMPARE(indexes(t.db()), complete);
    }

    // A database made before the card's sums gets them, filled from its card, and they
    // follow the card from then on; a second run leaves them alone.
    void buildsTheCardSums()
    {
        TestDatabase t;
        Database &db = t.db();
        for (const char *drop : {"DROP TRIGGER ESTFIC_SALDOS", "DROP PROCEDURE ESTFIC_ACUMULA", "DROP TABLE ESTMES",
                                 "DROP TABLE ESTSALDO"})
            db.exec(QString::fromLatin1(drop));
        insertCard(db, "000001", QDate(2019, 3, 31), {{"ENTRADA", 10.0}});
        insertCard(db, "000001", QDate(2024, 2, 1), {{"SAIDA", 2.5}});
        insertCard(db, "000001", QDate(1999, 1, 1), {{"ENTRADA", 4.0}});
        insertCard(db, "000002", QDate(), {{"SAIDA", 1.0}});

        const AdminRun first = upgrade(t);
        QVERIFY2(first.code == 0, qPrintable(first.out + first.err));
        QVERIFY2(first.out.contains("Criado: ESTFIC_SALDOS") && first.out.contains("Saldos da ficha: 3 mês(es) de 2 "
                                                                                   "produto(s)."),
                 qPrintable(first.out));
        QVERIFY(indexes(db).contains("IX_ESTMES_MES"));
        QCOMPARE(db.unit([](Tx &tx) { return checkCardTotals(tx).off(); }), 0);
        insertCard(db, "000001", QDate(2019, 3, 1), {{"ENTRADA", 1.0}});
        db.exec("DELETE FROM ESTFIC WHERE CODIGO = '000002'");
        QCOMPARE(db.unit([](Tx &tx) { return checkCardTotals(tx).off(); }), 0);
        QCOMPARE(db.scalar("SELECT ENTRADA FROM ESTMES WHERE MES = '2019-03-01'").toDouble(), 11.0);

        const AdminRun second = upgrade(t);
        QCOMPARE(second.code, 0);
        QVERIFY2(!second.out.contains("Criado") && !second.out.contains("Saldos da ficha"), qPrintable(second.out));
        QCOMPARE(db.unit([](Tx &tx) { return checkCardTotals(tx).off(); }), 0);
    }

    // Another station on the shared database: the sums wait for it to close, and so do
    // their tables' indexes, with no other fault said; the next run alone makes them all.
    void cardSumsWaitForTheOtherStations()
    {
        if (!throughTestServer())
            QSKIP("another station on the same database needs the server (TAVRIN_TEST_SERVER=1)");
        TestDatabase t;
        for (const char *drop : {"DROP TRIGGER ESTFIC_SALDOS", "DROP PROCEDURE ESTFIC_ACUMULA", "DROP TABLE ESTMES",
                                 "DROP TABLE ESTSALDO"})
            t.db().exec(QString::fromLatin1(drop));
        auto station = t.connectAgain();
        const AdminRun refused = upgrade(t);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.startsWith("Os saldos da ficha não foram criados: há 1 outra(s) conexão(ões)") &&
                     refused.err.count(u'\n') == 1,
                 qPrintable(refused.err));
        QVERIFY2(refused.out.contains("Índices: 0 criado(s)") && refused.out.contains(" 1 com erro."),
                 qPrintable(refused.out));
        QVERIFY(!t.db().hasColumn("ESTMES", "MES"));

        station.reset();
        const AdminRun alone = upgrade(t);
        QVERIFY2(alone.code == 0, qPrintable(alone.out + alone.err));
        QVERIFY2(alone.out.contains("Criado: ESTFIC_SALDOS") && alone.out.contains("Índices: 3 criado(s)"),
                 qPrintable(alone.out));
    }

    // A unique index that duplicate rows prevent is reported; the others are still made.
    void duplicatesReportedNotFatal()
    {
        TestDatabase t;
        insertProduct(t.db(), "000001", {{"NOME", "A"}});
        insertProduct(t.db(), "000001", {{"NOME", "B"}});
        t.db().exec("DROP INDEX IX_ESTFIC_CLIENTE");
        QTemporaryFile schema;
        QVERIFY(schema.open());
        schema.write("CREATE TABLE X (ID INTEGER);\n"
                     "CREATE UNIQUE INDEX UX_PRODUTOS_CODIGO ON PRODUTOS (CODIGO);\n"
                     "CREATE INDEX IX_ESTFIC_CLIENTE ON ESTFIC (CLIENTE);\n");
        schema.close();
        const AdminRun r = upgrade(t, {"--schema", schema.fileName()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Índice único UX_PRODUTOS_CODIGO não criado: a tabela PRODUTOS tem valores "
                                "repetidos em (CODIGO)"),
                 qPrintable(r.err));
        QVERIFY(r.out.contains("Índices: 1 criado(s), 0 já existente(s), 1 com erro."));
        const QStringList now = indexes(t.db());
        QVERIFY(now.contains("IX_ESTFIC_CLIENTE"));
        QVERIFY(!now.contains("UX_PRODUTOS_CODIGO"));
        QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM PRODUTOS").toInt(), 2);
        QVERIFY(t.db().hasColumn("X", "ID")); // a table the database lacked is made too
    }

    // A database from before the NF-e import gets its two tables, their sequences and unique
    // keys; the rows already there stay, and a second run makes nothing.
    void addsMissingTablesOnce()
    {
        TestDatabase t;
        insertSupplier(t.db(), 5, "AURORA");
        for (const char *sql : {"DROP TABLE NFEIMPORTADA", "DROP TABLE NFEVINCULO", "DROP SEQUENCE NFEIMPORTADA",
                                "DROP SEQUENCE NFEVINCULO"})
            t.db().exec(sql);
        const AdminRun first = upgrade(t);
        QVERIFY2(first.code == 0, qPrintable(first.out + first.err));
        QVERIFY(first.out.contains("Tabela criada: NFEIMPORTADA"));
        QVERIFY(first.out.contains("Sequência criada: NFEVINCULO"));
        QVERIFY(first.out.contains("Tabelas e sequências: 4 criada(s), 0 com erro."));
        QVERIFY(indexes(t.db()).contains("UX_NFEIMPORTADA_CHAVE"));
        QCOMPARE(t.db().columnWidth("NFEVINCULO", "CPROD"), 60);
        QCOMPARE(t.db().nextId("NFEVINCULO"), 1);
        QCOMPARE(t.db().scalar("SELECT NOME FROM FORNECEDOR WHERE CODIGO = 5").toString(), "AURORA");

        const AdminRun second = upgrade(t);
        QCOMPARE(second.code, 0);
        QVERIFY(second.out.contains("Tabelas e sequências: 0 criada(s), 0 com erro."));
    }
};

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
