#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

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
// Sorts rows by the text of column `nameColumn` in Brazilian order, rows of equal names by
// column `tieColumn` (plain text order), keeping the order of rows equal in both: the order
// of ORDER BY brazilianOrder(name), tie, done in memory on rows already read.
void sortRowsByName(QVector<QVariantList> &rows, int nameColumn, int tieColumn);

} // namespace tavrin
