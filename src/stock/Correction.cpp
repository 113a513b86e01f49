/*
 * Reads, changes and deletes single rows of ESTFIC directly, without the posting functions. Reads
 * turn database rows into CardLine values through one shared column list. A change starts from the
 * operator's box texts: they are all checked, then converted, and the columns whose text differs
 * go into one update. masterUserMatches is a separate question, which the caller asks before it
 * calls the writing functions.
 */
#include "stock/Correction.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Passwords.h"
#include "shell/Login.h"
#include "stock/Movement.h"

namespace tavrin {

namespace {

const QString kCardColumns = QStringLiteral("SELECT ID, CODIGO, DATA, CCUSTO, HISTORICO, ENTRADA, SAIDA FROM ESTFIC ");

// Reads by position, so the order here must stay that of kCardColumns. Date and quantities stay
// QVariant, which keeps a null apart from a 0.
CardLine lineOf(const Record &r)
{
    return CardLine{r.value(0).toInt(), r.value(1).toString(), r.value(2),
                    r.value(3),         r.value(4).toString(), r.value(5),
                    r.value(6)};
}

bool blank(const QString &text)
{
    // An untouched mask such as "__/__/____" loses its slashes and underscores and counts as
    // blank, so it is stored as null and not refused as a bad date.
    QString t = text;
    t.remove(u'/').remove(u'_');
    return t.trimmed().isEmpty();
}

QString notANumber(const QString &caption, const QString &text)
{
    return QStringLiteral("'%1' não é um número válido (%2)").arg(text.trimmed(), caption);
}

} // namespace

bool masterUserMatches(Database &db, const QString &userName, const QString &typedPassword)
{
    const QString name = userName.toUpper().trimmed();
    for (const UserRow &u : readUsers(db))
        if (u.name.toUpper().trimmed() == name && u.master == QLatin1String("S") &&
            passwordMatches(u.storedPassword, typedPassword))
            return true;
    return false;
}

std::vector<CardLine> cardLinesOf(Database &db, const QString &codigo)
{
    std::vector<CardLine> out;
    // A code longer than the column can match no row, so the query is skipped.
    if (!fitsColumn(db, "ESTFIC", "CODIGO", codigo))
        return out;
    for (const Record &r : db.select(kCardColumns + QStringLiteral("WHERE CODIGO = ? ORDER BY ID"), {codigo}))
        out.push_back(lineOf(r));
    return out;
}

CardLine cardLine(Database &db, int id)
{
    const auto rows = db.select(kCardColumns + QStringLiteral("WHERE ID = ?"), {id});
    return rows.empty() ? CardLine{} : lineOf(rows.front());
}

bool nothingToChange(const QVariant &oldEntrada, const QVariant &oldSaida, const QString &newEntrada,
                     const QString &newSaida)
{
    // Old and new are summed together: an entry of 5 whose box is emptied gives 5 + 0 and goes on,
    // while zeros before and after give 0.
    return numberOr0(oldEntrada) + numberOr0(oldSaida) + toNumberOr0(newEntrada) + toNumberOr0(newSaida) == 0;
}

std::optional<QString> cardEditError(const CardEdit &edit)
{
    if (!blank(edit.data) && !parseDate(edit.data))
        return invalidDateMessage(edit.data.trimmed());
    if (!edit.entrada.trimmed().isEmpty() && !parseNumber(edit.entrada))
        return notANumber(QStringLiteral("Entrada"), edit.entrada);
    if (!edit.saida.trimmed().isEmpty() && !parseNumber(edit.saida))
        return notANumber(QStringLiteral("Saida"), edit.saida);
    if (!edit.ccusto.trimmed().isEmpty() && !wholeNumber(edit.ccusto))
        return notANumber(QStringLiteral("C. Custo"), edit.ccusto);
    return std::nullopt;
}

void updateCardLine(Database &db, int id, const CardEdit &edit, const std::optional<CardEdit> &shown)
{
    if (const auto error = cardEditError(edit))
        throw ConversionError(*error);
    // The dereference relies on cardEditError having passed above: a text that is not empty is
    // known to parse here.
    auto number = [](const QString &t) {
        return t.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(*parseNumber(t));
    };
    const QVariant data = blank(edit.data) ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(*parseDate(edit.data));
    const QVariant ccusto =
        edit.ccusto.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(edit.ccusto.trimmed().toInt());
    QVariantMap changed;
    auto put = [&](const char *column, const QString CardEdit::*box, const QVariant &value) {
        // Texts are compared, not values, so "5" retyped as "05" counts as changed. Without
        // `shown` the five columns are all written.
        if (!shown || (*shown).*box != edit.*box)
            changed.insert(QString::fromLatin1(column), value);
    };
    put("DATA", &CardEdit::data, data);
    put("HISTORICO", &CardEdit::historico, edit.historico);
    put("ENTRADA", &CardEdit::entrada, number(edit.entrada));
    put("SAIDA", &CardEdit::saida, number(edit.saida));
    put("CCUSTO", &CardEdit::ccusto, ccusto);
    if (changed.isEmpty())
        return;
    db.unit([&](Tx &tx) { tx.update(QStringLiteral("ESTFIC"), changed, QStringLiteral("ID"), id); });
}

void deleteCardLine(Database &db, int id)
{
    db.exec(QStringLiteral("DELETE FROM ESTFIC WHERE ID = ?"), {id});
}

} // namespace tavrin
