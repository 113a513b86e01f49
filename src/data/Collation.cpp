#include "data/Collation.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace tavrin {

QString brazilianOrder(const QString &column)
{
    return column + QStringLiteral(" COLLATE WIN_PTBR");
}

namespace {
// A collator is costly to make and not shareable between threads: one per thread.
const QCollator &brazilianCollator()
{
    thread_local const QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    return collator;
}
} // namespace

int compareNames(const QString &a, const QString &b)
{
    return brazilianCollator().compare(a, b);
}

void sortRowsByName(QVector<QVariantList> &rows, int nameColumn, int tieColumn)
{
    // One sort key per row, made once: comparing keys is a plain byte comparison.
    struct Keyed {
        QCollatorSortKey key;
        QString tie;
        qsizetype row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r)
        keyed.push_back({brazilianCollator().sortKey(rows[r].value(nameColumn).toString()),
                         rows[r].value(tieColumn).toString(), r});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.tie < b.tie;
    });
    QVector<QVariantList> sorted;
    sorted.reserve(rows.size());
    for (const Keyed &k : keyed)
        sorted.push_back(std::move(rows[k.row]));
    rows = std::move(sorted);
}

void sortNames(QStringList &names)
{
    std::stable_sort(names.begin(), names.end(), nameLess);
}

} // namespace tavrin
