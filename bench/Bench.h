#pragma once
#include <QStringList>

#include <functional>

class QTextStream;

namespace tavrin::bench {

// A benchmark: gets its options, prints its figures; the last line is "NAME ratio R"
// where it compares two ways of doing the same work. Returns the exit code.
using BenchFunction = int (*)(const QStringList &args);
bool registerBench(const char *name, BenchFunction fn);

// The benchmark's figures go here (standard output).
QTextStream &out();
// The best of `runs` timings of `work`, in milliseconds.
double bestMs(int runs, const std::function<void()> &work);

// The value of "--name VALUE" in args, or the fallback.
QString option(const QStringList &args, const QString &name, const QString &fallback = QString());

// The database a benchmark works on, at `file`: a copy of `given`, or, when none is given,
// a new one filled with `products` products and `cardRows` stock-card rows. False (with
// the reason on stderr) when it cannot be made.
bool prepareDatabase(const QString &given, const QString &file, int products, int cardRows);
// The same, from the options every benchmark takes: --database, --products and --rows, with
// the benchmark's own defaults.
bool prepareDatabase(const QStringList &args, const QString &file, int defaultProducts, int defaultRows);

} // namespace tavrin::bench

#define TAVRIN_BENCH(name, fn)                                                                                         \
    namespace {                                                                                                        \
    const bool bench_registered_##fn = ::tavrin::bench::registerBench(name, fn);                                       \
    }
