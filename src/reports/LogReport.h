#pragma once
// The activity log report: every LOGS row, newest first, under a heading on the first page.
#include "engine/Report.h"
#include "engine/Source.h"

#include <QString>

namespace tavrin {

class Database;

class LogReport {
public:
    // `companyName`: the session's company, shown after "Empresa.:".
    explicit LogReport(const QString &companyName);
    LogReport(const LogReport &) = delete;
    LogReport &operator=(const LogReport &) = delete;

    // Reads the whole log, newest first.
    void load(Database &db);
    report::QueryResult &rows() { return rows_; }
    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::QueryResult rows_;
    report::Report report_;
};

} // namespace tavrin
