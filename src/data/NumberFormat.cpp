#include "data/NumberFormat.h"

#include "data/Regional.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <string>

namespace tavrin {

namespace {

// The value as decimal digits with a decimal exponent: value = 0.d1d2d3... × 10^exp10,
// at 15 significant digits.
struct Decimal {
    bool negative = false;
    std::string digits; // integer part and fraction, no point
    int intDigits = 0;  // how many of `digits` stand before the point
};

Decimal toDecimal(double value)
{
    Decimal d;
    if (!std::isfinite(value) || value == 0.0) {
        d.digits = "0";
        d.intDigits = 1;
        return d;
    }
    d.negative = value < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: D.DDDDDDDDDDDDDDe[+-]XX
    std::string s(buf);
    const auto ePos = s.find('e');
    const int exp10 = std::stoi(s.substr(ePos + 1));
    std::string mant = s.substr(0, 1) + s.substr(2, ePos - 2); // 15 digits
    // Place the point: digits before it = exp10 + 1.
    int intDigits = exp10 + 1;
    if (intDigits <= 0) {
        mant = std::string(static_cast<size_t>(-intDigits + 1), '0') + mant;
        intDigits = 1;
    } else if (intDigits > static_cast<int>(mant.size())) {
        mant += std::string(static_cast<size_t>(intDigits) - mant.size(), '0');
    }
    d.digits = mant;
    d.intDigits = intDigits;
    return d;
}

// Rounds to `decimals` fraction digits, half away from zero (on the magnitude).
void roundTo(Decimal &d, int decimals)
{
    const int keep = d.intDigits + decimals;
    if (static_cast<int>(d.digits.size()) <= keep) {
        d.digits += std::string(static_cast<size_t>(keep) - d.digits.size(), '0');
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (d.digits[static_cast<size_t>(i)] == '9') {
                d.digits[static_cast<size_t>(i)] = '0';
            } else {
                ++d.digits[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.intDigits;
        }
    }
}

bool allZero(const std::string &s)
{
    for (char c : s)
        if (c != '0')
            return false;
    return true;
}

} // namespace

QString formatNumber(const QString &pattern, double value)
{
    const Regional &reg = Regional::current();
    // Split the picture into a literal prefix, the number part and a literal suffix.
    auto isNumChar = [](QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; };
    int start = 0;
    while (start < pattern.size() && !isNumChar(pattern[start]))
        ++start;
    int end = start;
    while (end < pattern.size() && isNumChar(pattern[end]))
        ++end;
    const QString prefix = pattern.left(start);
    const QString number = pattern.mid(start, end - start);
    const QString suffix = pattern.mid(end);

    const int point = number.indexOf(u'.');
    const QString intPart = point < 0 ? number : number.left(point);
    const QString fracPart = point < 0 ? QString() : number.mid(point + 1);
    const bool grouping = intPart.contains(u',');
    const int minInt = static_cast<int>(intPart.count(u'0'));
    const int minFrac = static_cast<int>(fracPart.count(u'0'));
    const int maxFrac = static_cast<int>(fracPart.count(u'0') + fracPart.count(u'#'));

    Decimal d = toDecimal(value);
    roundTo(d, maxFrac);
    std::string intDigits = d.digits.substr(0, static_cast<size_t>(d.intDigits));
    std::string frac = d.digits.substr(static_cast<size_t>(d.intDigits));
    const bool negative = d.negative && !allZero(d.digits);

    // Integer digits: drop leading zeros, then pad to the picture's minimum.
    size_t firstNonZero = intDigits.find_first_not_of('0');
    intDigits = firstNonZero == std::string::npos ? std::string() : intDigits.substr(firstNonZero);
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits = std::string(static_cast<size_t>(minInt) - intDigits.size(), '0') + intDigits;
    // Fraction: drop optional trailing zeros.
    while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0')
        frac.pop_back();

    QString out;
    if (negative)
        out += u'-';
    out += prefix;
    const QString ints = QString::fromStdString(intDigits);
    if (grouping) {
        for (int i = 0; i < ints.size(); ++i) {
            if (i > 0 && (ints.size() - i) % 3 == 0)
                out += reg.thousandsSeparator;
            out += ints[i];
        }
    } else {
        out += ints;
    }
    if (!frac.empty()) {
        out += reg.decimalSeparator;
        out += QString::fromStdString(frac);
    }
    out += suffix;
    return out;
}

QString formatGeneral(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double mag = std::fabs(value);
    if (mag != 0.0 && (mag >= 1e15 || mag < 1e-5)) {
        QString s = QString::number(value, 'E', 14);
        // Trim trailing zeros of the mantissa: 1.50000000000000E+020 -> 1,5E20
        const int e = s.indexOf(u'E');
        QString mant = s.left(e);
        QString ex = s.mid(e + 1);
        while (mant.endsWith(u'0'))
            mant.chop(1);
        if (mant.endsWith(u'.'))
            mant.chop(1);
        mant.replace(u'.', Regional::current().decimalSeparator);
        const int exponent = ex.toInt();
        return mant + u'E' + (exponent < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(exponent));
    }
    Decimal d = toDecimal(value);
    std::string intDigits = d.digits.substr(0, static_cast<size_t>(d.intDigits));
    std::string frac = d.digits.substr(static_cast<size_t>(d.intDigits));
    size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? std::string("0") : intDigits.substr(nz);
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    QString out;
    if (d.negative)
        out += u'-';
    out += QString::fromStdString(intDigits);
    if (!frac.empty())
        out += Regional::current().decimalSeparator + QString::fromStdString(frac);
    return out;
}

double roundDecimal(double value, int decimals)
{
    Decimal d = toDecimal(value);
    roundTo(d, decimals);
    std::string s = d.digits;
    s.insert(static_cast<size_t>(d.intDigits), ".");
    // Read back in the C form whatever the process's locale is ("2.68" is never 2 in pt_BR).
    // Near the largest double, rounding up the 15-digit form can pass it; such a value has
    // no decimals to round, so it is kept as it is.
    bool ok = false;
    const double r = QLocale::c().toDouble(QString::fromStdString(s), &ok);
    if (!ok || !std::isfinite(r))
        return value;
    return d.negative ? -r : r;
}

} // namespace tavrin
