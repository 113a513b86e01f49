#pragma once
// The count sheet ("Listagem para Contar Estoque"): every product with card rows up to
// today, with its current card balance and a line for the counted quantity, by class.
#include "engine/Report.h"
#include "engine/Source.h"
#include "reports/StockReportParts.h"

#include <QDate>

namespace tavrin {

struct CountSheetChoice {
    QString family = QStringLiteral("000000"); // compared with CLASSE as text
    bool onlyWithBalance = false;              // "Somente com saldos": a balance other than 0
    bool alphabetical = false;                 // "Alfabetica"; otherwise "Codigo"
    QDate today = QDate::currentDate();
};

// The working table rela: CODIGO, REFERENCIA, NOME, COR, NUMERO, ESTOQUE, CUSTO, CLASSE,
// FORNECEDOR, MINIMO, INDEX, LOCACAO, UNIDADE; in INDEX order (the class, then the name
// or the code).
report::WorkingTable makeCountSheetTable();
void fillCountSheet(Database &db, const CountSheetChoice &choice, report::WorkingTable &rela,
                    const Progress &progress = {});

class TFormConQui {
public:
    TFormConQui(const report::Source &rela, const CompanyRow &company);
    TFormConQui(const TFormConQui &) = delete;
    TFormConQui &operator=(const TFormConQui &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
};

} // namespace tavrin
