#pragma once
// The stock position ("Impressão Rapida"): each product's card balance as at a date with
// its value, by class; and the general product listing.
#include "engine/Report.h"
#include "engine/Source.h"
#include "reports/StockReportParts.h"

#include <QDate>

namespace tavrin {

enum class StockSign { Todos, Positivo, Negativo };

struct StockPositionChoice {
    QDate date;                                // the balance as at this day
    QString family = QStringLiteral("000000"); // compared with CLASSE as text
    Valuation valuation = Valuation::Venda;
    StockSign sign = StockSign::Todos;
};

// The working table rela: CODIGO, REFERENCIA, NOME, COR, NUMERO, ESTOQUE, CUSTO, CLASSE,
// ICMS, NCM, UNIDADE; in CLASSE order.
report::WorkingTable makeStockPositionTable();
// Empties `rela` and fills it from the grouped card balance as at the date: one row per
// card code that is a product of the chosen family; then keeps the rows the sign chooses.
void fillStockPosition(Database &db, const StockPositionChoice &choice, report::WorkingTable &rela,
                       const Progress &progress = {});

// The document over rela (Letter, 20 mm bottom margin).
class TFormRapQui {
public:
    TFormRapQui(const report::Source &rela, const CompanyRow &company, FamilyNames families);
    TFormRapQui(const TFormRapQui &) = delete;
    TFormRapQui &operator=(const TFormRapQui &) = delete;

    // "DATA" with the date as typed; the value column captioned after the valuation.
    void setChoices(const QString &dateText, Valuation valuation);

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
    FamilyNames families_;
    report::Item *data_ = nullptr;
    report::Item *valueCaption_ = nullptr;
};

enum class ListingOrder { Codigo, Alfabetica };

// The general listing's rows: CODIGO, NOME, UNIDADE, ESTOQUE, CUSTO, CLASSE, FORNECEDOR,
// VALOR, IMPFISCAL of every product, or of those whose CLASSE is the family (as text);
// by CLASSE, then by name or code.
report::QueryResult generalListing(Database &db, const QString &family, ListingOrder order);

class TFormLGeral {
public:
    TFormLGeral(const report::Source &rows, const CompanyRow &company, FamilyNames families);
    TFormLGeral(const TFormLGeral &) = delete;
    TFormLGeral &operator=(const TFormLGeral &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
    FamilyNames families_;
};

} // namespace tavrin
