#pragma once
// The two documents of the kit screen, Letter portrait: the list of every kit by name, and
// the technical sheet of one kit with its components at their current cost.
#include "engine/Report.h"
#include "engine/ReportFrame.h"
#include "engine/Source.h"

#include <array>
#include <memory>

namespace tavrin {

class Database;

class KitsReport {
public:
    // Reads the company and every kit, by NOME, and lays the report out over them.
    explicit KitsReport(Database &db);
    report::Report &report() { return *report_; }
    report::Document layout() { return report::layout(*report_); }

private:
    report::QueryResult kits_;
    std::unique_ptr<report::Report> report_;
};

class TechnicalSheet {
public:
    // Reads the company, the kit with this code and its components in the order they were
    // added, at their products' current cost.
    TechnicalSheet(Database &db, const QString &kit);
    report::Report &report() { return *report_; }
    report::Document layout() { return report::layout(*report_); }

private:
    double valot_ = 0;
    report::QueryResult components_;
    std::unique_ptr<report::Report> report_;
};

} // namespace tavrin
