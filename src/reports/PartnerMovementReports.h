#pragma once
// The movements of one partner over a period: the supplier report (entries and exits of
// the products linked to a supplier), the cost-centre report (exits charged to a cost
// centre, by product class) and the client report (a client's card rows, day by day).
// Each values the quantities at cost, sale price or average cost.
#include "engine/Report.h"
#include "engine/ReportFrame.h"
#include "engine/Source.h"
#include "reports/ProductLookup.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrin {

class Database;

// Called after each source row with (row, rows), for the progress bar.
using BuildProgress = std::function<void(int row, int rows)>;

// The choosers: suppliers in table order ("00007 - NOME"), cost centres in table order
// ("000003  -  GENERO"), clients in code order ("000012  -  " and 20 characters of NOME).
QStringList supplierChoices(Database &db);
QStringList costCentreChoices(Database &db);
QStringList clientChoices(Database &db);
// The partner number a chosen item names: its first five (suppliers) or six characters.
int supplierOfChoice(const QString &item);
int partnerOfChoice(const QString &item);

// The value column's caption: "Custo", "Venda", "Medio".
QString valuationShortCaption(Valuation v);

FamilyNames readFamilyNames(Database &db);

// ---- supplier --------------------------------------------------------------------

struct SupplierMovementParams {
    int fornecedor = 0;
    QDate from, to;
    Valuation valuation = Valuation::Custo;
};
// TabCenCusto of the supplier report: CODIGO, NOME, CUSTO, SAIDA, ENTRADA, ESTOQUE,
// CLASSE, UNIDADE, indexed by CLASSE.
report::WorkingTable makeSupplierMovementTable();
// One row per product linked to the supplier (in the order of its first link), with the
// period's sums, 0 without movement; links whose product does not exist are left out.
// Supplier 0 (no supplier chosen) lists nothing.
void buildSupplierMovement(Database &db, const SupplierMovementParams &p, report::WorkingTable &table,
                           const BuildProgress &progress = {});

// TFormBalFor, A4 portrait; no period is printed.
class TFormBalFor {
public:
    TFormBalFor(const report::Source &table, const CompanyRow &company, const QString &supplierItem,
                Valuation valuation);
    TFormBalFor(const TFormBalFor &) = delete;
    TFormBalFor &operator=(const TFormBalFor &) = delete;
    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
};

// ---- cost centre -----------------------------------------------------------------

struct CostCentreParams {
    int centro = 0; // 0: every centre
    QDate from, to;
    Valuation valuation = Valuation::Custo;
};
// The centre a chosen item names: its first six characters, trimmed, as a number; 0 for
// "000000" (every centre).
int costCentreOfChoice(const QString &item);
// TabCenCusto of the cost-centre report: CODIGO, NOME, CUSTO, SAIDA, CLASSE, CCUSTO (the
// product's class, the group key), indexed by CCUSTO then NOME.
report::WorkingTable makeCostCentreTable();
// One row per product with exits in the period (SAIDA > 0) charged to the centre: their
// sum, the product's class in CCUSTO; card rows whose product does not exist are left out.
void buildCostCentre(Database &db, const CostCentreParams &p, report::WorkingTable &table,
                     const BuildProgress &progress = {});

// TFormBalCenQui, Letter portrait: a group per class with its value, no grand total.
class TFormBalCenQui {
public:
    TFormBalCenQui(const report::Source &table, const CompanyRow &company, const FamilyNames &families,
                   const QString &centreItem, const QString &periodText, Valuation valuation);
    TFormBalCenQui(const TFormBalCenQui &) = delete;
    TFormBalCenQui &operator=(const TFormBalCenQui &) = delete;
    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
    FamilyNames families_;
};

// ---- client ----------------------------------------------------------------------

struct ClientMovementParams {
    int cliente = 0;
    QDate from, to;
    Valuation valuation = Valuation::Custo;
};
// The client report's options "Valor Custo", "Valor Venda", "Valor C Medio" and the value
// column's captions "CUSTO", "VALOR", "MEDIO".
QStringList clientValuationCaptions();
QString clientValueCaption(Valuation v);
// TabCenCusto of the client report: CODIGO, NOME, CUSTO, SAIDA, Data, Entrada, Classe,
// UNIDADE, Historico, LOCACAO, indexed by Data.
report::WorkingTable makeClientMovementTable();
// One row per card row of the client dated in the period; entry rows too (their exit is
// 0); a row whose product does not exist keeps empty product columns and unit value 0.
void buildClientMovement(Database &db, const ClientMovementParams &p, report::WorkingTable &table,
                         const BuildProgress &progress = {});

// TFormBalCliQui, Letter portrait: a group per day with its totals, and the grand value.
class TFormBalCliQui {
public:
    TFormBalCliQui(const report::Source &table, const CompanyRow &company, const QString &clientItem,
                   const QString &periodText, Valuation valuation);
    TFormBalCliQui(const TFormBalCliQui &) = delete;
    TFormBalCliQui &operator=(const TFormBalCliQui &) = delete;
    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
};

// "Periodo de start a end", the texts of the two boxes.
QString periodDeText(const QString &startText, const QString &endText);

} // namespace tavrin
