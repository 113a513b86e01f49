#pragma once
// The stock counter of every product (ESTGERAL) beside its card balance: what the inventory
// run would set, shown before anyone runs it. Read-only; a difference is no error, since kit
// movements, corrections and an initial stock over earlier rows make them differ by design.
#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin {

class Database;
namespace report {
class Report;
class QueryResult;
} // namespace report

struct StockDifference {
    QString codigo;
    QString nome;
    double stored = 0; // ESTGERAL, empty as 0
    double card = 0;   // the card balance as of the date
    // An initial stock was posted after earlier card rows of the product: the seed replaced
    // ESTGERAL but added to the card.
    bool initialStockOverEarlierRows = false;
};

struct StockReconciliation {
    QDate asOf;
    int products = 0;
    std::vector<StockDifference> differences; // in code order
    // The card's sums (ESTMES, ESTSALDO) that differ from the card, months and products
    // together; none when the database keeps no such sums.
    std::optional<int> totalsOff;
};

// The balances from the card's sums, one pass over the card for the initial stocks and one
// for the check of the sums, one over the products.
StockReconciliation reconcileStock(Database &db, const QDate &asOf = QDate::currentDate());

// "000007  PARAFUSO  estoque 12,000  ficha 10,000  Estoque Inicial"
QString differenceLine(const StockDifference &d);
// "verify: N products, K differences, M month sums off" (without the sums: no M)
QString summaryLine(const StockReconciliation &r);

// The same listing as a report of the engine.
class ReconciliationReport {
public:
    ReconciliationReport(const StockReconciliation &r, const QString &companyName);
    ~ReconciliationReport();
    report::Report &report() { return *report_; }

private:
    std::unique_ptr<report::QueryResult> rows_;
    std::unique_ptr<report::Report> report_;
};

} // namespace tavrin
