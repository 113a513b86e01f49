/*
 * Reads the rows that the product, client and supplier search lists show, and finds a row by the
 * first letters of a name. Each list function builds one SELECT and passes its records through
 * rowsOf, which turns them into plain value lists in the order of the query. Filtering by
 * contained text happens in the database, while the search by first letters runs over rows already
 * read.
 */
#include "catalogue/Lookups.h"

#include "data/Collation.h"
#include "data/Database.h"
#include "data/Helpers.h"

#include "data/Row.h"

namespace tavrin {

// For example, "50%" becomes "%50\%%": the inner % is matched literally and the outer two are
// wildcards. The backslash is escaped too, since it is the escape character itself.
QString containsPattern(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

namespace {
QVector<QVariantList> rowsOf(const std::vector<Record> &records)
{
    QVector<QVariantList> out;
    out.reserve(int(records.size()));
    for (const Record &r : records) {
        QVariantList row;
        for (int i = 0; i < r.count(); ++i)
            row << r.value(i);
        out << row;
    }
    return out;
}
} // namespace

QVector<QVariantList> searchProducts(Database &db, bool byName, const QString &filter)
{
    QString sql = QStringLiteral("SELECT CODIGO, NOME, REFERENCIA, COR FROM PRODUTOS");
    QVariantList params;
    const QString text = filter.trimmed();
    if (!text.isEmpty()) {
        // A text longer than NOME is in no name; a shorter one is matched whole. The pattern
        // (wildcards and escapes added) is cast wider than NOME: a parameter compared with NOME
        // would be taken with NOME's width and refused when longer.
        const int width = db.columnWidth(QStringLiteral("PRODUTOS"), QStringLiteral("NOME"));
        // The typed text is measured before escaping, since the added backslashes and wildcards
        // match no extra characters of a name.
        if (width > 0 && text.size() > width)
            return {};
        sql += QStringLiteral(" WHERE NOME LIKE CAST(? AS VARCHAR(254)) ESCAPE '\\'");
        params << containsPattern(text);
    }
    // CODIGO settles the order of equal names, and ID that of equal codes.
    sql += byName ? QStringLiteral(" ORDER BY ") + brazilianOrder(QStringLiteral("NOME")) + QStringLiteral(", CODIGO")
                  : QStringLiteral(" ORDER BY CODIGO, ID");
    return rowsOf(db.select(sql, params));
}

QVector<QVariantList> listClients(Database &db)
{
    return rowsOf(db.select(QStringLiteral("SELECT CODIGO, NOME, CNPJ FROM CLIENTES ORDER BY CODIGO, ID")));
}

QVector<QVariantList> listSuppliers(Database &db)
{
    return rowsOf(db.select(QStringLiteral("SELECT CODIGO, NOME, CNPJ FROM FORNECEDOR ORDER BY ") +
                            brazilianOrder(QStringLiteral("NOME")) + QStringLiteral(", ID")));
}

// Only the typed text is upper-cased; names are compared as stored. With ANA, BETO and BIA, typing
// "b" gives row 1 and "bi" row 2.
int firstNameStartingWith(const QVector<QVariantList> &rows, int nameColumn, const QString &typed)
{
    const QString text = typed.toUpper();
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].value(nameColumn).toString().startsWith(text))
            return i;
    return -1;
}

} // namespace tavrin
