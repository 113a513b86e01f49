#pragma once
// Emptying chosen groups of tables, to start afresh. Each group is emptied in one
// transaction, so a failure leaves it whole (never the stock card emptied with the
// counters kept); the groups emptied before a failure stay emptied.
#include <QString>

#include <array>
#include <functional>

namespace tavrin {

class Database;

// The five groups, in the order they are offered and emptied.
enum class ZeroGroup { Products, StockCard, Purchases, Clients, Suppliers };
inline constexpr int kZeroGroups = 5;

QString zeroGroupCaption(ZeroGroup group);  // "Arquivo de Produtos", ...
QString zeroGroupQuestion(ZeroGroup group); // "Tem Certeza que deseja Excluir cadastro de Produtos ?", ...

// A choice box when it is left: its text when the trimmed text is "S" or "N", "N" otherwise.
QString choiceWhenLeft(const QString &text);
bool chosen(const QString &choiceText); // the trimmed text is "S"

// Empties the tables of one group in one transaction: products and the card; the card and
// every product's ESTGERAL set to 0; purchase orders and their items; clients; suppliers and
// their product links.
void zeroGroup(Database &db, ZeroGroup group);

// For each chosen group in order, asks `confirm` its question; on Yes empties it. A failure
// throws and stops the remaining groups.
void runZeroing(Database &db, const std::array<bool, kZeroGroups> &choices,
                const std::function<bool(const QString &question)> &confirm);

// Shown at the end, also when nothing was chosen.
QString zeroingDoneMessage();   // "|       Processo Concluindo       |"
QString zeroingQuestionTitle(); // "Excluir"

} // namespace tavrin
