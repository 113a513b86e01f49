#pragma once
// What every fuzz target shares: Brazilian regional settings, the input as text, and a
// check that stops the run (so libFuzzer keeps the input) when a property does not hold.
#include "data/Regional.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavrin::fuzz {

// The bytes as typed text: UTF-8, where any byte sequence gives some text.
inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

[[noreturn]] inline void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "property failed: %s [%s]\n", what, detail.toUtf8().constData());
    std::abort();
}

#define FUZZ_CHECK(cond, detail)                                                                                       \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::tavrin::fuzz::fail(#cond, (detail));                                                                     \
    } while (0)

} // namespace tavrin::fuzz

// Each target is one source file including this once: libFuzzer calls this before the inputs.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    tavrin::Regional::setCurrent(tavrin::Regional::brazilian());
    return 0;
}
