#pragma once
// EAN-13 bar patterns drawn as one-pixel vertical lines. The digits are drawn as given:
// no check digit is computed.
#include <QString>

class QPainter;

namespace tavrin {

// The 95 modules of the number, "1" a dark module: start guard, digits 2 to 7 from set A
// or B as the first digit chooses, centre guard, digits 8 to 13 from set C, end guard.
// Empty when `digits` is not exactly 13 decimal digits.
QString Ean13Pattern(const QString &digits);

// Module k as a vertical line one pixel wide at x = 10 + k from y = 0 to y = 85, black for
// "1" and white for "0"; a smaller surface shows only what fits.
void DrawBars(const QString &pattern, QPainter &surface);

void DrawEan13(const QString &digits, QPainter &surface);

} // namespace tavrin
