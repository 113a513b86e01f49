/*
 * Converts between typed text, database values and the dates, numbers and codes the program works
 * with, taking separators from Regional::current() on each call. parseDate and parseNumber decide
 * what is readable and answer unreadable text with an empty optional. The other readers differ
 * only in how they treat that failure: toDate throws, toNumberOr0 gives zero, IsDate and IsFloat
 * answer "N". A change of regional settings therefore changes which texts are accepted.
 */
#include "data/Helpers.h"

#include "data/Errors.h"
#include "data/NumberFormat.h"
#include "data/Regional.h"

#include <QRegularExpression>

#include <cmath>

namespace tavrin {

// Picks the one year ending in yy within the hundred years from currentYear - 50. With currentYear
// 2024 the base is 1974: 74 gives 1974, while 73 first gives 1973, falls below the base and
// becomes 2073.
int expandYear(int yy, int currentYear)
{
    const int base = currentYear - 50;
    int year = yy + 100 * (base / 100);
    if (year < base)
        year += 100;
    return year;
}

std::optional<QDate> parseDate(const QString &text, QDate today)
{
    const QChar sep = Regional::current().dateSeparator;
    const QStringList parts = text.trimmed().split(sep);
    if (parts.size() != 3)
        return std::nullopt;
    // Digits only: no sign, no blank or NUL inside; a year of one or two digits, or of four.
    static const QRegularExpression dayOrMonth(QStringLiteral("^[0-9]{1,2}$"));
    static const QRegularExpression year(QStringLiteral("^([0-9]{1,2}|[0-9]{4})$"));
    const QString ds = parts[0].trimmed(), ms = parts[1].trimmed(), ys = parts[2].trimmed();
    if (!dayOrMonth.match(ds).hasMatch() || !dayOrMonth.match(ms).hasMatch() || !year.match(ys).hasMatch())
        return std::nullopt;
    const int d = ds.toInt();
    const int m = ms.toInt();
    // The patterns above let through at most four digits, so these conversions cannot fail or
    // overflow.
    int y = ys.toInt();
    // The typed length decides, not the value: "09" is expanded, "0009" stays year 9.
    if (ys.size() <= 2)
        y = expandYear(y, today.year());
    // The patterns only check the shape; QDate rejects impossible days such as 30/02 and the year
    // 0.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString invalidDateMessage(const QString &text)
{
    return QStringLiteral("'%1' não é uma data válida").arg(text);
}

QDate toDate(const QString &text)
{
    const auto d = parseDate(text);
    if (!d)
        throw ConversionError(invalidDateMessage(text));
    return *d;
}

// The century is lost, so a date outside expandYear's window does not read back as itself: 1930
// prints as 30, which parses as 2030 when today is in 2024.
QString formatDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    const QChar sep = Regional::current().dateSeparator;
    return date.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yy"));
}

std::optional<double> parseNumber(const QString &text)
{
    const Regional &reg = Regional::current();
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // Only digits, one decimal separator, a leading sign and an exponent are accepted.
    const QString dec = QRegularExpression::escape(QString(reg.decimalSeparator));
    // The compiled pattern is kept per thread and rebuilt only when the separator changes. An
    // escaped separator is never empty, so the first call always compiles.
    static thread_local QString lastDec;
    static thread_local QRegularExpression re;
    if (lastDec != dec) {
        // With a decimal comma, "1," and ",5" match but a lone "," does not. Thousands separators
        // are refused, so "1.234,5" is unreadable.
        re = QRegularExpression(QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$").arg(dec));
        lastDec = dec;
    }
    if (!re.match(s).hasMatch())
        return std::nullopt;
    s.replace(reg.decimalSeparator, u'.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    // A well-formed number can still overflow a double, as "1e999" does.
    if (!ok)
        return std::nullopt;
    return v;
}

bool withinFigureLimit(double value)
{
    return std::isfinite(value) && std::abs(value) <= kLargestFigure;
}

QString figureTooLargeMessage(const QString &field)
{
    return QStringLiteral("%1: o valor não pode passar de 1.000.000.000.").arg(field);
}

QString figureLimitError(std::initializer_list<std::pair<QString, double>> figures)
{
    for (const auto &[field, value] : figures)
        if (!withinFigureLimit(value))
            return figureTooLargeMessage(field);
    return QString();
}

double toNumberOr0(const QString &text)
{
    return parseNumber(text).value_or(0.0);
}

double numberOr0(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

int intOr0(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : 0;
}

QString SqlDate(const QString &dateText)
{
    const QDate d = toDate(dateText);
    // Month first, with fixed slashes whatever the regional separator: 5 March 2024 becomes
    // '03/05/2024'.
    return QStringLiteral("'%1/%2/%3'")
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.day(), 2, 10, QChar(u'0'))
        .arg(d.year(), 4, 10, QChar(u'0'));
}

QString SqlDateLocal(const QString &dateText)
{
    const QDate d = toDate(dateText);
    const QChar sep = Regional::current().dateSeparator;
    return u'\'' + d.toString(QStringLiteral("MM") + sep + QStringLiteral("dd") + sep + QStringLiteral("yyyy")) + u'\'';
}

QString IsDate(const QString &text)
{
    return parseDate(text) ? QStringLiteral("S") : QStringLiteral("N");
}

QString IsFloat(const QString &text)
{
    return parseNumber(text) ? QStringLiteral("S") : QStringLiteral("N");
}

QString FormatRight(const QString &pattern, int width, double number)
{
    const QString formatted = formatNumber(pattern, number);
    // Text wider than the field is never cut, and at most 19 blanks are added: five characters in
    // a width of 30 come out 24 long.
    const int blanks = qBound(0, width - static_cast<int>(formatted.size()), 19);
    return QString(blanks, u' ') + formatted;
}

QString PadRight(const QString &text, int width)
{
    if (width <= 0)
        return QString();
    // Longer text is cut to the width; shorter text gains at most 150 blanks.
    return (text + QString(150, u' ')).left(width);
}

QString Replicate(const QString &text, int count)
{
    return count <= 0 ? QString() : text.repeated(count);
}

QString normaliseProductCode(const QString &typed)
{
    // A whole number, signed or not, takes six digits ("+5" is 000005, "-5" is -000005);
    // anything else is kept as typed, trimmed.
    const QString t = typed.trimmed();
    // Eighteen digits always fit a qlonglong; a longer run of digits is kept as typed.
    static const QRegularExpression whole(QStringLiteral("^([+-]?)(\\d{1,18})$"));
    const QRegularExpressionMatch m = whole.match(t);
    if (!m.hasMatch())
        return t;
    const qlonglong n = m.captured(2).toLongLong();
    // Zero drops its sign, so "-0" and "0" give the same code, 000000.
    const QString sign = (m.captured(1) == QLatin1String("-") && n != 0) ? QStringLiteral("-") : QString();
    // Six is a minimum width: 1234567 keeps its seven digits.
    return sign + QStringLiteral("%1").arg(n, 6, 10, QChar(u'0'));
}

} // namespace tavrin
