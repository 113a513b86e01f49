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

// The magnitude's 15 significant digits (correctly rounded) and its decimal exponent:
// mag = d1.d2...d15 × 10^exp10. One exact scaling by a power of ten lands the digits in
// an integer: the product is off by at most 0.125 from the exact one, so its nearest
// integer is the right one unless it sits near a half; then, and out of the range of
// exact powers, the exact conversion decides.
void fifteenDigits(double mag, char *sig, int &exp10)
{
    static constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // The decimal exponent from the binary one (log10(2) ≈ 0.30103), corrected below.
    int binary = 0;
    std::frexp(mag, &binary);
    int e = static_cast<int>(std::floor((binary - 1) * 0.30102999566398120));
    const int shift = 14 - e;
    if (shift >= 0 && shift <= 22) {
        double x = mag * pow10[shift];
        if (x >= 1e15 - 0.5) { // log10 came out one too low
            ++e;
            x = shift > 0 ? mag * pow10[shift - 1] : -1;
        } else if (x < 1e14 - 0.5) { // one too high
            --e;
            x = shift < 22 ? mag * pow10[shift + 1] : -1;
        }
        const double whole = std::floor(x);
        const double frac = x - whole;
        if (x >= 0 && std::fabs(frac - 0.5) > 0.25) {
            auto r = static_cast<unsigned long long>(whole) + (frac > 0.5 ? 1 : 0);
            if (r >= 1000000000000000ULL) { // rounded up to the next power of ten
                r /= 10;
                ++e;
            }
            if (r >= 100000000000000ULL) {
                auto high = static_cast<unsigned>(r / 100000000), low = static_cast<unsigned>(r % 100000000);
                for (int i = 14; i >= 7; --i, low /= 10)
                    sig[i] = char('0' + low % 10);
                for (int i = 6; i >= 0; --i, high /= 10)
                    sig[i] = char('0' + high % 10);
                exp10 = e;
                return;
            }
        }
    }
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific, 14);
    const char *ex = std::find(buf, written.ptr, 'e');
    std::from_chars(ex + (ex[1] == '+' ? 2 : 1), written.ptr, exp10);
    sig[0] = buf[0];
    std::copy(buf + 2, buf + 16, sig + 1);
}

// A value's decimal digits: digits()[0, size) with `intDigits` of them before the point
// (at least one), the magnitude taken at 15 significant digits. Held on the stack for the
// common magnitudes; `decimals` leaves room to pad or round to that many places.
class Decimal {
public:
    Decimal(double value, int decimals)
    {
        char sig[16] = {'0'};
        int count = 1, lead = 0;
        if (std::isfinite(value) && value != 0.0) {
            negative = value < 0;
            int exp10 = 0;
            fifteenDigits(std::fabs(value), sig, exp10);
            count = 15;
            intDigits = exp10 + 1;
            if (intDigits <= 0) {
                lead = 1 - intDigits;
                intDigits = 1;
            }
        }
        const size_t capacity = size_t(lead) + size_t(std::max(count, intDigits)) + size_t(std::max(decimals, 0)) + 1;
        if (capacity > sizeof small_) {
            large_.resize(capacity);
            digits_ = large_.data();
        }
        std::fill_n(digits_, lead, '0');
        std::copy_n(sig, count, digits_ + lead);
        size = lead + count;
        if (size < intDigits) {
            std::fill(digits_ + size, digits_ + intDigits, '0');
            size = intDigits;
        }
    }
    Decimal(const Decimal &) = delete;
    Decimal &operator=(const Decimal &) = delete;

    // Rounds to `decimals` fraction digits, half away from zero (on the magnitude).
    void roundTo(int decimals)
    {
        const int keep = intDigits + decimals;
        if (size <= keep) {
            std::fill(digits_ + size, digits_ + keep, '0');
            size = keep;
            return;
        }
        const bool up = digits_[keep] >= '5';
        size = keep;
        if (!up)
            return;
        int i = keep - 1;
        for (; i >= 0 && digits_[i] == '9'; --i)
            digits_[i] = '0';
        if (i >= 0) {
            ++digits_[i];
            return;
        }
        std::copy_backward(digits_, digits_ + size, digits_ + size + 1);
        digits_[0] = '1';
        ++size;
        ++intDigits;
    }
    bool allZero() const
    {
        return std::all_of(digits_, digits_ + size, [](char c) { return c == '0'; });
    }
    std::string_view digits() const { return {digits_, size_t(size)}; }

    bool negative = false;
    int intDigits = 1;
    int size = 0;

private:
    char small_[64];
    std::string large_;
    char *digits_ = small_;
};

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
// per thread, and the last few used are found again without hashing.
const Picture &pictureOf(const QString &pattern)
{
    struct Recent {
        QString pattern;
        const Picture *picture = nullptr;
    };
    thread_local QHash<QString, Picture> pictures;
    thread_local Recent recent[4];
    thread_local unsigned next = 0;
    for (const Recent &r : recent)
        if (r.picture && r.pattern == pattern)
            return *r.picture;
    auto it = pictures.constFind(pattern);
    if (it == pictures.constEnd()) {
        if (pictures.size() > 256) {
            pictures.clear();
            for (Recent &r : recent)
                r = Recent();
        }
        it = pictures.insert(pattern, readPicture(pattern));
    }
    recent[next++ % 4] = {pattern, &it.value()};
    return it.value();
}

} // namespace

QString formatNumber(const QString &pattern, double value)
{
    const Regional &reg = Regional::current();
    const Picture &pic = pictureOf(pattern);

    Decimal d(value, pic.maxFrac);
    d.roundTo(pic.maxFrac);
    const bool negative = d.negative && !d.allZero();
    const std::string_view all = d.digits();
    std::string_view ints = all.substr(0, static_cast<size_t>(d.intDigits));
    std::string_view frac = all.substr(static_cast<size_t>(d.intDigits));

    // Integer digits: drop leading zeros, then pad to the picture's minimum.
    const size_t firstNonZero = ints.find_first_not_of('0');
    ints = firstNonZero == std::string_view::npos ? std::string_view() : ints.substr(firstNonZero);
    const int pad = std::max(0, pic.minInt - static_cast<int>(ints.size()));
    // Fraction: drop optional trailing zeros.
    while (static_cast<int>(frac.size()) > pic.minFrac && !frac.empty() && frac.back() == '0')
        frac.remove_suffix(1);

    // Written in place into a string of the exact length.
    const int intCount = pad + static_cast<int>(ints.size());
    const qsizetype length = (negative ? 1 : 0) + pic.prefix.size() + intCount +
                             (pic.grouping && intCount > 0 ? (intCount - 1) / 3 : 0) +
                             (frac.empty() ? 0 : qsizetype(frac.size()) + 1) + pic.suffix.size();
    QString out(length, Qt::Uninitialized);
    QChar *o = out.data();
    if (negative)
        *o++ = u'-';
    o = std::copy(pic.prefix.cbegin(), pic.prefix.cend(), o);
    for (int i = 0; i < intCount; ++i) {
        if (pic.grouping && i > 0 && (intCount - i) % 3 == 0)
            *o++ = reg.thousandsSeparator;
        *o++ = i < pad ? QChar(u'0') : QChar(QLatin1Char(ints[size_t(i - pad)]));
    }
    if (!frac.empty()) {
        *o++ = reg.decimalSeparator;
        for (char c : frac)
            *o++ = QChar(QLatin1Char(c));
    }
    std::copy(pic.suffix.cbegin(), pic.suffix.cend(), o);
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
    const Decimal d(value, 0);
    std::string intDigits(d.digits().substr(0, static_cast<size_t>(d.intDigits)));
    std::string frac(d.digits().substr(static_cast<size_t>(d.intDigits)));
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
    Decimal d(value, decimals);
    d.roundTo(decimals);
    const std::string_view all = d.digits();
    std::string s(all.substr(0, static_cast<size_t>(d.intDigits)));
    s += '.';
    s += all.substr(static_cast<size_t>(d.intDigits));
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
