#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <utility>

namespace tavrin {

// Dates are read and written with the short date format dd/mm/yy and the regional date
// separator. A two-digit year falls in the hundred years that start 50 years before the
// current year; a four-digit year is taken as written. `today` is a seam for tests.
std::optional<QDate> parseDate(const QString &text, QDate today = QDate::currentDate());
QDate toDate(const QString &text);     // throws ConversionError
QString formatDate(const QDate &date); // "dd/mm/yy" with the regional separator, "" for null
int expandYear(int twoDigitYear, int currentYear);

// The conversion error text the date parser gives, e.g. "'30/02/09' is not a valid date".
QString invalidDateMessage(const QString &text);

std::optional<double> parseNumber(const QString &text); // regional decimal separator
double toNumberOr0(const QString &text);                // unreadable text is 0
double numberOr0(const QVariant &v);                    // null is 0
int intOr0(const QVariant &v);

// Quantities, costs and rates beyond a billion are typing slips (1e308 overflows every total
// into a figure that prints as 0): screens refuse them with the field's name.
inline constexpr double kLargestFigure = 1e9;
bool withinFigureLimit(double value); // finite and no larger than kLargestFigure either way
QString figureTooLargeMessage(const QString &field);
// The message for the first (field, value) beyond the limit; empty when every one is within it.
QString figureLimitError(std::initializer_list<std::pair<QString, double>> figures);

QString SqlDate(const QString &dateText);      // '12/31/2009'; throws ConversionError
QString SqlDateLocal(const QString &dateText); // "mm/dd/yyyy" with the regional separator
QString IsDate(const QString &text);           // "S" or "N"
QString IsFloat(const QString &text);          // "S" or "N"
QString FormatRight(const QString &pattern, int width, double number);
QString PadRight(const QString &text, int width);
QString Replicate(const QString &text, int count);

// Product codes: a whole number becomes six digits zero-filled, anything else is trimmed.
QString normaliseProductCode(const QString &typed);

} // namespace tavrin
