#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace tavrin {

class Database;

// Correction of posted movements: one product's card rows changed or deleted one by one
// by a master user. The card alone changes: ESTGERAL, MEDIO and CUSTO stay, and no
// activity-log row is written.

inline const QString kNotAuthorised = QStringLiteral(" Usuario não Autorizado....");
inline const QString kNothingToChange = QStringLiteral("|   Alteração não Solicitada...    |");
inline const QString kRowDeleted = QStringLiteral("|   Lancamento Excluido...    |");

// The name and password match a user exactly as at login, and that user is a master ("S").
bool masterUserMatches(Database &db, const QString &userName, const QString &typedPassword);

// One card row as the correction lists it.
struct CardLine {
    int id = 0;
    QString codigo;
    QVariant data; // QDate or null
    QVariant ccusto;
    QString historico;
    QVariant entrada;
    QVariant saida;
};
// The product's card rows (CODIGO equal to the code), in stored order.
std::vector<CardLine> cardLinesOf(Database &db, const QString &codigo);
CardLine cardLine(Database &db, int id);

// "&Confirma" is refused as nothing to change when the old and new quantities add up to 0
// (new ones that do not read count as 0).
bool nothingToChange(const QVariant &oldEntrada, const QVariant &oldSaida, const QString &newEntrada,
                     const QString &newSaida);

// The edit boxes of a row. An empty box stores an empty column.
struct CardEdit {
    bool operator==(const CardEdit &) const = default;
    QString data;
    QString historico;
    QString entrada;
    QString saida;
    QString ccusto;
};
// The message for a box that cannot be stored (a date that is not a date, a quantity or a
// cost centre that is not a number), or none when every box reads.
std::optional<QString> cardEditError(const CardEdit &edit);
// Writes the edited row; throws ConversionError with cardEditError's message, the row as
// stored, when a box does not read. With `shown` (the boxes as they were when the change
// began), a box the operator left as it was shown keeps its stored column: only what was
// changed is written (a history shown otherwise than stored stays as stored).
void updateCardLine(Database &db, int id, const CardEdit &edit, const std::optional<CardEdit> &shown = std::nullopt);
void deleteCardLine(Database &db, int id);

} // namespace tavrin
