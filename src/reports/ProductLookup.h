#pragma once
// Reports that list card rows show each row's product: one read of PRODUTOS for every
// code the rows name, instead of one query per row.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace tavrin {

class Tx;

// The product row of each code: the first stored product (lowest ID) when a code was
// stored twice, as a look-up walking the table in its order finds it.
class ProductLookup {
public:
    // `columns`: product columns by constant name, read in that order.
    explicit ProductLookup(QStringList columns);

    // Reads the products of `codes` (trailing blanks ignored, as the database compares).
    void load(Tx &tx, const QSet<QString> &codes);
    // The row of `codigo`, its values in the order of the columns; none when no product has it.
    const QVariantList *find(const QString &codigo) const;
    int columnIndex(const QString &column) const { return int(columns_.indexOf(column)); }

    static QString key(const QString &codigo); // the code without trailing blanks

private:
    void read(Tx &tx, const QString &where, const QVariantList &params);
    struct Entry {
        qint64 id = -1; // the product's ID: of a code stored twice the lowest wins
        QVariantList row;
    };
    QStringList columns_;
    QHash<QString, Entry> rows_;
};

// TIPOS.NOME by family code: the name of the family whose CODIGO equals `classe` read as a
// number; none when the class is not a number or no family has it.
class FamilyNames {
public:
    void load(Tx &tx);
    std::optional<QString> find(const QString &classe) const;

private:
    QHash<int, QString> names_;
};

} // namespace tavrin
