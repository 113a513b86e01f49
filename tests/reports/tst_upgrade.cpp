// tavrin-admin upgrade-database, run as the installer runs it, on a database made before
// some of the schema's indexes.
#include "support/FixtureRows.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

// Runs the command on the fixture's file, with the connection closed meanwhile (the
// embedded engine opens a file in one process at a time).
Run upgrade(TestDatabase &t, const QStringList &extra = {})
{
    t.db().close();
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tavrin-admin"),
            QStringList{QStringLiteral("--data-dir"), t.dir(), QStringLiteral("upgrade-database"),
                        QStringLiteral("--database"), t.path()} +
                extra);
    Run r;
    if (p.waitForFinished(60000)) {
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
    }
    t.db().open(t.path(), QStringLiteral("SYSDBA"), QString());
    return r;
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

        const Run first = upgrade(t);
        QVERIFY2(first.code == 0, qPrintable(first.out + first.err));
        QVERIFY(first.out.contains("Índice criado: IX_ESTFIC_CLIENTE em ESTFIC (CLIENTE)"));
        QVERIFY(first.out.contains("Índices: 2 criado(s)"));
        QCOMPARE(indexes(t.db()), complete);
        QCOMPARE(t.db().scalar("SELECT NOME FROM PRODUTOS WHERE CODIGO = '000001'").toString(), "MARTELO");

        const Run second = upgrade(t);
        QCOMPARE(second.code, 0);
        QVERIFY(second.out.contains("Índices: 0 criado(s)") && second.out.contains(" 0 com erro."));
        QCOMPARE(indexes(t.db()), complete);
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
        const Run r = upgrade(t, {"--schema", schema.fileName()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Índice único UX_PRODUTOS_CODIGO não criado: a tabela PRODUTOS tem valores "
                                "repetidos em (CODIGO)"),
                 qPrintable(r.err));
        QVERIFY(r.out.contains("Índices: 1 criado(s), 0 já existente(s), 1 com erro."));
        const QStringList now = indexes(t.db());
        QVERIFY(now.contains("IX_ESTFIC_CLIENTE"));
        QVERIFY(!now.contains("UX_PRODUTOS_CODIGO"));
        QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM PRODUTOS").toInt(), 2);
        QVERIFY(!t.db().hasColumn("X", "ID")); // only indexes are taken from the schema
    }
};

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
