// A physical count read by a bar-code reader on a large database: each read stored and its
// product's line computed again (what the count screen does on every Enter of the reader),
// one read after the other, against the bare insert of the same read row in a unit of its
// own.
//
//   tavrin-bench count [--database FILE] [--products N] [--rows N] [--reads N]
//
// A given database is copied first; the reads go into its copy only.
#include "Bench.h"

#include "data/Database.h"
#include "stock/Counting.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

using namespace tavrin;
using bench::out;

double percentile(std::vector<double> ms, double p)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    const size_t at = std::min(ms.size() - 1, size_t(p * double(ms.size() - 1) + 0.5));
    return ms[at];
}

int countBench(const QStringList &args)
{
    const int reads = std::max(1, bench::option(args, QStringLiteral("--reads"), QStringLiteral("1000")).toInt());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("count.fdb"));
    if (!bench::prepareDatabase(args, file, 20000, 1000000))
        return 1;
    try {
        Database db;
        db.open(file, QStringLiteral("SYSDBA"), QString());
        std::vector<QString> codes;
        for (const auto &r : db.select(QStringLiteral("SELECT CODIGO FROM PRODUTOS ORDER BY ID")))
            codes.push_back(r.value(0).toString().trimmed());
        if (codes.empty()) {
            QTextStream(stderr) << "the database has no products\n";
            return 1;
        }
        // A shelf: a few hundred products, each read several times, as a count goes.
        QRandomGenerator rng(20261219);
        std::vector<QString> shelf;
        for (int i = 0; i < std::min<int>(300, int(codes.size())); ++i)
            shelf.push_back(codes[rng.bounded(int(codes.size()))]);

        const int id =
            createCount(db, QDate::currentDate(), QStringLiteral("BENCH"), QString(), QStringLiteral("BENCH"));
        const CountHeader count = *readCount(db, id);
        std::vector<double> readMs, bareMs;
        QElapsedTimer t;
        for (int i = 0; i < reads; ++i) {
            const QString &code = shelf[size_t(rng.bounded(int(shelf.size())))];
            t.start();
            const CountRead r = registerRead(db, id, code, 1, QStringLiteral("BENCH"));
            (void)countLine(db, count, r.codigo);
            readMs.push_back(double(t.nsecsElapsed()) / 1e6);

            // The same row written bare, in a unit of its own.
            t.start();
            db.unit([&](Tx &tx) {
                tx.exec(QStringLiteral("INSERT INTO CONTAGEMITEM (ID, CONTAGEM, CODIGO, QUANT, LIDO, USUARIO, MOMENTO) "
                                       "VALUES (GEN_ID(CONTAGEMITEM, 1), ?, ?, 1, ?, 'BENCH', ?)"),
                        {id + 1, code, code, QDateTime::currentDateTime()});
            });
            bareMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const double p99 = percentile(readMs, 0.99), bareP99 = percentile(bareMs, 0.99);
        out() << "bare insert: " << reads << " reads, p99 " << QString::number(bareP99, 'f', 2) << " ms\n";
        out() << "median " << QString::number(percentile(readMs, 0.5), 'f', 2) << " ms, max "
              << QString::number(percentile(readMs, 1.0), 'f', 2) << " ms\n";
        out() << "count: " << reads << " reads, p99 " << QString::number(p99, 'f', 2) << " ms\n";
        out() << "count ratio " << QString::number(p99 / std::max(bareP99, 1e-6), 'f', 2) << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

TAVRIN_BENCH("count", countBench)
