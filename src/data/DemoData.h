#pragma once
#include <functional>

namespace tavrin {

class Database;

// A small, believable business: company data, families, cost centres, suppliers, clients,
// some thirty products and a few months of entries and exits.
void seedDemo(Database &db);

// Fills a database for the benchmarks: families, cost centres, suppliers, clients,
// `products` products and `cardRows` stock-card rows spread evenly over the last `years`
// years (365 days each, up to today), skewed so that a few products move most. The dates
// are drawn at random, or with `inDateOrder` rise with the rows as a card written day by
// day does (each month's rows then lie together in the file). ESTGERAL ends equal to each product's card balance. The
// card's sums are not kept row by row during the load: `fillCardTotals` fills them at the end, and a database that
// keeps them needs it.
void buildBenchDatabase(Database &db, int products, int cardRows,
                        const std::function<void(int done, int total)> &progress = {},
                        const std::function<void(Database &)> &fillCardTotals = {}, int years = 5,
                        bool inDateOrder = false);

} // namespace tavrin
