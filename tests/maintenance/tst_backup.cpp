// Backup and restore through gbak on the embedded engine, and the rewrite that clears a
// converted password's old text out of the file.
#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/Passwords.h"
#include "maintenance/Backup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// A few hundred card rows, so that a backup is long enough to be cut short.
void fill(Database &db, int rows)
{
    insertProduct(db, QStringLiteral("000001"), {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO")}});
    db.unit([&](Tx &tx) {
        for (int i = 0; i < rows; ++i)
            tx.insert(QStringLiteral("ESTFIC"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("EstFic"))},
                                                 {QStringLiteral("CODIGO"), QStringLiteral("000001")},
                                                 {QStringLiteral("DATA"), QDate(2024, 1, 1).addDays(i)},
                                                 {QStringLiteral("HISTORICO"), QStringLiteral("MOVIMENTO %1").arg(i)},
                                                 {QStringLiteral("ENTRADA"), 1.5}});
    });
}

DatabaseTarget targetOf(const TestDatabase &t)
{
    return DatabaseTarget{t.path(), QStringLiteral("SYSDBA"), QString()};
}

RowCounts countsAt(const QString &path)
{
    Database db;
    db.open(path, QStringLiteral("SYSDBA"), QString());
    return rowCounts(db);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEveryRowAndThePreviousFile()
    {
        TestDatabase t;
        fill(t.db(), 40);
        const RowCounts before = rowCounts(t.db());
        t.db().close();

        const QString fbk = t.dir() + QStringLiteral("/backups/copia.fbk");
        const BackupResult r = backupDatabase(targetOf(t), fbk);
        QCOMPARE(r.rows, before);
        QCOMPARE(r.rows.value(QStringLiteral("ESTFIC")), 40);
        QVERIFY(QFileInfo::exists(fbk));
        QVERIFY(!QFileInfo::exists(fbk + QStringLiteral(".parcial")));
        QCOMPARE(QFileInfo(fbk).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

        {
            Database db;
            db.open(t.path(), QStringLiteral("SYSDBA"), QString());
            db.exec(QStringLiteral("DELETE FROM ESTFIC"));
        }
        const RowCounts restored = restoreDatabase(fbk, targetOf(t));
        QCOMPARE(restored, before);
        QCOMPARE(countsAt(t.path()), before);
        const RowCounts previous = countsAt(t.path() + QStringLiteral(".anterior"));
        QCOMPARE(previous.value(QStringLiteral("ESTFIC")), 0);
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".restaurando")));
    }

    void damagedBackupIsRefusedAndNothingReplaced_data()
    {
        QTest::addColumn<int>("keepPercent");
        QTest::newRow("cut in half") << 50;
        QTest::newRow("cut near the end") << 97;
        QTest::newRow("empty") << 0;
    }
    void damagedBackupIsRefusedAndNothingReplaced()
    {
        QFETCH(int, keepPercent);
        TestDatabase t;
        fill(t.db(), 400);
        t.db().close();
        const QString fbk = t.dir() + QStringLiteral("/copia.fbk");
        backupDatabase(targetOf(t), fbk);
        {
            QFile f(fbk);
            QVERIFY(f.resize(f.size() * keepPercent / 100));
        }
        const RowCounts database = countsAt(t.path());
        try {
            restoreDatabase(fbk, targetOf(t));
            QFAIL("a damaged backup was restored");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(QLatin1String("danificada ou incompleta")), qPrintable(e.text()));
            QVERIFY(e.text().contains(QStringLiteral("nada foi substituído")));
        }
        QCOMPARE(countsAt(t.path()), database);
        QCOMPARE(database.value(QStringLiteral("ESTFIC")), 400);
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".anterior")));
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".restaurando")));
    }

    void restoreOverADatabaseInUseIsRefused()
    {
        TestDatabase t;
        fill(t.db(), 5);
        t.db().close();
        const QString fbk = t.dir() + QStringLiteral("/copia.fbk");
        backupDatabase(targetOf(t), fbk);

        auto station = t.connectAgain(); // another station has it open
        QCOMPARE(attachmentsOfOthers(targetOf(t)), 1);
        try {
            restoreDatabase(fbk, targetOf(t));
            QFAIL("restored over a database in use");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(QLatin1String("em uso")), qPrintable(e.text()));
        }
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".anterior")));
        QCOMPARE(station->scalar(QStringLiteral("SELECT COUNT(*) FROM ESTFIC")).toInt(), 5);
        // gbak is another program: the embedded engine keeps the file for this one.
        try {
            backupDatabase(targetOf(t), t.dir() + QStringLiteral("/outra.fbk"));
            QFAIL("backed up a file another program holds");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("aberto por outro programa")), qPrintable(e.text()));
        }
        QVERIFY(!QFileInfo::exists(t.dir() + QStringLiteral("/outra.fbk")));
        station.reset();
        QCOMPARE(attachmentsOfOthers(targetOf(t)), 0);
    }

    // A converted clear password leaves its text in the file's free space until the
    // protect-passwords command rewrites the file.
    void protectPasswordsLeavesNoClearTextInTheFile()
    {
        TestDatabase t;
        const QByteArray secret = "SEGREDOQWZ";
        insertRow(t.db(), QStringLiteral("BRENVIK"), QStringLiteral("SENHA"),
                  {{QStringLiteral("NOME"), QStringLiteral("CAIXA")},
                   {QStringLiteral("SENHA"), QString::fromLatin1(secret)},
                   {QStringLiteral("MASTER"), QStringLiteral("N")},
                   {QStringLiteral("CODVEND"), 1}});
        t.db().close();
        QVERIFY(fileBytes(t.path()).contains(secret));

        QProcess admin;
        admin.setProcessChannelMode(QProcess::MergedChannels);
        admin.start(qEnvironmentVariable("TAVRIN_BIN_DIR") + QStringLiteral("/tavrin-admin"),
                    {QStringLiteral("--data-dir"), t.dir(), QStringLiteral("protect-passwords")});
        QVERIFY(admin.waitForFinished(120000));
        const QString output = QString::fromUtf8(admin.readAll());
        QVERIFY2(admin.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("1 senha(s) convertida(s)")), qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("reescrito")), qPrintable(output));

        QVERIFY(!fileBytes(t.path()).contains(secret));
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".anterior")));
        Database db;
        db.open(t.path(), QStringLiteral("SYSDBA"), QString());
        const QString stored = db.scalar(QStringLiteral("SELECT SENHA FROM BRENVIK WHERE NOME = 'CAIXA'")).toString();
        QVERIFY(isProtectedPassword(stored));
        QVERIFY(passwordMatches(stored, QString::fromLatin1(secret)));
        QCOMPARE(QDir(t.dir()).entryList({QStringLiteral("reescrita-*")}, QDir::Dirs).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
