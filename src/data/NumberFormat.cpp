#include "data/NumberFormat.h"

#include "data/Regional.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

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
    // The shortest exact form at 15 significant digits: D.DDDDDDDDDDDDDDe[+-]XX, as
    // printf's %.14e gives it (to_chars rounds the same way, without the locale).
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const char *e = std::find(buf, written.ptr, 'e');
    int exp10 = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exp10);
    // Place the point: digits before it = exp10 + 1.
    int intDigits = exp10 + 1;
    std::string &mant = d.digits;
    mant.reserve(size_t(std::max(intDigits, 1)) + 32);
    if (intDigits <= 0) {
        mant.assign(static_cast<size_t>(-intDigits + 1), '0');
        intDigits = 1;
    }
    mant.push_back(buf[0]);
    mant.append(buf + 2, static_cast<size_t>(e - (buf + 2))); // 15 digits in all
    if (intDigits > static_cast<int>(mant.size()))
        mant.append(static_cast<size_t>(intDigits) - mant.size(), '0');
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

namespace {

// A picture such as "##,##0.00" or "R$ 0.0 un": literal prefix and suffix around the number.
struct Picture {
    QString prefix, suffix;
    bool grouping = false;
    int minInt = 0, minFrac = 0, maxFrac = 0;
};

Picture readPicture(const QString &pattern)
{
    auto isNumChar = [](QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; };
    qsizetype start = 0;
    while (start < pattern.size() && !isNumChar(pattern[start]))
        ++start;
    qsizetype end = start;
    while (end < pattern.size() && isNumChar(pattern[end]))
        ++end;
    Picture p;
    p.prefix = pattern.left(start);
    p.suffix = pattern.mid(end);
    const QStringView number = QStringView(pattern).mid(start, end - start);
    const qsizetype point = number.indexOf(u'.');
    const QStringView intPart = point < 0 ? number : number.left(point);
    const QStringView fracPart = point < 0 ? QStringView() : number.mid(point + 1);
    p.grouping = intPart.contains(u',');
    p.minInt = static_cast<int>(intPart.count(u'0'));
    p.minFrac = static_cast<int>(fracPart.count(u'0'));
    p.maxFrac = static_cast<int>(fracPart.count(u'0') + fracPart.count(u'#'));
    return p;
}

// Reports format thousands of cells with a handful of constant pictures: each is read once
// per thread.
const Picture &pictureOf(const QString &pattern)
{
    thread_local QHash<QString, Picture> pictures;
    auto it = pictures.constFind(pattern);
    if (it != pictures.constEnd())
        return it.value();
    if (pictures.size() > 256)
        pictures.clear();
    return pictures.insert(pattern, readPicture(pattern)).value();
}

} // namespace

QString formatNumber(const QString &pattern, double value)
{
    const Regional &reg = Regional::current();
    const Picture &pic = pictureOf(pattern);

    Decimal d = toDecimal(value);
    roundTo(d, pic.maxFrac);
    const bool negative = d.negative && !allZero(d.digits);
    const std::string_view all(d.digits);
    std::string_view ints = all.substr(0, static_cast<size_t>(d.intDigits));
    std::string_view frac = all.substr(static_cast<size_t>(d.intDigits));

    // Integer digits: drop leading zeros, then pad to the picture's minimum.
    const size_t firstNonZero = ints.find_first_not_of('0');
    ints = firstNonZero == std::string_view::npos ? std::string_view() : ints.substr(firstNonZero);
    const int pad = std::max(0, pic.minInt - static_cast<int>(ints.size()));
    // Fraction: drop optional trailing zeros.
    while (static_cast<int>(frac.size()) > pic.minFrac && !frac.empty() && frac.back() == '0')
        frac.remove_suffix(1);

    QString out;
    out.reserve(pic.prefix.size() + pic.suffix.size() + qsizetype(ints.size() + frac.size()) * 2 + pad + 4);
    if (negative)
        out += u'-';
    out += pic.prefix;
    const int intCount = pad + static_cast<int>(ints.size());
    for (int i = 0; i < intCount; ++i) {
        if (pic.grouping && i > 0 && (intCount - i) % 3 == 0)
            out += reg.thousandsSeparator;
        out += i < pad ? u'0' : QChar(QLatin1Char(ints[size_t(i - pad)]));
    }
    if (!frac.empty()) {
        out += reg.decimalSeparator;
        out += QLatin1StringView(frac.data(), qsizetype(frac.size()));
    }
    out += pic.suffix;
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
