#pragma once
#include <QStringList>

namespace tavrin::bench {

// A benchmark: gets its options, prints its figures; the last line is "NAME ratio R"
// where it compares two ways of doing the same work. Returns the exit code.
using BenchFunction = int (*)(const QStringList &args);
bool registerBench(const char *name, BenchFunction fn);

// The value of "--name VALUE" in args, or the fallback.
QString option(const QStringList &args, const QString &name, const QString &fallback = QString());

} // namespace tavrin::bench

#define TAVRIN_BENCH(name, fn) \
    namespace {                \
    const bool bench_registered_##fn = ::tavrin::bench::registerBench(name, fn); \
    }
