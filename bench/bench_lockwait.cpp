// How long a station waits for a product another station keeps locked: a holder changes the
// product's row and never commits; the station posts an exit of the product again and again
// and is refused each time. Waits at a lock wait of 2 s and of 10 s with a holder idle in its
// transaction, and a few at 2 s with a holder busy with a long read inside it. Then, through a
// private loopback server, a few at 2 s and 10 s by a station logged in as another database
// user than the holder, who cannot see the holder's transaction in the monitoring tables.
//
//   tavrin-bench lockwait [--waits N]
#include "BareFirebird.h"
#include "Bench.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "stock/Posting.h"

#if TAVRIN_BENCH_SERVER
#include "FirebirdServer.h"
#endif

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <optional>
#include <thread>

namespace {

using namespace tavrin;
using bench::out;

struct Waits {
    double least = 1e300, most = 0, sum = 0;
    int count = 0, refused = 0;
    QString line() const
    {
        return QStringLiteral("%1 waits, %2 refused as in use; s min %3, mean %4, max %5")
            .arg(count)
            .arg(refused)
            .arg(least, 0, 'f', 2)
            .arg(sum / std::max(1, count), 0, 'f', 2)
            .arg(most, 0, 'f', 2);
    }
};

// Posts an exit of the locked product `count` times (fewer when `stop` comes true first).
Waits timeWaits(Database &db, const CardRow &row, int count, const std::atomic<bool> &stop)
{
    Waits w;
    for (; w.count < count && !stop; ++w.count) {
        QElapsedTimer timer;
        timer.start();
        try {
            LancarSaida(db, row, 1);
        } catch (const RecordInUseError &) {
            ++w.refused;
        }
        const double s = timer.nsecsElapsed() / 1e9;
        w.least = std::min(w.least, s);
        w.most = std::max(w.most, s);
        w.sum += s;
    }
    return w;
}

// An exit of the product the holder keeps locked.
CardRow lockedExit()
{
    CardRow row;
    row.codigo = QStringLiteral("000001");
    row.data = QDate::currentDate();
    return row;
}

// Waits of `db` at N = 2 and N = 10 for a product the holder keeps locked, each line labelled
// `label`. Returns the longest at N = 10, or nothing when a posting went through.
std::optional<double> timeAtTwoAndTen(Database &db, int waits, const QString &label)
{
    const CardRow row = lockedExit();
    const std::atomic<bool> never = false;
    double worst10 = 0;
    for (const int n : {2, 10}) {
        db.lockWaitSeconds = n;
        const Waits w = timeWaits(db, row, waits, never);
        out() << "N=" << n << label << ": " << w.line() << Qt::endl;
        if (w.refused != w.count) {
            QTextStream(stderr) << "a posting went through a lock another station held\n";
            return std::nullopt;
        }
        if (n == 10)
            worst10 = w.most;
    }
    return worst10;
}

#if TAVRIN_BENCH_SERVER
// The waits through a server by station CAIXA (a database user with rights on every table and
// sequence, but not SYSDBA) while SYSDBA holds the product. Returns the longest wait at
// N = 10, or nothing when something failed.
std::optional<double> timeUnseenHolder(const QString &file, int waits)
{
    test::FirebirdServer fb;
    QString error;
    if (!fb.start(&error)) {
        QTextStream(stderr) << "servidor Firebird: " << error << "\n";
        return std::nullopt;
    }
    // The embedded engine has let the file go; the server gets a copy of its own.
    const QString served = fb.dataDir() + QStringLiteral("/lockwait.fdb");
    QFile::copy(file, served);
    QFile::setPermissions(served, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString name = fb.address() + u':' + served;
    const QString password = QStringLiteral("c%1").arg(QRandomGenerator::global()->generate() % 1000000000u);
    QStringList grants{QStringLiteral("CREATE OR ALTER USER CAIXA PASSWORD '%1'").arg(password)};
    {
        Database owner;
        owner.open(name, fb.user(), fb.password());
        for (const Record &r : owner.select(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
            grants << QStringLiteral("GRANT ALL ON %1 TO CAIXA").arg(r.value(0).toString());
        for (const Record &r : owner.select(QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
            grants << QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO CAIXA").arg(r.value(0).toString());
    }
    executeStatements(name, fb.user(), fb.password(), grants);
    Database station;
    station.open(name, QStringLiteral("CAIXA"), password);
    bench::BareConnection holder(name, fb.user(), fb.password());
    holder.begin();
    holder.run(holder.statement(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 99 WHERE CODIGO = '000001'")), {});
    const std::optional<double> worst10 =
        timeAtTwoAndTen(station, waits, QStringLiteral(", station of another user through the server"));
    holder.rollback();
    return worst10;
}
#endif

int runLockwait(const QStringList &args)
{
    const int waits = std::max(1, bench::option(args, QStringLiteral("--waits"), QStringLiteral("20")).toInt());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lockwait.fdb"));
    try {
        createDatabase(file, QStringLiteral("BENCH1"));
        Database db;
        db.open(file, QStringLiteral("SYSDBA"), QString());
        db.unit([](Tx &tx) {
            tx.insert(QStringLiteral("PRODUTOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("PRODUTO"))},
                                                   {QStringLiteral("CODIGO"), QStringLiteral("000001")},
                                                   {QStringLiteral("ESTGERAL"), 5.0}});
        });
        bench::BareConnection holder(file, QStringLiteral("SYSDBA"), QString());
        holder.begin();
        holder.run(holder.statement(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 99 WHERE CODIGO = '000001'")), {});
        const std::optional<double> embedded = timeAtTwoAndTen(db, waits, QString());
        if (!embedded)
            return 1;
        double worst10 = *embedded;
        holder.rollback();

        // A holder busy inside its transaction: a long read after its change.
        Database busy;
        busy.open(file, QStringLiteral("SYSDBA"), QString());
        std::atomic<bool> changed = false, over = false;
        std::thread station([&] {
            try {
                busy.unit([&](Tx &tx) {
                    tx.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 99 WHERE CODIGO = '000001'"));
                    changed = true;
                    tx.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, "
                                             "RDB$FIELDS D"));
                });
            } catch (const Error &) {
            }
            over = true;
        });
        while (!changed && !over)
            QThread::msleep(10);
        db.lockWaitSeconds = 2;
        const Waits w = timeWaits(db, lockedExit(), std::max(1, waits / 4), over);
        while (!over) {
            busy.cancel();
            QThread::msleep(20);
        }
        station.join();
        out() << "N=2, holder busy with a read: " << w.line() << Qt::endl;
        busy.close();
        db.close();
#if TAVRIN_BENCH_SERVER
        const std::optional<double> unseen = timeUnseenHolder(file, std::max(1, waits / 4));
        if (!unseen)
            return 1;
        worst10 = std::max(worst10, *unseen);
#else
        out() << "station of another user through a server: not measured (built without test support)" << Qt::endl;
#endif
        out() << "lockwait: max " << QString::number(worst10, 'f', 2) << " s at N=10" << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

TAVRIN_BENCH("lockwait", runLockwait)
