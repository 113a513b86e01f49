/*
 * Runs the benchmark named by the first command-line argument, hands it the arguments after the
 * name and returns its result as the exit code. Benchmarks enter a table of names and functions
 * through registerBench, which has to happen before main looks the name up. The other functions
 * are shared helpers that read options, keep the shortest of several timings, and provide a
 * database file, either newly built or copied.
 */
#include "Bench.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/DemoData.h"
#include "data/FirebirdEnv.h"
#include "data/Regional.h"
#include "stock/CardTotals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#if TAVRIN_BENCH_SCREENS
#include <QApplication>
#endif
#include <QMap>
#include <QTextStream>

#include <algorithm>

namespace tavrin::bench {

namespace {
QMap<QString, BenchFunction> &benches()
{
    // Created on first use, so registration during static initialisation works whichever source
    // file is initialised first.
    static QMap<QString, BenchFunction> map;
    return map;
}
} // namespace

bool registerBench(const char *name, BenchFunction fn)
{
    benches().insert(QString::fromLatin1(name), fn);
    return true;
}

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

double bestMs(int runs, const std::function<void()> &work)
{
    // Any real timing is below this start value; with no runs it is returned as it is.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    // A name that stands last, with no value after it, gives the fallback.
    const int i = args.indexOf(name);
    return (i >= 0 && i + 1 < args.size()) ? args[i + 1] : fallback;
}

bool prepareDatabase(const QString &given, const QString &file, int products, int cardRows)
{
    try {
        if (given.isEmpty()) {
            QTextStream(stdout) << "building " << products << " products and " << cardRows << " card rows..."
                                << Qt::endl;
            createDatabase(file, QStringLiteral("BENCH1"));
            Database db;
            db.open(file, QStringLiteral("SYSDBA"), QString());
            buildBenchDatabase(db, products, cardRows, {},
                               [](Database &d) { d.unit([](Tx &tx) { rebuildCardTotals(tx); }); });
        } else if (!QFile::copy(given, file)) {
            QTextStream(stderr) << "não foi possível copiar " << given << "\n";
            return false;
        }
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return false;
    }
    // A copy takes over the permissions of its source, so one made from a read-only file has to be
    // made writable before a benchmark can change it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool prepareDatabase(const QStringList &args, const QString &file, int defaultProducts, int defaultRows)
{
    return prepareDatabase(option(args, QStringLiteral("--database")), file,
                           option(args, QStringLiteral("--products"), QString::number(defaultProducts)).toInt(),
                           option(args, QStringLiteral("--rows"), QString::number(defaultRows)).toInt());
}

} // namespace tavrin::bench

int main(int argc, char **argv)
{
    try {
        tavrin::prepareFirebirdEnvironment();
    } catch (const tavrin::Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    // Qt picks its platform when the application object is constructed, so this must come first. A
    // value already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#if TAVRIN_BENCH_SCREENS
    // Built with the screen support, which brings the widgets: the screens benchmark needs them.
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    tavrin::Regional::setCurrent(tavrin::Regional::brazilian());
    const QStringList args = app.arguments().mid(1);
    auto &all = tavrin::bench::benches();
    // A missing or unknown name returns 2, apart from the 1 used for failures.
    if (args.isEmpty() || !all.contains(args.first())) {
        QTextStream(stderr) << "uso: tavrin-bench NOME [opções]\nNOMEs: " << all.keys().join(QStringLiteral(", "))
                            << "\n";
        return 2;
    }
    return all.value(args.first())(args.mid(1));
}
