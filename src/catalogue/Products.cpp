/*
 * Reads and maintains the product registry: it counts products, finds them by code, creates,
 * clones and deletes them, and serves the families, suppliers and photo that go with a product.
 * The functions keep no state between calls; each takes the database and returns plain values.
 * Work that takes several statements, such as drawing an ID and inserting its row, runs inside one
 * db.unit. Lookups of a product by code first pass the width check, while the tables that hang on
 * a code are searched with the code trimmed.
 */
#include "catalogue/Products.h"

#include "data/Collation.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "stock/Posting.h"

#include <limits>

namespace tavrin {

namespace {
// A code longer than its column is no code of any row: it matches nothing (the database
// would refuse it as a parameter of that width).
bool overlong(Database &db, const char *table, const char *column, const QString &code)
{
    // A width of zero or less switches the check off, so the code then goes to the database as it
    // stands.
    const int width = db.columnWidth(QString::fromLatin1(table), QString::fromLatin1(column));
    return width > 0 && code.size() > width;
}
} // namespace

int productCount(Database &db)
{
    return intOr0(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")));
}

QString productCountText(int count)
{
    return QStringLiteral("Prod Cadastrado.:") + formatNumber(QStringLiteral("#000"), count);
}

QString nextAutomaticCode(Database &db)
{
    // Only codes that read as a 32-bit whole number take part: long bar-code numbers kept as
    // product codes must not push the sequence out of range.
    bool any = false;
    // Kept in 64 bits so that adding one to the greatest 32-bit code, 2147483647, cannot overflow.
    // The separate flag is needed because negative codes count too: with "-5" as the only number
    // the answer is "-4", not "1".
    qint64 greatest = std::numeric_limits<qint64>::min();
    db.unit([&](Tx &tx) {
        tx.forEach(QStringLiteral("SELECT CODIGO FROM PRODUTOS WHERE CODIGO IS NOT NULL"), {}, [&](const RowView &q) {
            bool ok = false;
            const int n = q.value(0).toString().trimmed().toInt(&ok);
            if (ok) {
                any = true;
                greatest = qMax<qint64>(greatest, n);
            }
            return true;
        });
    });
    // With the codes "0012", "A7" and "7891234567890" only the first fits 32 bits, so the answer
    // is "13".
    return any ? QString::number(greatest + 1) : QStringLiteral("1");
}

std::optional<Record> findProduct(Database &db, const QString &codigo)
{
    if (overlong(db, "PRODUTOS", "CODIGO", codigo))
        return std::nullopt;
    // When several rows share a code, the one with the lowest ID is returned.
    const auto rows = db.select(QStringLiteral("SELECT * FROM PRODUTOS WHERE CODIGO = ? ORDER BY ID"), {codigo});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

int createProduct(Database &db, const QString &codigo)
{
    return db.unit([&](Tx &tx) {
        const int id = tx.nextId(QStringLiteral("PRODUTO"));
        tx.insert(QStringLiteral("PRODUTOS"), {{QStringLiteral("ID"), id}, {QStringLiteral("CODIGO"), codigo}});
        return id;
    });
}

int deleteProduct(Database &db, int productId, const QString &codigo)
{
    return db.unit([&](Tx &tx) {
        // Card rows are found by code and the product by its ID, so the caller must pass the code
        // that belongs to that ID. The count returned is that of this first statement.
        const int cards = tx.exec(QStringLiteral("DELETE FROM ESTFIC WHERE TRIM(CODIGO) = ?"), {codigo.trimmed()});
        tx.exec(QStringLiteral("DELETE FROM PRODUTOS WHERE ID = ?"), {productId});
        return cards;
    });
}

int deleteProductsWithoutCode(Database &db)
{
    return db.exec(QStringLiteral("DELETE FROM PRODUTOS WHERE CODIGO IS NULL"));
}

QString marginText(double valor, double custo)
{
    // Guards the division below. A price of 150 over a cost of 120 gives 1.25 × 100 − 100 = 25.
    if (custo == 0)
        return QStringLiteral("0.0%");
    return formatNumber(QStringLiteral("0.0%"), valor / custo * 100 - 100);
}

QVariantMap cloneValues(const Record &source)
{
    // These are copied even when null, so an empty text in the source also empties it in the
    // clone.
    static const QStringList texts = {
        QStringLiteral("NOME"),    QStringLiteral("REFERENCIA"), QStringLiteral("CLASSE"),
        QStringLiteral("UNIDADE"), QStringLiteral("IMPFISCAL"),  QStringLiteral("LOCACAO"),
        QStringLiteral("COR"),     QStringLiteral("GARANTIA"),   QStringLiteral("NUMERO")};
    static const QStringList readable = {QStringLiteral("FORNECEDOR"), QStringLiteral("CUSTO"), QStringLiteral("VALOR"),
                                         QStringLiteral("VALIDADE")};
    QVariantMap out;
    for (const QString &c : texts)
        out.insert(c, source.value(c));
    for (const QString &c : readable)
        if (!source.isNull(c))
            out.insert(c, source.value(c));
    return out;
}

QStringList familyEntries(Database &db)
{
    QStringList out;
    for (const Record &r : db.select(QStringLiteral("SELECT CODIGO, NOME FROM TIPOS ORDER BY ID")))
        out << QStringLiteral("%1 %2").arg(intOr0(r.value(0)), 6, 10, QChar(u'0')).arg(r.value(1).toString());
    return out;
}

QString familyCodeOf(const QString &entry)
{
    // Undoes the layout of familyEntries: "000003 NAME" gives "000003".
    return entry.left(6);
}

QStringList linkedSupplierNames(Database &db, const QString &codigo)
{
    QStringList out;
    for (const Record &r :
         db.select(QStringLiteral("SELECT NOME FROM FORNEPROD WHERE PROD = ? ORDER BY ID"), {codigo.trimmed()}))
        out << r.value(0).toString();
    return out;
}

std::vector<SupplierRow> suppliersByName(Database &db)
{
    std::vector<SupplierRow> out;
    // The ID breaks ties between equal names, so the list keeps one order.
    for (const Record &r : db.select(QStringLiteral("SELECT CODIGO, NOME FROM FORNECEDOR ORDER BY ") +
                                     brazilianOrder(QStringLiteral("NOME")) + QStringLiteral(", ID")))
        out.push_back({intOr0(r.value(0)), r.value(1).toString()});
    return out;
}

bool linkSupplierToProduct(Database &db, const QString &codigo, int fornecedor, const QString &nome)
{
    return db.unit([&](Tx &tx) { return LigarFornecedor(tx, codigo.trimmed(), {fornecedor, nome, QDate()}); });
}

QByteArray productPhoto(Database &db, const QString &codigo)
{
    const QVariant v =
        db.scalar(QStringLiteral("SELECT FIRST 1 FOTO FROM FOTOS WHERE CODIGO = ? ORDER BY ID"), {codigo.trimmed()});
    // A product without a photo row and a row whose photo is null both give an empty array.
    return v.isValid() && !v.isNull() ? v.toByteArray() : QByteArray();
}

std::optional<QString> productName(Database &db, const QString &codigo)
{
    if (overlong(db, "PRODUTOS", "CODIGO", codigo))
        return std::nullopt;
    const auto rows = db.select(QStringLiteral("SELECT FIRST 1 NOME FROM PRODUTOS WHERE CODIGO = ?"), {codigo});
    if (rows.empty())
        return std::nullopt;
    // A product without a name gives an empty string; nullopt is kept for a code that no product
    // has.
    return rows.front().value(0).toString();
}

} // namespace tavrin
