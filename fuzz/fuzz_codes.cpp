// Product code normalisation: stable when applied again, a whole number gets at least six
// digits, and the result never has surrounding blanks.
#include "FuzzSupport.h"

#include "data/Helpers.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed = fuzz::text(data, size);
    const QString code = normaliseProductCode(typed);
    FUZZ_CHECK(normaliseProductCode(code) == code, typed + QStringLiteral(" -> ") + code);
    FUZZ_CHECK(code == code.trimmed(), typed + QStringLiteral(" -> ") + code);
    const QString t = typed.trimmed();
    bool whole = !t.isEmpty() && t.size() <= 18;
    for (const QChar c : t)
        whole = whole && c >= u'0' && c <= u'9';
    if (whole)
        FUZZ_CHECK(code.size() >= 6, typed + QStringLiteral(" -> ") + code);
    (void)PadRight(typed, static_cast<int>(size % 64));
    (void)Replicate(typed.left(8), static_cast<int>(size % 16));
    return 0;
}
