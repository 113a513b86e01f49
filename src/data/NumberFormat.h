#pragma once
#include <QString>

namespace tavrin {

// Formats a number with a picture such as "##,##0.00", "#000", "0.0##" or "0.0%":
// '0' is a digit always written, '#' a digit written when significant, '.' marks where
// the decimals start, a ',' anywhere in the integer part asks for thousands grouping,
// anything else is copied as it stands. The value is taken in its decimal form at 15
// significant digits and rounded half away from zero, so 2.675 with "0.00" is "2,68".
// Separators come from the current regional settings.
QString formatNumber(const QString &pattern, double value);

// The general form of a number, as a bound field shows it: up to 15 significant
// digits, no trailing zeros, the regional decimal separator ("1234,5").
QString formatGeneral(double value);

// Rounds half away from zero to `decimals` places, working on the 15-digit decimal form.
double roundDecimal(double value, int decimals);

} // namespace tavrin
