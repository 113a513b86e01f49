#pragma once
// The physical count as a report: each product counted (or left uncounted with a balance),
// its card balance at the count's date, the difference and its value at the average cost.
#include "engine/Report.h"
#include "engine/Source.h"
#include "reports/StockReportParts.h"
#include "stock/Counting.h"

namespace tavrin {

// CODIGO, NOME, CONTADO, SALDO, DIFERENCA, VALOR (the difference at MEDIO), in the lines'
// order; CONTADO is the counted quantity as printed, empty on a line without reads.
report::QueryResult countReportRows(const std::vector<CountLine> &lines);

class CountReport {
public:
    CountReport(const report::Source &rows, const CompanyRow &company, const CountHeader &count);
    CountReport(const CountReport &) = delete;
    CountReport &operator=(const CountReport &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
};

} // namespace tavrin
