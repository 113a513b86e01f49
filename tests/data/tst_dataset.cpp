#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/SharedDatasets.h"
#include "data/TableDataset.h"

#include <QTest>

using namespace tavrin;
using tavrin::test::TestDatabase;

namespace {
void addFamily(Database &db, int code, const QString &name)
{
    test::insertRow(db, "TIPOS", "Tipo", {{"CODIGO", code}, {"NOME", name}});
}

QString storedName(Database &db, int code)
{
    return db.scalar("SELECT NOME FROM TIPOS WHERE CODIGO = ?", {code}).toString();
}

QStringList column(const TableDataset &ds, const QString &name)
{
    QStringList values;
    for (int r = 0; r < ds.count(); ++r)
        values << ds.valueAt(r, name).toString();
    return values;
}
} // namespace

class TestDataset : public QObject {
    Q_OBJECT
private slots:
    // The rows in memory follow the database: a unit that fails takes the dataset's change
    // back with it, the edit still pending, so nothing typed is lost.
    void postInsideFailingUnit()
    {
        TestDatabase t;
        Database &db = t.db();
        addFamily(db, 1, "FERRAGENS");
        TableDataset families(db, "TIPOS", "Tipo", "CODIGO");
        families.open();
        families.setValue("NOME", "TINTAS");
        QVERIFY_THROWS_EXCEPTION(Error, db.unit([&](Tx &) {
            families.post();
            throw Error("falhou depois");
        }));
        QCOMPARE(storedName(db, 1), QString("FERRAGENS"));
        QCOMPARE(families.state(), TableDataset::State::Edit);
        QCOMPARE(families.value("NOME").toString(), QString("TINTAS")); // still pending
        families.cancel();
        QCOMPARE(families.value("NOME").toString(), QString("FERRAGENS"));

        // A new row posted inside the failing unit stays new (not stored, not lost).
        families.insert();
        families.setValue("CODIGO", 2);
        families.setValue("NOME", "ELETRICA");
        QVERIFY_THROWS_EXCEPTION(Error, db.unit([&](Tx &) {
            families.post();
            throw Error("falhou depois");
        }));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TIPOS").toInt(), 1);
        QCOMPARE(families.state(), TableDataset::State::Insert);
        families.post();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TIPOS").toInt(), 2);
        QCOMPARE(families.state(), TableDataset::State::Browse);

        // A delete inside a failing unit leaves the row in the dataset too.
        QVERIFY_THROWS_EXCEPTION(Error, db.unit([&](Tx &) {
            families.remove();
            throw Error("falhou depois");
        }));
        QCOMPARE(families.count(), 2);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TIPOS").toInt(), 2);
    }

    // A unit rerun after a conflict stores the dataset's change again (no lost update).
    void postInsideRetriedUnit()
    {
        TestDatabase t;
        Database &db = t.db();
        auto other = t.connectAgain();
        addFamily(db, 1, "FERRAGENS");
        TableDataset families(db, "TIPOS", "Tipo", "CODIGO");
        families.open();
        families.setValue("NOME", "TINTAS");
        int attempts = 0;
        db.unit([&](Tx &tx) {
            ++attempts;
            tx.scalar("SELECT SCL5 FROM EMPRESA");
            families.post();
            if (attempts == 1)
                other->exec("UPDATE EMPRESA SET SCL5 = 1");
            tx.exec("UPDATE EMPRESA SET SCL5 = 2"); // conflicts on the first run
        });
        QCOMPARE(attempts, 2);
        QCOMPARE(storedName(db, 1), QString("TINTAS"));
        QCOMPARE(families.state(), TableDataset::State::Browse);
        QCOMPARE(families.value("NOME").toString(), QString("TINTAS"));
    }

    // "Novo" and then another row, or "Novo" twice: the untouched row is not stored with
    // only its ID (on the users screen it became a blank user in the login list).
    void untouchedNewRowIsDiscarded()
    {
        TestDatabase t;
        Database &db = t.db();
        SharedDatasets tables(db);
        TableDataset &users = tables.TabSenha;
        users.open();
        QCOMPARE(users.count(), 1);
        users.insert();
        users.first();
        QCOMPARE(users.count(), 1);
        users.insert();
        users.insert();
        QCOMPARE(users.count(), 2); // one new row, the first one discarded
        users.post();
        QCOMPARE(users.count(), 1);
        QCOMPARE(users.state(), TableDataset::State::Browse);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM BRENVIK").toInt(), 1);
        // Typed into, it is stored.
        users.insert();
        users.setValue("NOME", "CAIXA");
        users.insert();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM BRENVIK").toInt(), 2);
        users.cancel();
        QCOMPARE(users.count(), 2);
    }

    void updateOrDeleteOfARowDeletedElsewhere()
    {
        TestDatabase t;
        Database &db = t.db();
        auto other = t.connectAgain();
        addFamily(db, 1, "FERRAGENS");
        addFamily(db, 2, "TINTAS");
        addFamily(db, 3, "ELETRICA");
        TableDataset families(db, "TIPOS", "Tipo", "CODIGO");
        families.open();
        other->exec("DELETE FROM TIPOS WHERE CODIGO IN (1, 2)");
        families.setValue("NOME", "OUTRO NOME");
        try {
            families.post();
            QFAIL("an update of a deleted row was shown as stored");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains("não existe mais"), qPrintable(e.text()));
        }
        QCOMPARE(families.state(), TableDataset::State::Browse);
        QCOMPARE(column(families, "NOME"), QStringList{"ELETRICA"}); // read again
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TIPOS").toInt(), 1);

        other->exec("DELETE FROM TIPOS");
        try {
            families.remove();
            QFAIL("a delete of a deleted row was shown as done");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains("não existe mais"), qPrintable(e.text()));
        }
        QCOMPARE(families.count(), 0);
    }

    // With list columns the rows are read narrow and each row's other columns when asked
    // for: what is shown, edited, stored, located and rolled back is the whole row.
    void listColumnsReadTheRestOnDemand()
    {
        TestDatabase t;
        Database &db = t.db();
        for (int i = 1; i <= 3; ++i)
            db.exec("INSERT INTO TIPOS (ID, CODIGO, NOME, QUANT, VALOR) VALUES (?, ?, ?, ?, ?)",
                    {i, 10 * i, QStringLiteral("FAMILIA %1").arg(i), double(i), 1.5 * i});
        TableDataset ds(db, "TIPOS", "TIPO", "CODIGO");
        ds.setListColumns({"CODIGO", "NOME"});
        ds.open();
        QCOMPARE(ds.count(), 3);
        QCOMPARE(ds.valueAt(2, "VALOR").toDouble(), 4.5); // read when asked for
        ds.setCurrent(1);
        QCOMPARE(ds.value("QUANT").toDouble(), 2.0);
        // An edit of a list column keeps the columns not listed.
        ds.setValue("NOME", "MUDADA");
        ds.post();
        QCOMPARE(db.scalar("SELECT QUANT FROM TIPOS WHERE ID = 2").toDouble(), 2.0);
        QCOMPARE(db.scalar("SELECT NOME FROM TIPOS WHERE ID = 2").toString(), QString("MUDADA"));
        // An edit of a column not listed, on a row not yet read whole.
        ds.setCurrent(0);
        ds.setValue("VALOR", 9.0);
        ds.post();
        QCOMPARE(db.scalar("SELECT VALOR FROM TIPOS WHERE ID = 1").toDouble(), 9.0);
        QCOMPARE(db.scalar("SELECT NOME FROM TIPOS WHERE ID = 1").toString(), QString("FAMILIA 1"));
        // Located by a column not listed.
        QVERIFY(ds.locate("QUANT", 3.0));
        QCOMPARE(ds.value("CODIGO").toInt(), 30);
        // A failing unit brings the row back as it stood, whole.
        ds.refresh();
        QVERIFY_THROWS_EXCEPTION(Error, db.unit([&](Tx &) {
            ds.setCurrent(1);
            ds.setValue("VALOR", 7.0);
            ds.post();
            throw Error("interrompido");
        }));
        ds.cancel();
        ds.setCurrent(1);
        QCOMPARE(ds.value("VALOR").toDouble(), 3.0);
        QCOMPARE(ds.value("NOME").toString(), QString("MUDADA"));
        QCOMPARE(db.scalar("SELECT VALOR FROM TIPOS WHERE ID = 2").toDouble(), 3.0);
    }

    // The kit components of one kit, in the order asked for; a new row belongs to the kit.
    void keyFilterAndSort()
    {
        TestDatabase t;
        Database &db = t.db();
        for (const auto &[kit, part] : {std::pair{"K1", "000003"}, {"K2", "000009"}, {"K1", "000001"}})
            db.exec("INSERT INTO KITPROD (CODIGO, CODPROD, QUANT) VALUES (?, ?, 1)",
                    {QString::fromLatin1(kit), QString::fromLatin1(part)});
        SharedDatasets tables(db);
        TableDataset &parts = tables.TabKitProd;
        parts.open();
        QCOMPARE(parts.count(), 3);
        tables.filterKitComponents(" K1 ");
        QCOMPARE(column(parts, "CODPROD"), (QStringList{"000003", "000001"})); // table order
        parts.setSort({"CODPROD"});
        QCOMPARE(column(parts, "CODPROD"), (QStringList{"000001", "000003"}));
        parts.setSort({"CODPROD DESC"});
        QCOMPARE(column(parts, "CODPROD"), (QStringList{"000003", "000001"}));

        parts.insert();
        QCOMPARE(parts.value("CODIGO").toString(), QString("K1"));
        parts.setValue("CODPROD", "000002");
        parts.post();
        parts.refresh();
        QCOMPARE(column(parts, "CODPROD"), (QStringList{"000003", "000002", "000001"}));
        QCOMPARE(db.scalar("SELECT CODIGO FROM KITPROD WHERE CODPROD = '000002'").toString(), QString("K1"));

        tables.filterKitComponents(QString(11, u'K')); // longer than the column: no row, no error
        QCOMPARE(parts.count(), 0);
        parts.clearFilter();
        QCOMPARE(parts.count(), 4);
        QVERIFY_THROWS_EXCEPTION(DbError, parts.setSort({"CODPROD; DROP TABLE KITPROD"}));
        QVERIFY_THROWS_EXCEPTION(DbError, parts.setSort({"NAOEXISTE"}));
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
