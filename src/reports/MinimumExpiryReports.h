#pragma once
// The minimum-stock listing (counters below the minimum) and the expiry report (products
// past their validity that still have stock, the stock recomputed from the whole card).
#include "engine/Report.h"
#include "engine/Source.h"
#include "reports/StockReportParts.h"

#include <QDate>

namespace tavrin {

// The products whose ESTGERAL is below their MINIMO (either empty: not listed): CODIGO,
// NOME, ESTGERAL, ENTRADA, CUSTO, MINIMO, ESTOQUE, CLASSE, UNIDADE, FORNECEDOR, VALOR,
// IMPFISCAL; by CLASSE, then NOME.
report::QueryResult minimumStockRows(Database &db);

class TFormMinQui {
public:
    TFormMinQui(const report::Source &rows, const CompanyRow &company);
    TFormMinQui(const TFormMinQui &) = delete;
    TFormMinQui &operator=(const TFormMinQui &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
};

// Sets ESTOQUE of every product whose VALIDADE is before `date` (strictly) to the sum of
// ENTRADA minus SAIDA over all its card rows, whatever their date, in one transaction: an
// interruption leaves every product as it was. Returns the number of products set.
int recomputeExpiredStock(Database &db, const QDate &date, const Progress &progress = {});
// The expired products with a stock other than 0: CODIGO, ESTOQUE, CONTROLE, UNIDADE,
// NOME, SAIDA, ENTRADA, COR, NUMERO, CUSTO, CLASSE, FORNECEDOR, VALOR, VALIDADE; by CLASSE.
report::QueryResult expiredRows(Database &db, const QDate &date);

class TFormDatValidQ {
public:
    TFormDatValidQ(const report::Source &rows, const CompanyRow &company);
    TFormDatValidQ(const TFormDatValidQ &) = delete;
    TFormDatValidQ &operator=(const TFormDatValidQ &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
};

} // namespace tavrin
