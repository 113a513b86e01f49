#pragma once
// The printed purchase order: A4 portrait, the order's header blocks on the first page, one
// line per item, the three totals as the order screen shows them and two signature lines.
#include "engine/Report.h"
#include "engine/Source.h"
#include "purchasing/Orders.h"

#include <memory>

namespace tavrin {

class Database;

class OrderForm {
public:
    // Reads the order with this number, its items, the company and the order's supplier (its
    // block stays empty when no supplier has the order's code), and lays the form out over them.
    OrderForm(Database &db, int codigo);

    report::Report &report() { return *report_; }
    report::Document layout() { return report::layout(*report_); }

private:
    report::QueryResult items_;
    std::unique_ptr<report::Report> report_;
};

} // namespace tavrin
