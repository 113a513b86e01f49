#pragma once
// The sales price table ("Tabela de Venda"): the products of one family or of all, grouped
// by class, with their sale price.
#include "engine/Report.h"
#include "engine/ReportFrame.h"
#include "engine/Source.h"

#include <QString>

namespace tavrin {

class Database;

// CODIGO, NOME, UNIDADE, CONTROLE, ESTOQUE, CUSTO, CLASSE, FORNECEDOR, VALOR, ENTRADA,
// SAIDA, REFERENCIA of every product, or of those whose CLASSE equals `family` (a chooser
// selection; "000000" is all), in CLASSE then NOME order; and FAMILIA, the name of the
// family the class names, "-" when the class is no family's code.
report::QueryResult buildPriceTable(Database &db, const QString &family);

// TFormVenQui, Letter portrait.
class TFormVenQui {
public:
    TFormVenQui(const report::Source &products, const CompanyRow &company);
    TFormVenQui(const TFormVenQui &) = delete;
    TFormVenQui &operator=(const TFormVenQui &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
};

} // namespace tavrin
