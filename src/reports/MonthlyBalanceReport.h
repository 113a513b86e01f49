#pragma once
// The monthly balance ("Balancete Mensal"): per product the opening balance, the period's
// entries and exits and the closing balance with its value, by class.
#include "engine/Report.h"
#include "engine/Source.h"
#include "reports/StockReportParts.h"

#include <QDate>

namespace tavrin {

struct MonthlyBalanceChoice {
    QDate start, end;
    QString family = QStringLiteral("000000"); // its integer value is compared with CLASSE's
    Valuation valuation = Valuation::Custo;
    bool positivo = true; // "Positivo": also drop rows whose activity m is below 0
};

// The working table rela: CODIGO, CUSTO, CLASSE, ANTERIOR, ENTRADA, SAIDA, FORNE, UNIDADE,
// NOME, NCM, ICMS; for printing in CLASSE order (by code within a class), rows with an
// empty NOME hidden.
report::WorkingTable makeMonthlyBalanceTable();
// The unit value: MEDIO for "Cusro medio" unless it is 0, then CUSTO.
double balanceUnitValue(const ProductRow &p, Valuation v);
// Empties `rela` and fills it in two passes: the balance as at the day before the period,
// then the period's entries and exits; then removes every row whose m = ANTERIOR +
// ENTRADA + SAIDA is 0 (and, with "Positivo", below 0).
void fillMonthlyBalance(Database &db, const MonthlyBalanceChoice &choice, report::WorkingTable &rela,
                        const Progress &progress = {});

class TFormBal {
public:
    TFormBal(const report::Source &rela, const CompanyRow &company);
    TFormBal(const TFormBal &) = delete;
    TFormBal &operator=(const TFormBal &) = delete;

    // "DATA" with start + " a " + end as typed; the value column after the valuation.
    void setChoices(const QString &startText, const QString &endText, Valuation valuation);

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
    report::Item *data_ = nullptr;
    report::Item *valueCaption_ = nullptr;
};

} // namespace tavrin
