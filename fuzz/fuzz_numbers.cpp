// Typed numbers: the reader and IsFloat agree; what reads as a number is finite and its
// shown form reads back as the same number.
#include "FuzzSupport.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"

#include <cmath>

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed = fuzz::text(data, size);
    const auto n = parseNumber(typed);
    FUZZ_CHECK(IsFloat(typed) == (n ? QStringLiteral("S") : QStringLiteral("N")), typed);
    const double v = toNumberOr0(typed);
    if (!n) {
        FUZZ_CHECK(v == 0, typed);
        return 0;
    }
    FUZZ_CHECK(std::isfinite(*n), typed);
    FUZZ_CHECK(v == *n, typed);
    const QString shown = formatGeneral(*n);
    const auto back = parseNumber(shown);
    FUZZ_CHECK(back.has_value(), typed + QStringLiteral(" -> ") + shown);
    FUZZ_CHECK(*back == *n || std::fabs(*back - *n) <= std::fabs(*n) * 1e-14, typed + QStringLiteral(" -> ") + shown);
    return 0;
}
