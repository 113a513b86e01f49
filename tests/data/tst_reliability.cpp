#include "FirebirdServer.h"
#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/Charset.h"
#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "data/FirebirdEnv.h"
#include "stock/Posting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavrin;
using tavrin::test::FirebirdServer;
using tavrin::test::TestDatabase;

namespace {
// A station that holds a lock on a product row and is then frozen: an isql session that
// changed the row and never commits, stopped with SIGSTOP.
class FrozenHolder {
public:
    FrozenHolder(const FirebirdServer &server, const QString &name, const QString &statement)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_USER"), server.user());
        env.insert(QStringLiteral("ISC_PASSWORD"), server.password());
        isql_.setProcessEnvironment(env);
        isql_.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), name});
        if (!isql_.waitForStarted(10000))
            return;
        isql_.write((statement + QStringLiteral(";\nSELECT 'LOCKED' FROM RDB$DATABASE;\n")).toUtf8());
        QElapsedTimer timer;
        timer.start();
        while (!output_.contains("LOCKED") && timer.elapsed() < 20000) {
            isql_.waitForReadyRead(200);
            output_ += isql_.readAllStandardOutput() + isql_.readAllStandardError();
        }
        if (output_.contains("LOCKED"))
            frozen_ = ::kill(static_cast<pid_t>(isql_.processId()), SIGSTOP) == 0;
    }
    ~FrozenHolder()
    {
        if (isql_.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(isql_.processId()), SIGCONT);
        isql_.kill();
        isql_.waitForFinished(5000);
    }
    bool frozen() const { return frozen_; }
    QString output() const { return QString::fromLocal8Bit(output_); }

private:
    QProcess isql_;
    QByteArray output_;
    bool frozen_ = false;
};

QString serverDatabase(FirebirdServer &server, const QString &file)
{
    QString error;
    if (!server.start(&error))
        return QString();
    const QString path = server.dataDir() + u'/' + file;
    createDatabase(path, QString::fromLatin1(TestDatabase::kInitialPassword));
    return path;
}
} // namespace

class TestReliability : public QObject {
    Q_OBJECT
private slots:
    // A station frozen inside a posting holds its product's row: another station waits a
    // bounded time, stores nothing and says the product is in use elsewhere.
    void lockHeldByAFrozenStationIsGivenUp()
    {
        FirebirdServer server;
        const QString path = serverDatabase(server, "travado.fdb");
        QVERIFY2(!path.isEmpty(), "servidor Firebird");
        const QString name = server.address() + u':' + path;
        Database db;
        db.open(name, server.user(), server.password());
        test::insertProduct(db, "000001", {{"ESTGERAL", 5.0}});
        test::insertProduct(db, "000002", {{"ESTGERAL", 5.0}});

        FrozenHolder holder(server, name, "UPDATE PRODUTOS SET ESTGERAL = 99 WHERE CODIGO = '000001'");
        QVERIFY2(holder.frozen(), qPrintable(holder.output()));
        db.lockWaitSeconds = 2;
        CardRow row;
        row.codigo = "000001";
        row.data = QDate(2009, 1, 2);
        QElapsedTimer timer;
        timer.start();
        try {
            LancarSaida(db, row, 1);
            QFAIL("posted over another station's lock");
        } catch (const RecordInUseError &e) {
            QVERIFY2(e.text().contains("000001") && e.text().contains("em uso em outro terminal"),
                     qPrintable(e.text()));
        }
        QVERIFY(timer.elapsed() < 30000); // given up, not waited for without end
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), 0);
        // Other products go on being posted meanwhile.
        row.codigo = "000002";
        LancarSaida(db, row, 1);
        QCOMPARE(db.scalar("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000002'").toDouble(), 4.0);
    }

    // After the server restarts, the next unit opens the connection again and runs; while
    // the server is away, a unit says so in Portuguese (an identifier is never "missing").
    void lostConnectionIsOpenedAgain()
    {
        FirebirdServer server;
        const QString path = serverDatabase(server, "reinicio.fdb");
        QVERIFY2(!path.isEmpty(), "servidor Firebird");
        Database db;
        db.open(server.address() + u':' + path, server.user(), server.password());
        test::insertProduct(db, "000001", {{"ESTGERAL", 5.0}});
        const int before = db.nextId("PRODUTO");

        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
        CardRow row;
        row.codigo = "000001";
        row.data = QDate(2009, 1, 2);
        LancarSaida(db, row, 1);
        QCOMPARE(db.scalar("SELECT ESTGERAL FROM PRODUTOS").toDouble(), 4.0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), 1);

        server.stop();
        try {
            db.nextId("PRODUTO");
            QFAIL("an identifier was drawn with the server away");
        } catch (const ServerUnreachableError &e) {
            QVERIFY2(e.text().contains("servidor do banco de dados") && !e.text().contains("vazia"),
                     qPrintable(e.text()));
        }
        QVERIFY_THROWS_EXCEPTION(ServerUnreachableError, LancarSaida(db, row, 1));

        QVERIFY2(server.restart(&error), qPrintable(error));
        QVERIFY(db.nextId("PRODUTO") > before);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), 1);
    }

    // A character the database's WIN1252 cannot hold is refused before anything is sent,
    // in Portuguese, and the unit stores nothing.
    void textsOutsideTheCharacterSetAreRefused()
    {
        TestDatabase t;
        Database &db = t.db();
        const QString emoji = QString::fromUtf8("PARAFUSO \xF0\x9F\x94\xA9");
        try {
            db.unit([&](Tx &tx) {
                tx.exec("UPDATE EMPRESA SET CIDADE = 'X'");
                tx.select("SELECT ID FROM PRODUTOS WHERE NOME LIKE ?", {emoji + u'%'});
            });
            QFAIL("an emoji was sent to the database");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains("não aceita") && !e.text().contains("transliterate"), qPrintable(e.text()));
        }
        QVERIFY(db.scalar("SELECT CIDADE FROM EMPRESA").isNull());
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec("UPDATE EMPRESA SET CIDADE = ?", {QString::fromUtf8("\xD0\x96")}));
        // What WIN1252 holds goes through, the euro sign and typographic quotes included.
        const QString accented = QString::fromUtf8("Ação “São” € – Ñ");
        db.exec("UPDATE EMPRESA SET CIDADE = ?", {accented});
        QCOMPARE(db.scalar("SELECT CIDADE FROM EMPRESA").toString(), accented);
        QCOMPARE(storableText(emoji + QString::fromUtf8("ç")), QString::fromUtf8("PARAFUSO ç"));
    }

    // The private lock folder is used only when it is the user's own and nobody else may
    // write in it.
    void privateLockFolder()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath("lock");
        QCOMPARE(privateLockFolderProblem(fresh), QString());
        QCOMPARE(QFileInfo(fresh).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(privateLockFolderProblem(fresh), QString()); // its own folder, again

        const QString open = dir.filePath("aberta");
        QDir().mkpath(open);
        ::chmod(QFile::encodeName(open).constData(), 0777);
        QVERIFY(privateLockFolderProblem(open).contains("outros usuários podem gravar"));

        const QString link = dir.filePath("atalho");
        QFile::link(fresh, link);
        QVERIFY(privateLockFolderProblem(link).contains("não é uma pasta"));

        if (::getuid() == 0) {
            const QString others = dir.filePath("alheia");
            QDir().mkpath(others);
            ::chmod(QFile::encodeName(others).constData(), 0700);
            QVERIFY(::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0);
            QVERIFY(privateLockFolderProblem(others).contains("pertence a outro usuário"));
        }
    }

    // The programs give the engine the user's own folder, never the shared /tmp/firebird,
    // and do not start with one that others may write in.
    void programsUseOnlyThePrivateLockFolder()
    {
        TAVRIN_EMBEDDED_ONLY("the lock folder is the embedded engine's");
        TestDatabase t;
        t.db().close();
        QTemporaryDir runtime;
        const QString folder = runtime.filePath(QStringLiteral("tavrin-firebird"));
        auto admin = [&] {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("FIREBIRD_LOCK"));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(qEnvironmentVariable("TAVRIN_BIN_DIR") + QStringLiteral("/tavrin-admin"),
                    {QStringLiteral("--data-dir"), t.dir(), QStringLiteral("verify-stock")});
            p.waitForFinished(60000);
            return std::pair{p.exitCode(), QString::fromUtf8(p.readAll())};
        };
        auto [code, output] = admin();
        QVERIFY2(code == 0, qPrintable(output));
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QVERIFY(QDir(folder).entryList(QDir::Files).contains(QStringLiteral("fb_init"))); // the engine used it

        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        std::tie(code, output) = admin();
        QCOMPARE(code, 1);
        QVERIFY2(output.contains(QStringLiteral("outros usuários podem gravar")), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"
