#pragma once
#include <QString>
#include <QStringList>

namespace tavrin {

// Names are ordered as a Brazilian reads them: "ÁGUA" beside "AGUA", never after "ZARCÃO".
// Every listing and search that orders by a name goes through these, in SQL and in code alike.

// An ORDER BY (or comparison) term for a text column of the WIN1252 character set:
// "NOME" gives "NOME COLLATE WIN_PTBR". The column is a constant of the caller, never typed text.
QString brazilianOrder(const QString &column);

// Negative, zero or positive as `a` comes before, with or after `b` in Brazilian order.
int compareNames(const QString &a, const QString &b);
inline bool nameLess(const QString &a, const QString &b)
{
    return compareNames(a, b) < 0;
}
void sortNames(QStringList &names);

} // namespace tavrin
