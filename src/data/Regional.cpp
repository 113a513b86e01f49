/*
 * Builds the set of separators, month names and time format in use, from fixed Brazilian values or
 * from a QLocale, and holds the current one for the whole process. Until setCurrent is called,
 * current() gives the Brazilian set.
 */
#include "data/Regional.h"

#include <QLocale>

namespace tavrin {

namespace {
// Created on first use, so callers need no start-up order. current() hands out a reference to this
// same object, so setCurrent changes what earlier holders see; nothing here locks it.
Regional &storage()
{
    static Regional r = Regional::brazilian();
    return r;
}

Regional fromLocale(const QLocale &loc)
{
    Regional r;
    const QString shortDate = loc.dateFormat(QLocale::ShortFormat);
    r.dateSeparator = u'/';
    // The first character that is not a letter is the separator: "dd/MM/yyyy" gives '/',
    // "yyyy-MM-dd" gives '-'.
    for (QChar c : shortDate) {
        if (!c.isLetter()) {
            r.dateSeparator = c;
            break;
        }
    }
    // Qt gives separators as strings; only the first character is kept.
    r.decimalSeparator = loc.decimalPoint().isEmpty() ? QChar(u',') : loc.decimalPoint().at(0);
    r.thousandsSeparator = loc.groupSeparator().isEmpty() ? QChar(u'.') : loc.groupSeparator().at(0);
    r.monthNames.clear();
    for (int m = 1; m <= 12; ++m)
        r.monthNames << loc.standaloneMonthName(m, QLocale::LongFormat);
    QString tf = loc.timeFormat(QLocale::LongFormat);
    // Keep hours, minutes and seconds; drop zone names the locale may add.
    tf.remove(QStringLiteral(" t")).remove(u't');
    r.longTimeFormat = tf.trimmed().isEmpty() ? QStringLiteral("hh:mm:ss") : tf.trimmed();
    return r;
}
} // namespace

// Separators are not assigned here, so they keep the values a new Regional starts with.
Regional Regional::brazilian()
{
    Regional r;
    r.monthNames = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                    QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
                    QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
                    QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    r.longTimeFormat = QStringLiteral("hh:mm:ss");
    return r;
}

Regional Regional::fromSystem()
{
    return fromLocale(QLocale::system());
}

Regional Regional::fromSetting(const QString &setting)
{
    const QString s = setting.trimmed();
    if (s.isEmpty() || s.compare(QStringLiteral("sistema"), Qt::CaseInsensitive) == 0)
        return fromSystem();
    if (s.compare(QStringLiteral("pt_BR"), Qt::CaseInsensitive) == 0)
        return brazilian();
    // QLocale falls back to the C locale for a name it does not know, so a mistyped setting raises
    // no error.
    return fromLocale(QLocale(s));
}

const Regional &Regional::current()
{
    return storage();
}
void Regional::setCurrent(const Regional &r)
{
    storage() = r;
}

} // namespace tavrin
