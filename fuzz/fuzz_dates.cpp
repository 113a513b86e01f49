// Typed dates: the reader, IsDate and the SQL forms agree, and only digits and separators
// make a date.
#include "FuzzSupport.h"

#include "data/Errors.h"
#include "data/Helpers.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed = fuzz::text(data, size);
    const auto date = parseDate(typed, QDate(2026, 6, 15));
    const auto today = parseDate(typed);
    FUZZ_CHECK(IsDate(typed) == (today ? QStringLiteral("S") : QStringLiteral("N")), typed);
    if (!date)
        return 0;
    FUZZ_CHECK(date->isValid(), typed);
    for (const QChar c : typed.trimmed())
        FUZZ_CHECK((c >= u'0' && c <= u'9') || c == u'/' || c.isSpace(), typed);
    // What the program shows reads back as the same day when the year is in the window.
    const QString shown = formatDate(*date);
    const auto again = parseDate(shown, QDate(2026, 6, 15));
    FUZZ_CHECK(!again || *again == *date || date->year() < 1976 || date->year() > 2075,
               typed + QStringLiteral(" -> ") + shown);
    try {
        FUZZ_CHECK(SqlDate(typed).size() == 12 && SqlDateLocal(typed).size() == 12, typed);
    } catch (const ConversionError &) {
        FUZZ_CHECK(!today, typed);
    }
    return 0;
}
