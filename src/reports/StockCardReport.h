#pragma once
// The stock card report ("Ficha de Movimento"): one product's card rows over a period,
// optionally only those of one supplier and/or one client, with the period's totals.
#include "engine/Report.h"
#include "engine/ReportFrame.h"
#include "engine/Source.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tavrin {

class Database;

struct StockCardFilter {
    QString codigo;     // exact product code
    QDate from, to;     // both included
    int fornecedor = 0; // > 0: only rows whose PEDIDO (the supplier on entries) is this
    int cliente = 0;    // > 0: only rows of this client
};

// The working table TabFicha: Codigo, Data, Historico, entrada, saida, NFiscal, Fornec,
// Cliente, CCusto; indexed by Data, rows of one date in the order they were added.
report::WorkingTable makeStockCardTable();
// Empties `ficha` and fills it with the card rows the filter selects, in database order
// (ID). The integer columns are copied as integers, an empty one as 0.
void fillStockCard(Database &db, const StockCardFilter &filter, report::WorkingTable &ficha);

// The document over a filled TabFicha (Letter portrait).
class TFormFicQui {
public:
    TFormFicQui(const report::Source &ficha, const CompanyRow &company);
    TFormFicQui(const TFormFicQui &) = delete;
    TFormFicQui &operator=(const TFormFicQui &) = delete;

    // The product line: "PRODUTO  : NOME" and "Periodo de START - END" (the dates as typed).
    void setProduct(const QString &nome, const QString &periodStart, const QString &periodEnd);

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
    report::Item *produto_ = nullptr;
    report::Item *periodo_ = nullptr;
};

} // namespace tavrin
