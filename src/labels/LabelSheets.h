#pragma once
// Bar-code labels: the products of a code range, the label rows they fill (one row per
// printed row of labels) and the three label documents: large labels on sheets, small
// labels on sheets, one label a page on a label printer.
#include "engine/Report.h"
#include "engine/Source.h"
#include "labels/Code39.h"
#include "labels/LabelAdjustments.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace tavrin {

class Database;

struct LabelProduct {
    QString codigo;
    QString nome;
    QVariant valor; // sale price; null when empty
};

// The products whose code lies between `from` and `to` (text comparison, both included),
// in code order.
std::vector<LabelProduct> productsInRange(Database &db, const QString &from, const QString &to);
// What the label screens say before printing when some codes cannot be drawn in Code 39
// (their labels print without bars, the others as always); empty when every code can.
QString labelsWithoutBarsMessage(const std::vector<LabelProduct> &products);
// The first and the last product code, for the range boxes of a label screen.
std::pair<QString, QString> firstAndLastCode(Database &db);

// The choices of the label screens.
QStringList perRowChoices();        // "1 p/linha" .. "4 p/linha"
QStringList largeQuantityChoices(); // "01 de cada", "04 de cada", "08 de cada" .. "60 de cada"
QStringList smallQuantityChoices(); // "01 de cada", "05 de cada", "10 de cada" .. "65 de cada"

// The label rows: INDEX, Cod1..Cod5 (14), Nom1..Nom5 (25), Cus1..Cus5 (15).
report::WorkingTable makeLabelTable();

// Large labels. Quantity entry 0 ("01 de cada"): one label per product, `perRow` to a
// row, the last row's remaining places empty. Entry k > 0: k rows per product, the product
// in all four places. With `withPrice`, a place whose sale price is not 0,00 carries it.
// The rows are ordered by Cod1.
void fillLargeLabels(report::WorkingTable &rows, const std::vector<LabelProduct> &products, int perRow,
                     int quantityEntry, bool withPrice);
// Small labels: the same with five places and k rows for entry k; every place carries
// "$ " and its price; the rows keep the order they were built in.
void fillSmallLabels(report::WorkingTable &rows, const std::vector<LabelProduct> &products, int quantityEntry);

// Symbols shared by the places that print the same code.
class SymbolCache {
public:
    const BarSymbol &get(const QString &code, double points, double spaceMm);

private:
    std::map<std::tuple<QString, double, double>, BarSymbol> symbols_;
};

// One place of a label row on the page: its items in the detail band.
struct LabelPlace {
    report::Item *name = nullptr;
    report::Item *code = nullptr; // the code line (large labels only)
    report::Item *bars = nullptr;
    double widthMm = 0;
};

// The large labels: A4 portrait, left margin 10 mm; row height, place positions, top margin
// and font sizes from etiqueta1.INI. Places beyond `perRow` print nothing.
class TFormEtiqBar {
public:
    TFormEtiqBar(const report::Source &rows, const LargeLabelSetup &setup, int perRow);
    TFormEtiqBar(const TFormEtiqBar &) = delete;
    TFormEtiqBar &operator=(const TFormEtiqBar &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
    std::array<LabelPlace, 4> places_;
    SymbolCache symbols_;
};

// The small labels: A4 portrait, left margin 10 mm, five places of the name's first 15
// characters in Arial 7 over the code in Code 39 at 28 points; positions from etiqueta2.INI.
class TFormEtiqSimpQui {
public:
    TFormEtiqSimpQui(const report::Source &rows, const SmallLabelSetup &setup);
    TFormEtiqSimpQui(const TFormEtiqSimpQui &) = delete;
    TFormEtiqSimpQui &operator=(const TFormEtiqSimpQui &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
    std::array<LabelPlace, 5> places_;
    SymbolCache symbols_;
};

// The label printer's labels: 110.3 × 63.5 mm, margins 5 mm, one label a page, `quantity`
// labels of every product: the company name's first 25 characters, the product name's first
// 35, the trimmed code, and the code as stored in Code 39 at 40 points.
class TFormArgQui {
public:
    TFormArgQui(const std::vector<LabelProduct> &products, int quantity, const QString &companyName);
    TFormArgQui(const TFormArgQui &) = delete;
    TFormArgQui &operator=(const TFormArgQui &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::QueryResult labels_;
    report::Report report_;
    SymbolCache symbols_;
};

} // namespace tavrin
