#include "data/Collation.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace tavrin {

QString brazilianOrder(const QString &column)
{
    return column + QStringLiteral(" COLLATE WIN_PTBR");
}

int compareNames(const QString &a, const QString &b)
{
    // A collator is costly to make and not shareable between threads: one per thread.
    thread_local const QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    return collator.compare(a, b);
}

void sortNames(QStringList &names)
{
    std::stable_sort(names.begin(), names.end(), nameLess);
}

} // namespace tavrin
