#include "DroppingRelay.h"
#include "FirebirdServer.h"
#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "stock/Posting.h"

#include <QTest>

#include <memory>

using namespace tavrin;
using tavrin::test::DroppingRelay;
using tavrin::test::FirebirdServer;
using tavrin::test::TestDatabase;

namespace {
enum class Drop { Answer, Request };

CardRow exitOf(const char *code)
{
    CardRow row;
    row.codigo = QString::fromLatin1(code);
    row.data = QDate(2009, 1, 2);
    return row;
}

// Card rows and stock of the one product.
std::pair<int, double> stockOf(Database &db)
{
    return {db.scalar("SELECT COUNT(*) FROM ESTFIC").toInt(), db.scalar("SELECT ESTGERAL FROM PRODUTOS").toDouble()};
}
} // namespace

class TestLostCommit : public QObject {
    Q_OBJECT
    FirebirdServer server_;
    int databases_ = 0;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server_.start(&error), qPrintable(error));
    }

    // A station whose connection breaks while it commits a posting, through a relay that
    // breaks it at the chosen moment. The posting stands on the card exactly once and the
    // operator hears what is true: stored (said as a plain success), rerun when the commit
    // never reached the server, or "check the card" when the server cannot be asked.
    void brokenCommitIsNeverDoubled_data()
    {
        QTest::addColumn<Drop>("drop");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("error");
        QTest::newRow("reply lost") << Drop::Answer << false << 1 << QString();
        QTest::newRow("reply lost, server out of reach")
            << Drop::Answer << true << 1
            << QString("Não foi possível confirmar se o movimento foi gravado; confira a ficha do produto.");
        QTest::newRow("request lost") << Drop::Request << false << 2 << QString();
    }
    void brokenCommitIsNeverDoubled()
    {
        QFETCH(Drop, drop);
        QFETCH(bool, refused);
        QFETCH(int, runs);
        QFETCH(QString, error);
        const QString path = server_.dataDir() + QStringLiteral("/lost%1.fdb").arg(++databases_);
        createDatabase(path, QString::fromLatin1(TestDatabase::kInitialPassword));
        DroppingRelay relay(server_.port());
        Database db;
        db.open(QStringLiteral("127.0.0.1/%1:%2").arg(relay.port()).arg(path), server_.user(), server_.password());
        test::insertProduct(db, "000001", {{"ESTGERAL", 10.0}});

        int ran = 0;
        db.beforeCommit = [&] {
            if (++ran > 1)
                return;
            relay.refuseConnections(refused);
            if (drop == Drop::Answer)
                relay.dropAtNextAnswer();
            else
                relay.dropAtNextRequest();
        };
        QString told;
        try {
            LancarSaida(db, exitOf("000001"), 1);
        } catch (const DbError &e) {
            told = e.text();
            QVERIFY2(dynamic_cast<const UnconfirmedCommitError *>(&e), qPrintable(told));
        }
        db.beforeCommit = {};
        QCOMPARE(relay.drops(), 1);
        QCOMPARE(told, error);
        QCOMPARE(ran, runs);

        // The station works on as soon as the server answers again.
        relay.refuseConnections(false);
        QCOMPARE(stockOf(db), std::pair(1, 9.0));
        LancarSaida(db, exitOf("000001"), 1);
        QCOMPARE(stockOf(db), std::pair(2, 8.0));
    }

    // Tokens older than a day go after a station's first unit that changes data (opening
    // writes nothing); the recent ones stay. A station on the embedded engine writes none (its
    // commit's answer cannot be lost on the way).
    void oldTokensArePruned()
    {
        TestDatabase t;
        const auto other = t.connectAgain();
        const QString touch = QStringLiteral("UPDATE EMPRESA SET EMPRESA = EMPRESA");
        // The two old rows planted here (through a server the units write tokens of their own).
        const QString planted = QStringLiteral("SELECT COUNT(*) FROM GRAVACOES WHERE MOMENTO < "
                                               "DATEADD(-1 HOUR TO CURRENT_TIMESTAMP)");
        t.db().exec(touch); // this connection's first unit: its prune is spent
        t.db().exec("INSERT INTO GRAVACOES (TOKEN, MOMENTO) VALUES (?, DATEADD(-25 HOUR TO CURRENT_TIMESTAMP))",
                    {QString(32, u'a')});
        t.db().exec("INSERT INTO GRAVACOES (TOKEN, MOMENTO) VALUES (?, DATEADD(-23 HOUR TO CURRENT_TIMESTAMP))",
                    {QString(32, u'b')});
        QCOMPARE(t.db().scalar(planted).toInt(), 2);
        QCOMPARE(other->scalar(planted).toInt(), 2); // connecting pruned nothing
        other->exec(touch);
        QCOMPARE(other->scalar(planted).toInt(), 1);
        QVERIFY(other->scalar("SELECT 1 FROM GRAVACOES WHERE TOKEN = ?", {QString(32, u'a')}).isNull());
        QVERIFY(!other->scalar("SELECT 1 FROM GRAVACOES WHERE TOKEN = ?", {QString(32, u'b')}).isNull());
    }
};

QTEST_GUILESS_MAIN(TestLostCommit)
#include "tst_lostcommit.moc"
