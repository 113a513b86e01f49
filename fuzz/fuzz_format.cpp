// The number formatter over any pattern and value: no fault, and for the money pattern the
// text reads back as the value rounded half away from zero.
#include "FuzzSupport.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"

#include <cmath>

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < sizeof(double) + 1)
        return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const int width = data[sizeof value] % 40;
    const QString pattern = fuzz::text(data + sizeof value + 1, size - sizeof value - 1);

    const QString any = formatNumber(pattern, value);
    const QString right = FormatRight(pattern, width, value);
    // Blanks before the text up to the width, never more than 19 of them.
    FUZZ_CHECK(right.endsWith(any) && right.size() <= any.size() + 19 &&
                   right.size() >= std::min<qsizetype>(width, any.size() + 19),
               pattern);
    for (int decimals = 0; decimals <= 18; decimals += 3)
        (void)roundDecimal(value, decimals);
    (void)formatGeneral(value);

    if (!std::isfinite(value) || std::fabs(value) >= 1e12)
        return 0;
    const QString money = formatNumber(QStringLiteral("##,##0.00"), value);
    const auto back = parseNumber(QString(money).remove(u'.'));
    FUZZ_CHECK(back.has_value(), money);
    FUZZ_CHECK(std::fabs(*back - roundDecimal(value, 2)) < 0.005, money);
    return 0;
}
