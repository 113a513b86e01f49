/*
 * Keeps the client and supplier registers through one set of functions, where PartnerType picks
 * the table, the generator and the editable columns. A typed code is parsed first, findPartner
 * turns it into a row ID, createPartner adds a row with just ID and CODIGO, and storePartner fills
 * in the rest by that ID. Creating and storing are separate units, so a new row remains when the
 * storing after it fails.
 */
#include "partners/Partners.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "partners/UniqueCode.h"

#include <cmath>
#include <limits>

namespace tavrin {

QString partnerTable(PartnerType kind)
{
    return kind == PartnerType::Supplier ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTES");
}

QString partnerGenerator(PartnerType kind)
{
    return kind == PartnerType::Supplier ? QStringLiteral("Forne") : QStringLiteral("Cliente");
}

// Also the filter for storePartner: a text whose column is missing from this list is dropped
// without an error, so a new box needs its column here.
QStringList partnerEditedColumns(PartnerType kind)
{
    if (kind == PartnerType::Supplier)
        return {QStringLiteral("NOME"),     QStringLiteral("ENDERECO"), QStringLiteral("CIDADE"),
                QStringLiteral("ESTADO"),   QStringLiteral("CEP"),      QStringLiteral("CNPJ"),
                QStringLiteral("ESTADUAL"), QStringLiteral("FONE"),     QStringLiteral("FAX"),
                QStringLiteral("EMAIL"),    QStringLiteral("PAGINA"),   QStringLiteral("CONTATO")};
    // The client register's one phone box writes FAX.
    return {QStringLiteral("NOME"), QStringLiteral("ENDERECO"), QStringLiteral("CIDADE"),   QStringLiteral("ESTADO"),
            QStringLiteral("CEP"),  QStringLiteral("CNPJ"),     QStringLiteral("ESTADUAL"), QStringLiteral("FAX")};
}

QString sixDigitCode(int code)
{
    return formatNumber(QStringLiteral("000000"), code);
}

// Gaps are not filled: codes 1, 2 and 7 give 8, and an empty table gives 1. The number is not
// reserved, so two terminals can get the same one; createPartner settles which of them keeps it.
int nextSupplierCode(Database &db)
{
    const QVariant highest = db.scalar(QStringLiteral("SELECT MAX(CODIGO) FROM FORNECEDOR"));
    return highest.isNull() ? 1 : highest.toInt() + 1;
}

std::optional<int> typedSupplierCode(const QString &text)
{
    bool ok = false;
    const int code = text.trimmed().toInt(&ok);
    // Empty text, "12a" and 0 all mean no code, while " 12 " gives 12.
    if (!ok || code == 0)
        return std::nullopt;
    return code;
}

// True when the number fits an int exactly: 12.0 does, 12.5 does not, and 3000000000 is without
// fraction but above 2147483647. The range test is what makes the cast in codeOf valid, as
// converting a double outside the range is undefined.
bool TypedClientCode::isWhole() const
{
    return number && std::floor(*number) == *number && *number >= std::numeric_limits<int>::min() &&
           *number <= std::numeric_limits<int>::max();
}

int TypedClientCode::codeOf() const
{
    // A number without fraction that still fails isWhole() must be out of range, so it gets its
    // own message. This test has to come first, or the next one would call 3000000000 not an
    // integer.
    if (number && std::floor(*number) == *number && !isWhole())
        throw ConversionError(
            QStringLiteral("O código %1 é grande demais (o maior é %2); nenhum cliente foi cadastrado.")
                .arg(formatGeneral(*number), QString::number(std::numeric_limits<int>::max())));
    // Left for this test are fractions and text that gave no number; the latter shows an empty
    // code in the message.
    if (!isWhole())
        throw ConversionError(QStringLiteral("O código %1 não é um número inteiro; nenhum cliente foi cadastrado.")
                                  .arg(number ? formatGeneral(*number) : QString()));
    return static_cast<int>(*number);
}

TypedClientCode typedClientCode(const QString &text)
{
    // Unreadable text is not refused here; the error comes when codeOf() is called.
    return TypedClientCode{parseNumber(text.trimmed())};
}

std::optional<int> findPartner(Database &db, PartnerType kind, int code)
{
    // The table name is one of two constants.
    const QVariant id = db.scalar(
        QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE CODIGO = ? ORDER BY ID").arg(partnerTable(kind)), {code});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toInt();
}

QString codeInUseMessage(int code)
{
    return QStringLiteral("O código %1 já está cadastrado (outro terminal acabou de cadastrá-lo).")
        .arg(sixDigitCode(code));
}

int createPartner(Database &db, PartnerType kind, int code)
{
    const QString table = partnerTable(kind);
    // The catch stands around the whole unit. A duplicate key reported by the database becomes
    // CodeInUse with the same text that claimNewCode is given; other database errors go on
    // unchanged.
    try {
        return db.unit([&](Tx &tx) {
            claimNewCode(tx, table, QStringLiteral("CODIGO"), code, codeInUseMessage(code));
            // A generator does not take its number back on a rollback, so a failed insert leaves a
            // gap in ID.
            const int id = tx.nextId(partnerGenerator(kind));
            tx.insert(table, {{QStringLiteral("ID"), id}, {QStringLiteral("CODIGO"), code}});
            return id;
        });
    } catch (const DbError &e) {
        if (isDuplicateKey(e))
            throw CodeInUse(codeInUseMessage(code));
        throw;
    }
}

void storePartner(Database &db, PartnerType kind, int id, const QVariantMap &texts, const QString &operatorName)
{
    const QStringList edited = partnerEditedColumns(kind);
    QVariantMap values;
    // Columns absent from texts are not touched. Keys are compared in upper case, so "nome" and
    // "NOME" reach the same column.
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        const QString column = it.key().toUpper();
        if (!edited.contains(column))
            continue;
        if (it.value().isNull()) { // an emptied box
            // A null that keeps its text type, so the column is set to NULL and not to an empty
            // text.
            values.insert(column, QVariant(QMetaType(QMetaType::QString)));
            continue;
        }
        const QString text = it.value().toString();
        // Suppliers' e-mail and page are stored in lower case, everything else in upper case: "Rua
        // A" becomes "RUA A".
        const bool lower =
            kind == PartnerType::Supplier && (column == QLatin1String("EMAIL") || column == QLatin1String("PAGINA"));
        values.insert(column, lower ? text.toLower() : text.toUpper());
    }
    // Makes values non-empty for each supplier, so the operator is recorded even when no text was
    // passed; the early return below concerns clients.
    if (kind == PartnerType::Supplier)
        values.insert(QStringLiteral("OPERADOR"), operatorName);
    // An UPDATE needs at least one column to set.
    if (values.isEmpty())
        return;
    db.unit([&](Tx &tx) { tx.update(partnerTable(kind), values, QStringLiteral("ID"), id); });
}

// Takes the row's ID, not the CODIGO the operator sees. An ID that no longer exists deletes
// nothing.
void deletePartner(Database &db, PartnerType kind, int id)
{
    db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(partnerTable(kind)), {id});
}

int clientCount(Database &db)
{
    return intOr0(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")));
}

QString clientCountText(int count)
{
    return QStringLiteral("Quant Clientes.: ") + QString::number(count);
}

} // namespace tavrin
