#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "stock/Posting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using namespace tavrin;
using tavrin::test::templateDatabase;

namespace {
// The test runs itself again inside a user and mount namespace of its own, where it may put
// a small filesystem of its own under the database.
const char *kSmallDisk = "TAVRIN_SMALL_DISK";

bool mountSmallDisk(const QString &dir, qint64 bytes, bool again)
{
    const QByteArray options = "size=" + QByteArray::number((bytes + 4095) / 4096 * 4096);
    return ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", again ? MS_REMOUNT : 0, options.constData()) ==
           0;
}

CardRow exitOf(const char *code)
{
    CardRow row;
    row.codigo = QString::fromLatin1(code);
    row.data = QDate(2009, 1, 2);
    return row;
}
} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    // The disk under the database fills up in the middle of a unit that holds a product's
    // row: the operator reads that the disk is full and nothing was stored, the row is let go
    // at once, and as soon as there is room again this station and another post on the same
    // product without a restart.
    void fullDiskEndsTheUnitAndFreesItsRows()
    {
        TAVRIN_EMBEDDED_ONLY("the small disk is mounted under a local file in this process's namespace");
        if (!qEnvironmentVariableIsSet(kSmallDisk)) {
            QTemporaryDir dir;
            QProcess self;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            QDir(dir.path()).mkdir(QStringLiteral("disk"));
            QDir(dir.path())
                .mkdir(QStringLiteral("lock"),
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            env.insert(QString::fromLatin1(kSmallDisk), dir.filePath(QStringLiteral("disk")));
            // The engine's lock files of this process, where only this user namespace writes.
            env.insert(QStringLiteral("FIREBIRD_LOCK"), dir.filePath(QStringLiteral("lock")));
            self.setProcessEnvironment(env);
            self.setProcessChannelMode(QProcess::MergedChannels);
            self.start(QStringLiteral("unshare"),
                       {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                        QCoreApplication::applicationFilePath(), QStringLiteral("fullDiskEndsTheUnitAndFreesItsRows")});
            QVERIFY(self.waitForFinished(300000));
            const QString output = QString::fromUtf8(self.readAll());
            if (output.contains(QLatin1String("unshare: ")))
                QSKIP(qPrintable(QStringLiteral("no private filesystem can be made here: ") + output.trimmed()));
            QVERIFY2(self.exitStatus() == QProcess::NormalExit && self.exitCode() == 0, qPrintable(output));
            return;
        }

        const QString dir = qEnvironmentVariable(kSmallDisk);
        const QString path = dir + QStringLiteral("/estoque.fdb");
        const qint64 size = QFileInfo(templateDatabase()).size();
        QVERIFY2(mountSmallDisk(dir, size + 256 * 1024, false), "tmpfs");
        QVERIFY(QFile::copy(templateDatabase(), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        Database db;
        db.open(path, QStringLiteral("SYSDBA"), QString());
        db.lockWaitSeconds = 2;
        test::insertProduct(db, "000001", {{"ESTGERAL", 10.0}});
        try {
            db.unit([](Tx &tx) {
                tx.exec("UPDATE PRODUTOS SET ESTGERAL = ESTGERAL - 1 WHERE CODIGO = '000001'");
                const QByteArray picture(64 * 1024, 'x');
                for (int i = 1; i <= 200; ++i)
                    tx.exec("INSERT INTO FOTOS (ID, CODIGO, FOTO) VALUES (?, '000001', ?)", {i, picture});
            });
            QFAIL("12 MB went onto a disk with room for 256 KB");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), QString("Disco cheio no servidor (ou no computador do banco); nada foi gravado."));
        }

        QVERIFY(mountSmallDisk(dir, 64 * 1024 * 1024, true));
        Database other;
        other.open(path, QStringLiteral("SYSDBA"), QString());
        other.lockWaitSeconds = 2;
        LancarSaida(other, exitOf("000001"), 1);
        LancarSaida(db, exitOf("000001"), 1);
        QCOMPARE(db.scalar("SELECT ESTGERAL FROM PRODUTOS").toDouble(), 8.0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), 2);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM FOTOS").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
