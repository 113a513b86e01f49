// Backup and restore through gbak (on the local file, or through the test server), and the rewrite that clears a
// converted password's old text out of the file.
#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/Passwords.h"
#include "maintenance/Backup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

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
    const DatabaseAccess a = t.access();
    return DatabaseTarget{a.name, a.user, a.password};
}

RowCounts countsAt(const QString &path)
{
    Database db;
    accessTo(path).open(db);
    return rowCounts(db);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A restore that must be refused with `expected` in its message, leaving the database as it
// was and nothing of the restore beside it.
void refusedLeavesDatabase(const TestDatabase &t, const QString &fbk, const QString &expected,
                           bool withoutChecksum = false)
{
    const RowCounts before = countsAt(t.path());
    try {
        restoreDatabase(fbk, targetOf(t), {}, withoutChecksum);
        QFAIL("restored");
    } catch (const Error &e) {
        QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("nada foi substituído")), qPrintable(e.text()));
    }
    QCOMPARE(countsAt(t.path()), before);
    QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".anterior")));
    QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".restaurando")));
}

// A database of `rows` card rows, closed, and its backup "copia.fbk" beside it.
QString backedUp(TestDatabase &t, int rows)
{
    fill(t.db(), rows);
    t.db().close();
    const QString fbk = t.dir() + QStringLiteral("/copia.fbk");
    backupDatabase(targetOf(t), fbk);
    return fbk;
}

const QString kNotMatching = QStringLiteral("não confere com a sua soma de verificação");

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
        // Everything the backup writes is its owner's from its creation: checked while the
        // copy is still partial, before the trial restore.
        QFile::Permissions partialMode, folderMode;
        const BackupResult r = backupDatabase(targetOf(t), fbk, [&](const QString &line) {
            if (line.startsWith(QLatin1String("Conferindo"))) {
                partialMode = QFileInfo(fbk + QStringLiteral(".parcial")).permissions();
                folderMode = QFileInfo(t.dir() + QStringLiteral("/backups")).permissions();
            }
        });
        QCOMPARE(partialMode & (kOwnerOnly | kOthers), kOwnerOnly);
        QCOMPARE(folderMode & kOthers, 0);
        QCOMPARE(r.rows, before);
        QCOMPARE(r.rows.value(QStringLiteral("ESTFIC")), 40);
        QVERIFY(QFileInfo::exists(fbk));
        QVERIFY(!QFileInfo::exists(fbk + QStringLiteral(".parcial")));
        for (const QString &file : {fbk, checksumFileOf(fbk)})
            QCOMPARE(QFileInfo(file).permissions() & (kOwnerOnly | kOthers), kOwnerOnly);

        // The side file: sha256sum checks the copy with it, and it holds the rows checked.
        QProcess sum;
        sum.setWorkingDirectory(t.dir() + QStringLiteral("/backups"));
        sum.setProcessChannelMode(QProcess::MergedChannels);
        sum.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("copia.fbk.sha256")});
        QVERIFY(sum.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(sum.readAll()).trimmed(), QStringLiteral("copia.fbk: OK"));
        QCOMPARE(sum.exitCode(), 0);
        const auto side = readChecksumFile(fbk);
        QVERIFY(side);
        QCOMPARE(side->rows, before);
        QCOMPARE(side->sha256, sha256OfFile(fbk));

        {
            Database db;
            t.access().open(db);
            db.exec(QStringLiteral("DELETE FROM ESTFIC"));
        }
        const RowCounts restored = restoreDatabase(fbk, targetOf(t));
        QCOMPARE(restored, before);
        QCOMPARE(countsAt(t.path()), before);
        const RowCounts previous = countsAt(t.path() + QStringLiteral(".anterior"));
        QCOMPARE(previous.value(QStringLiteral("ESTFIC")), 0);
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".restaurando")));
    }

    // A cut copy: refused by its digest; restored without the check, gbak refuses it.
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
        const QString fbk = backedUp(t, 400);
        {
            QFile f(fbk);
            QVERIFY(f.resize(f.size() * keepPercent / 100));
        }
        refusedLeavesDatabase(t, fbk, kNotMatching);
        refusedLeavesDatabase(t, fbk, QStringLiteral("danificada ou incompleta"), true);
        QCOMPARE(countsAt(t.path()).value(QStringLiteral("ESTFIC")), 400);
    }

    // Single bytes flipped all over a good copy: not one of them is restored.
    void flippedBytesAreNeverRestored()
    {
        TestDatabase t;
        const QString fbk = backedUp(t, 200);
        const QByteArray good = fileBytes(fbk);
        QVERIFY(good.size() > 1000);
        constexpr int kFlips = 30;
        for (int i = 0; i < kFlips; ++i) {
            QByteArray bad = good;
            const qsizetype at = (good.size() - 1) * i / (kFlips - 1);
            bad[at] = char(bad[at] ^ (1 << (i % 8)));
            writeBytes(fbk, bad);
            refusedLeavesDatabase(t, fbk, kNotMatching);
        }
        writeBytes(fbk, good);
        QCOMPARE(restoreDatabase(fbk, targetOf(t)).value(QStringLiteral("ESTFIC")), 200);
    }

    // The rows restored are checked against the side file before anything is replaced; a copy
    // with no side file is restored only when asked to, after a warning.
    void rowsAndMissingSideFile()
    {
        TestDatabase t;
        const QString fbk = backedUp(t, 40);
        const QString side = checksumFileOf(fbk);
        const QByteArray sideText = fileBytes(side);
        QVERIFY(sideText.contains("\n# ESTFIC 40\n"));
        writeBytes(side, QByteArray(sideText).replace("\n# ESTFIC 40\n", "\n# ESTFIC 41\n"));
        refusedLeavesDatabase(t, fbk, QStringLiteral("ESTFIC: 41 na cópia, 40 restaurados"));

        QVERIFY(QFile::remove(side));
        refusedLeavesDatabase(t, fbk, QStringLiteral("--sem-verificacao"));
        QStringList lines;
        const RowCounts rows = restoreDatabase(
            fbk, targetOf(t), [&](const QString &line) { lines << line; }, true);
        QCOMPARE(rows.value(QStringLiteral("ESTFIC")), 40);
        QVERIFY2(lines.value(0).startsWith(QStringLiteral("Aviso: a cópia")), qPrintable(lines.join(u'\n')));
    }

    // No room for the restored database: the message names the folder's fault, not the copy.
    void fullDiskIsNamedAsSuch()
    {
        TAVRIN_EMBEDDED_ONLY("the file size limit is this computer's gbak's, which writes the file");
        TestDatabase t;
        const QString fbk = backedUp(t, 40);
        // gbak inherits a file size limit below the size of the restored database.
        struct rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        small.rlim_cur = 1800 * 1024;
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString message;
        try {
            restoreDatabase(fbk, targetOf(t));
        } catch (const Error &e) {
            message = e.text();
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        QVERIFY2(message.contains(QStringLiteral("não há espaço em disco em ") + t.dir()), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("danificada")), qPrintable(message));
        QCOMPARE(countsAt(t.path()).value(QStringLiteral("ESTFIC")), 40);
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".restaurando")));
    }

    void restoreOverADatabaseInUseIsRefused()
    {
        TestDatabase t;
        const QString fbk = backedUp(t, 5);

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
        station.reset();
        QCOMPARE(attachmentsOfOthers(targetOf(t)), 0);
    }

    // gbak is another program: the embedded engine keeps the file for the one that has it open.
    void backupOfAFileThisProgramHoldsIsRefused()
    {
        TAVRIN_EMBEDDED_ONLY("a local file held by this process");
        TestDatabase t;
        fill(t.db(), 5);
        try {
            backupDatabase(targetOf(t), t.dir() + QStringLiteral("/outra.fbk"));
            QFAIL("backed up a file another program holds");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("aberto por outro programa")), qPrintable(e.text()));
        }
        QVERIFY(!QFileInfo::exists(t.dir() + QStringLiteral("/outra.fbk")));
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
        t.access().open(db);
        const QString stored = db.scalar(QStringLiteral("SELECT SENHA FROM BRENVIK WHERE NOME = 'CAIXA'")).toString();
        QVERIFY(isProtectedPassword(stored));
        QVERIFY(passwordMatches(stored, QString::fromLatin1(secret)));
        QCOMPARE(QDir(t.dir()).entryList({QStringLiteral("reescrita-*")}, QDir::Dirs).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
