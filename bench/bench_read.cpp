// Reading the stock card: its columns over many card rows through the data layer's
// Tx::forEach, beside the same rows read with the engine's object API straight in this
// benchmark, and beside isql-fb writing them to /dev/null. The bare read is also made over a
// UTF8 connection, to weigh the connection's character set (the columns are WIN1252).
//
//   tavrin-bench read [--database FILE] [--products N] [--rows N] [--runs N]
//
// A given database is copied first (twice: the bare side reads a copy of its own). Ours and
// the bare read take turns slice by slice within each pass; --runs rounds (7 unless given),
// and each side's median is what is printed.
#include "BareFirebird.h"
#include "Bench.h"

#include "data/Database.h"
#include "data/Errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using bench::out;

const QString kCardRows =
    QStringLiteral("SELECT ID, CODIGO, DATA, HISTORICO, ENTRADA, SAIDA, VALOR, NFISCAL, PEDIDO FROM ESTFIC");

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int runRead(const QStringList &args)
{
    const int runs = std::max(1, bench::option(args, QStringLiteral("--runs"), QStringLiteral("7")).toInt());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("read.fdb"));
    if (!bench::prepareDatabase(args, file, 20000, 1000000))
        return 1;
    // The bare side reads a copy of its own: the two reads taken in turns slice by slice
    // never find pages the other just brought in.
    const QString bareFile = dir.filePath(QStringLiteral("bare.fdb"));
    if (!QFile::copy(file, bareFile)) {
        QTextStream(stderr) << "não foi possível copiar " << file << "\n";
        return 1;
    }
    try {
        Database db;
        db.open(file, QStringLiteral("SYSDBA"), QString());
        auto bare = std::make_unique<bench::BareConnection>(bareFile, QStringLiteral("SYSDBA"), QString());
        auto bareUtf8 = std::make_unique<bench::BareConnection>(bareFile, QStringLiteral("SYSDBA"), QString(), "UTF8");
        qint64 rows = 0;
        double sink = 0;
        // Both read every column of every row into the values a program works with: numbers,
        // dates and texts, each column as its type (the integer columns as integers, as the
        // program's own reads take them).
        // Through RowView::at (the value in place) and through value() (a copy of it); two
        // loops written out, so that each is compiled for its own accessor.
        const auto oursRow = [&](const RowView &r) {
            sink += r.at(0).toInt() + r.at(4).toDouble() + r.at(5).toDouble() + r.at(6).toDouble() + r.at(7).toInt() +
                    r.at(8).toInt() + r.at(2).toDate().day() + r.at(1).toString().size() + r.at(3).toString().size();
        };
        const auto bareRow = [&](const bench::BareRow &r) {
            sink += r.number(0) + r.number(4) + r.number(5) + r.number(6) + r.number(7) + r.number(8) +
                    r.date(2).day() + r.text(1).size() + r.text(3).size();
        };
        const auto ours = [&] {
            rows = 0;
            db.readUnit([&](Tx &tx) {
                tx.forEach(kCardRows, {}, [&](const RowView &r) {
                    oursRow(r);
                    ++rows;
                    return true;
                });
            });
        };
        const auto oursCopying = [&] {
            rows = 0;
            db.readUnit([&](Tx &tx) {
                tx.forEach(kCardRows, {}, [&](const RowView &r) {
                    sink += r.value(0).toInt() + r.value(4).toDouble() + r.value(5).toDouble() + r.value(6).toDouble() +
                            r.value(7).toInt() + r.value(8).toInt() + r.value(2).toDate().day() +
                            r.value(1).toString().size() + r.value(3).toString().size();
                    ++rows;
                    return true;
                });
            });
        };
        const auto bareRead = [&](bench::BareConnection &c) {
            rows = 0;
            c.begin(true);
            bench::BareStatement &st = c.statement(kCardRows);
            c.run(st, {}, [&](const bench::BareRow &r) {
                bareRow(r);
                ++rows;
            });
            c.commit();
        };
        const auto straight = [&] { bareRead(*bare); };
        const auto straightUtf8 = [&] { bareRead(*bareUtf8); };
        // Ours and the bare read in turns within one pass: ours reads kSlice rows, then the
        // bare cursor reads the same number of its rows, and so on; each side's clock runs
        // only while it reads. A burst of the machine's other work lasts far longer than a
        // slice, so it falls on both sides alike.
        constexpr int kSlice = 10000;
        const auto inTurns = [&](double &oursMs, double &bareMs) {
            QElapsedTimer clock;
            qint64 mark = 0, oursNs = 0, bareNs = 0;
            const auto charge = [&](qint64 &side) {
                const qint64 now = clock.nsecsElapsed();
                side += now - mark;
                mark = now;
            };
            clock.start();
            bare->begin(true);
            std::unique_ptr<bench::BareConnection::Cursor> cursor = bare->open(bare->statement(kCardRows), {});
            bool bareDone = false;
            qint64 bareRows = 0;
            const auto bareSlice = [&] {
                for (int k = 0; k < kSlice && !bareDone; ++k) {
                    if (!cursor->next())
                        bareDone = true;
                    else {
                        bareRow(cursor->row());
                        ++bareRows;
                    }
                }
            };
            charge(bareNs);
            rows = 0;
            db.readUnit([&](Tx &tx) {
                tx.forEach(kCardRows, {}, [&](const RowView &r) {
                    oursRow(r);
                    if (++rows % kSlice == 0) {
                        charge(oursNs);
                        bareSlice();
                        charge(bareNs);
                    }
                    return true;
                });
            });
            charge(oursNs);
            while (!bareDone)
                bareSlice();
            cursor.reset();
            bare->commit();
            charge(bareNs);
            if (bareRows != rows)
                throw DbError(QStringLiteral("os dois lados leram %1 e %2 linhas").arg(rows).arg(bareRows));
            oursMs = oursNs / 1e6;
            bareMs = bareNs / 1e6;
        };
        ours();
        straight(); // warm the cache
        // Rounds of: the two sides in turns, then the copying read, and the bare read over each
        // connection character set, one pass each; the median of each side counts.
        std::vector<double> oursRuns, copyingRuns, bareRuns, win1252Runs, utf8Runs, ratios;
        for (int i = 0; i < runs; ++i) {
            double o = 0, b = 0;
            inTurns(o, b);
            oursRuns.push_back(o);
            bareRuns.push_back(b);
            copyingRuns.push_back(bench::bestMs(1, oursCopying));
            win1252Runs.push_back(bench::bestMs(1, straight));
            utf8Runs.push_back(bench::bestMs(1, straightUtf8));
            ratios.push_back(o / b);
        }
        const double oursMs = median(oursRuns), copyingMs = median(copyingRuns), bareMs = median(bareRuns),
                     win1252Ms = median(win1252Runs), utf8Ms = median(utf8Runs);
        const qint64 n = std::max<qint64>(rows, 1);
        // isql-fb writing the same rows out, as a yardstick from the engine's own tools: a
        // process of its own, so the file is let go first.
        db.close();
        bare.reset();
        bareUtf8.reset();
        QProcess isql;
        isql.setStandardOutputFile(QStringLiteral("/dev/null"));
        QElapsedTimer timer;
        timer.start();
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                               QStringLiteral("-ch"), QStringLiteral("WIN1252"), file});
        isql.waitForStarted();
        isql.write((kCardRows + QStringLiteral(";\n")).toLatin1());
        isql.closeWriteChannel();
        isql.waitForFinished(-1);
        const double isqlMs = timer.nsecsElapsed() / 1e6;
        const QByteArray isqlErrors = isql.readAllStandardError().trimmed();
        if (isql.exitCode() != 0 || !isqlErrors.isEmpty()) {
            QTextStream(stderr) << "isql-fb: " << isqlErrors << "\n";
            return 1;
        }
        Q_UNUSED(sink);
        auto us = [&](double ms) { return QString::number(ms * 1000.0 / double(n), 'f', 2); };
        out() << n << " card rows of 9 columns, µs per row (median of " << runs
              << " rounds): ours (Tx::forEach, RowView::at) " << us(oursMs) << " and object API straight " << us(bareMs)
              << " in turns, " << kSlice << " rows at a time; isql-fb to /dev/null " << us(isqlMs) << Qt::endl;
        std::sort(ratios.begin(), ratios.end());
        out() << "ours over straight round by round: " << QString::number(ratios.front(), 'f', 2) << " to "
              << QString::number(ratios.back(), 'f', 2) << "; a pass of its own: ours through RowView::value "
              << us(copyingMs) << Qt::endl;
        out() << "connection character set, object API straight, a pass of its own, µs per row: WIN1252 "
              << us(win1252Ms) << ", UTF8 " << us(utf8Ms) << Qt::endl;
        out() << "read ratio " << QString::number(oursMs / bareMs, 'f', 2) << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

TAVRIN_BENCH("read", runRead)
