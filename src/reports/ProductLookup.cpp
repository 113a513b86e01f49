#include "reports/ProductLookup.h"

#include "data/Database.h"

namespace tavrin {

namespace {
// Past this many codes one pass over the whole table is cheaper than looking them up.
constexpr int kWholeTableFrom = 400;
// Fewer codes are looked up a hundred at a time, as "?, ?, ..." parameters.
constexpr qsizetype kCodesPerStatement = 100;

// "?,?,?" for `count` parameters.
QString parameterMarks(qsizetype count)
{
    QString marks;
    for (qsizetype i = 0; i < count; ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    return marks;
}
} // namespace

ProductLookup::ProductLookup(QStringList columns) : columns_(std::move(columns)) {}

QString ProductLookup::key(const QString &codigo)
{
    qsizetype n = codigo.size();
    while (n > 0 && codigo.at(n - 1) == u' ')
        --n;
    return codigo.left(n);
}

void ProductLookup::read(Tx &tx, const QString &where, const QVariantList &params)
{
    // Read in storage order (a walk of the primary key costs more than the whole read);
    // of a code stored twice the lowest ID wins, as in table order.
    const QString sql = QStringLiteral("SELECT ID, CODIGO, ") + columns_.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM PRODUTOS") + where;
    tx.forEach(sql, params, [&](const RowView &q) {
        const qint64 id = q.value(0).toLongLong();
        Entry &e = rows_[key(q.value(1).toString())]; // one look-up per row
        if (e.id >= 0 && e.id <= id)
            return true;
        e.id = id;
        e.row.clear();
        e.row.reserve(columns_.size());
        for (int i = 0; i < columns_.size(); ++i)
            e.row << q.value(i + 2);
        return true;
    });
}

void ProductLookup::load(Tx &tx, const QSet<QString> &codes)
{
    rows_.clear();
    if (codes.isEmpty())
        return;
    if (codes.size() >= kWholeTableFrom) {
        read(tx, QString(), {});
        return;
    }
    const QStringList all(codes.begin(), codes.end());
    for (qsizetype from = 0; from < all.size(); from += kCodesPerStatement) {
        const QStringList chunk = all.mid(from, kCodesPerStatement);
        read(tx, QStringLiteral(" WHERE CODIGO IN (") + parameterMarks(chunk.size()) + u')',
             QVariantList(chunk.begin(), chunk.end()));
    }
}

const QVariantList *ProductLookup::find(const QString &codigo) const
{
    const auto it = rows_.constFind(key(codigo));
    return it == rows_.constEnd() ? nullptr : &it.value().row;
}

void FamilyNames::load(Tx &tx)
{
    names_.clear();
    tx.forEach(QStringLiteral("SELECT CODIGO, NOME FROM TIPOS WHERE CODIGO IS NOT NULL ORDER BY ID"), {},
               [&](const RowView &q) {
                   const int code = q.value(0).toInt();
                   if (!names_.contains(code))
                       names_.insert(code, q.value(1).toString());
                   return true;
               });
}

std::optional<QString> FamilyNames::find(const QString &classe) const
{
    bool ok = false;
    const int code = classe.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    const auto it = names_.constFind(code);
    if (it == names_.constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace tavrin
