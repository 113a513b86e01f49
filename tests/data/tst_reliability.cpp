#include "FirebirdServer.h"
#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "stock/Posting.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <signal.h>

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
};

QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"
