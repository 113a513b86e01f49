#include "FirebirdServer.h"
#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

using namespace tavrin;
using tavrin::test::FirebirdServer;
using tavrin::test::TestDatabase;

namespace {

// Long enough to be stopped halfway: every pair and triple of the system's domains.
const QString kLongCount = QStringLiteral("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C");

const QString kTakeOne = QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = ESTGERAL - 1 WHERE CODIGO = '000001'");

double stock(Database &db)
{
    return db.scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000001'")).toDouble();
}

// Another station's unit on its own thread: it changes product 000001, says so, then does
// what `meanwhile` does (wait, or read for long) before it ends the way `commit` says.
class Holder {
public:
    Holder(std::unique_ptr<Database> db, bool commit, std::function<void(Database &)> meanwhile)
        : db_(std::move(db)), thread_([this, commit, meanwhile] {
              try {
                  db_->unit([&](Tx &tx) {
                      tx.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 99 WHERE CODIGO = '000001'"));
                      locked_.release();
                      meanwhile(*db_);
                      if (!commit)
                          throw Error(QStringLiteral("desfeito"));
                  });
              } catch (const Error &) {
              }
              locked_.release(); // never left waiting when the change itself failed
          })
    {
        locked_.acquire();
    }
    ~Holder() { thread_.join(); }
    Database &db() { return *db_; }

private:
    std::unique_ptr<Database> db_;
    QSemaphore locked_;
    std::thread thread_;
};

// Runs `work` on a thread of its own and cancels `db` until it ends; returns the text of the
// error the work ended with (empty when it ended well).
QString cancelled(Database &db, const std::function<void()> &work)
{
    std::atomic<bool> over = false;
    QString failure;
    std::thread worker([&] {
        try {
            work();
        } catch (const Error &e) {
            failure = e.text();
        }
        over = true;
    });
    QThread::msleep(300); // well inside the statement
    while (!over) {
        db.cancel();
        QThread::msleep(20);
    }
    worker.join();
    return failure;
}

} // namespace

class TestWaits : public QObject {
    Q_OBJECT
private slots:
    // A station that ends its change while another waits for the row: committed, the waiting
    // unit runs again on the stored value; rolled back, it goes on at once. Nothing is
    // reported in use.
    void holderEndingDuringTheWait_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<double>("expected");
        QTest::newRow("committed") << true << 98.0;
        QTest::newRow("rolled back") << false << 4.0;
    }
    void holderEndingDuringTheWait()
    {
        QFETCH(bool, commit);
        QFETCH(double, expected);
        TestDatabase t;
        test::insertProduct(t.db(), "000001", {{"ESTGERAL", 5.0}});
        {
            Holder holder(t.connectAgain(), commit, [](Database &) { QThread::msleep(1500); });
            t.db().lockWaitSeconds = 10;
            t.db().unit([&](Tx &tx) { tx.exec(kTakeOne); });
        }
        QCOMPARE(stock(t.db()), expected);
    }

    // A holder that keeps the row (idle in its transaction, or busy with a long read inside
    // it) is given up: the unit says the record is in use and stores nothing; other rows go
    // on being written.
    void holderKeepingTheRow_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::newRow("idle holder") << false;
        QTest::newRow("holder running a statement") << true;
    }
    void holderKeepingTheRow()
    {
        QFETCH(bool, busy);
        TestDatabase t;
        test::insertProduct(t.db(), "000001", {{"ESTGERAL", 5.0}});
        test::insertProduct(t.db(), "000002", {{"ESTGERAL", 5.0}});
        std::atomic<bool> refused = false, readOver = false;
        {
            Holder holder(t.connectAgain(), false, [&](Database &db) {
                if (busy) {
                    try {
                        db.scalar(kLongCount); // inside the holder's unit: its row stays locked
                    } catch (const CancelledError &) {
                    }
                    readOver = true;
                } else {
                    while (!refused)
                        QThread::msleep(20);
                }
            });
            t.db().lockWaitSeconds = 1;
            try {
                t.db().unit([&](Tx &tx) {
                    tx.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 0 WHERE CODIGO = '000002'"));
                    tx.exec(kTakeOne);
                });
                QFAIL("wrote over a row another station holds");
            } catch (const RecordInUseError &e) {
                QVERIFY2(e.text().contains("em uso em outro terminal"), qPrintable(e.text()));
            }
            refused = true;
            if (busy)
                while (!readOver) {
                    holder.db().cancel();
                    QThread::msleep(20);
                }
        }
        QCOMPARE(stock(t.db()), 5.0);
        QCOMPARE(t.db().scalar("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000002'").toDouble(), 5.0);
        t.db().unit([&](Tx &tx) { tx.exec(kTakeOne); });
        QCOMPARE(stock(t.db()), 4.0);
    }

    // A holder the waiting station cannot see in the monitoring tables (it is logged in as
    // another database user than SYSDBA) is waited for one second more, not a whole second
    // wait: each attempt's own lock wait is read inside it.
    void holderKeepingTheRowSeenOrNot_data()
    {
        QTest::addColumn<QString>("waiter");
        QTest::addColumn<int>("recheckWait");
        QTest::newRow("waiter sees the holder (SYSDBA)") << "SYSDBA" << 0;
        QTest::newRow("waiter of another user") << "CAIXA" << 1;
    }
    void holderKeepingTheRowSeenOrNot()
    {
        QFETCH(QString, waiter);
        QFETCH(int, recheckWait);
        const QString file = test::testServer().dataDir() + QStringLiteral("/usuarios-%1.fdb").arg(waiter);
        QVERIFY(QFile::copy(test::templateDatabase(), file));
        const test::DatabaseAccess sysdba = test::serverAccessTo(file);
        const QString password = QStringLiteral("c%1").arg(QRandomGenerator::global()->generate() % 1000000000u);
        executeStatements(sysdba.name, sysdba.user, sysdba.password,
                          {QStringLiteral("CREATE OR ALTER USER CAIXA PASSWORD '%1'").arg(password),
                           QStringLiteral("GRANT ALL ON PRODUTOS TO CAIXA"),
                           QStringLiteral("GRANT ALL ON GRAVACOES TO CAIXA")});
        auto holderDb = std::make_unique<Database>();
        sysdba.open(*holderDb);
        test::insertProduct(*holderDb, "000001", {{"ESTGERAL", 5.0}});
        Database db;
        db.open(sysdba.name, waiter, waiter == QLatin1String("SYSDBA") ? sysdba.password : password);
        db.lockWaitSeconds = 2;
        std::atomic<bool> refused = false;
        QList<int> waits;
        {
            Holder holder(std::move(holderDb), false, [&](Database &) {
                while (!refused)
                    QThread::msleep(20);
            });
            try {
                db.unit([&](Tx &tx) {
                    waits << tx.scalar(QStringLiteral("SELECT MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS "
                                                      "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION"))
                                 .toInt();
                    tx.exec(kTakeOne);
                });
                QFAIL("wrote over a row another station holds");
            } catch (const RecordInUseError &e) {
                QVERIFY2(e.text().contains("em uso em outro terminal"), qPrintable(e.text()));
            }
            refused = true;
        }
        QCOMPARE(waits, (QList<int>{2, recheckWait}));
        QCOMPARE(stock(db), 5.0);
    }

    // A long statement is stopped halfway, embedded and through a server: the unit ends with
    // "Operação cancelada.", what it wrote before is undone, and the connection goes on
    // working (reading and writing).
    void cancelStopsTheRunningStatement_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("embedded") << false;
        QTest::newRow("through a server") << true;
    }
    void cancelStopsTheRunningStatement()
    {
        QFETCH(bool, server);
        TestDatabase t;
        FirebirdServer fb;
        std::unique_ptr<Database> served;
        if (server) {
            QString error;
            QVERIFY2(fb.start(&error), qPrintable(error));
            const QString file = fb.dataDir() + QStringLiteral("/cancelar.fdb");
            createDatabase(file, QString::fromLatin1(TestDatabase::kInitialPassword));
            served = std::make_unique<Database>();
            served->open(fb.address() + u':' + file, fb.user(), fb.password());
        }
        Database &db = server ? *served : t.db();
        db.cancel(); // idle: nothing to stop, and nothing left to stop the next unit
        test::insertProduct(db, "000001", {{"ESTGERAL", 5.0}});

        QVariant count;
        const QString failure = cancelled(db, [&] {
            db.unit([&](Tx &tx) {
                tx.exec(kTakeOne);
                count = tx.scalar(kLongCount);
                tx.exec(kTakeOne);
            });
        });
        QCOMPARE(failure, QStringLiteral("Operação cancelada."));
        QVERIFY(!count.isValid());
        QCOMPARE(stock(db), 5.0);
        db.unit([&](Tx &tx) { tx.exec(kTakeOne); });
        QCOMPARE(stock(db), 4.0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM RDB$DATABASE").toInt(), 1);
    }

    // Cancelled while it streams rows to the program, a read stops at the next row.
    void cancelStopsAStreamingRead()
    {
        TestDatabase t;
        Database &db = t.db();
        int rows = 0;
        const QString failure = cancelled(db, [&] {
            db.readUnit([&](Tx &tx) {
                tx.forEach(QStringLiteral("SELECT A.RDB$FIELD_NAME FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C"), {},
                           [&](const RowView &) {
                               ++rows;
                               return true;
                           });
            });
        });
        QCOMPARE(failure, QStringLiteral("Operação cancelada."));
        QVERIFY(rows > 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM RDB$DATABASE").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWaits)
#include "tst_waits.moc"
