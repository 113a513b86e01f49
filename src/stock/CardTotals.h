#pragma once
// The card's sums that the database keeps beside the card (ESTMES per product and month,
// ESTSALDO per product; the triggers of db/schema.sql keep them): filling them for a
// database that had a card before them, and checking them against the card.
#include <functional>

namespace tavrin {

class Tx;

// Empties both tables and fills them from the card, inside the caller's unit; `progress`
// (done, total) after each year of the card.
void rebuildCardTotals(Tx &tx, const std::function<void(int, int)> &progress = {});

// Deletes every card row and its sums, inside the caller's unit: one statement per table,
// without the per-row work of the trigger. Returns the card rows deleted.
int deleteWholeCard(Tx &tx);

// The month sums (ESTMES) and product sums (ESTSALDO) that differ from the card's own sums,
// missing or extra ones included: one grouped read of the whole card.
struct CardTotalsCheck {
    int monthsOff = 0;
    int productsOff = 0;
    int off() const { return monthsOff + productsOff; }
};
CardTotalsCheck checkCardTotals(Tx &tx);

} // namespace tavrin
