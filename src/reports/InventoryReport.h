#pragma once
// The inventory ("Relatorio - Inventario"): every product's counter ESTGERAL set to its
// card balance as at a date, then the products whose counter is not 0 listed with their
// value, by class.
#include "engine/Report.h"
#include "engine/Source.h"
#include "reports/StockReportParts.h"

#include <QDate>

namespace tavrin {

// The value choice of the inventory and the caption it puts in the report.
enum class InventoryValue { Medio, Custo, Venda };
QString inventoryCaption(InventoryValue v);     // "C.Medio", "Custo", "Venda"
QString inventoryValueColumn(InventoryValue v); // MEDIO, CUSTO, VALOR

// Sets ESTGERAL of every product, whichever family is listed, to its card balance as at
// `ate`, in one transaction: an interruption leaves every product as it was. Returns the
// number of products.
int recomputeCounters(Database &db, const QDate &ate, const Progress &progress = {});

// The products to list: CODIGO, NOME, ENTRADA, COR, NUMERO, MEDIO, UNIDADE, CUSTO, CLASSE,
// FORNECEDOR, VALOR, IMPFISCAL, ESTGERAL of those whose ESTGERAL is not 0 and, with a
// family, whose CLASSE is it (as text); by CLASSE, then NOME.
report::QueryResult inventorySelection(Database &db, const QString &family);

// The document over the selection (Letter). Its page counter starts at 2, grows by one
// with every page header and goes back to 2 after every class total.
class TFormInvQui {
public:
    TFormInvQui(const report::Source &rows, const CompanyRow &company, const QString &dateText, InventoryValue value);
    TFormInvQui(const TFormInvQui &) = delete;
    TFormInvQui &operator=(const TFormInvQui &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
    int pageCounter_ = 2;
};

} // namespace tavrin
