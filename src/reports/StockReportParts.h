#pragma once
// What the product reports share beyond the page header: the product rows looked up by
// code, family names for the group headers, the unit value of a valuation, and the
// columns, class groups and rules of their documents.
#include "engine/Document.h"
#include "engine/ReportFrame.h"
#include "reports/ProductLookup.h"
#include "stock/CardBalance.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace tavrin {

class Database;
class Tx;

namespace report {
class Band;
struct Group;
class Report;
struct Item;
} // namespace report

// Called after each row of a long run with (row, rows), as the progress bar takes it.
using Progress = std::function<void(int row, int rows)>;

// What the reports read of a product; numbers stay as stored (null when empty).
struct ProductRow {
    QString codigo, referencia, nome, cor, classe, unidade, ncm, impfiscal, locacao;
    QVariant fornecedor, custo, valor, medio, minimo;
};
// A card balance with its product's row.
struct ProductBalance {
    CardBalance balance;
    ProductRow product;
};
// The card balance of every product over a period (as cardBalances() gives it) with its
// product's row, read in one statement, in code order. A code no product has is left out;
// of a code stored twice the product with the lowest ID serves. Only the product `columns`
// named are read (PRODUTOS names of ProductRow members; each costs the read), the other
// members stay empty.
std::vector<ProductBalance> productBalances(Tx &tx, const QDate &from, const QDate &to, const QStringList &columns);

// The card balances of two periods that do not overlap, with the product's row, in one
// read (as productBalances() reads one): only the products with rows in either period.
struct TwoPeriodBalance {
    CardBalance first, second;
    bool inFirst = false, inSecond = false; // whether rows of the period were counted
    ProductRow product;
};
// Walked as it is read, in code order; `progress` is told once the walk is over (the read
// is one statement, whose length is known only at its end). The balance handed to `visit`
// is its own: it may move out what it keeps.
void forEachTwoPeriodBalance(Tx &tx, const QDate &from1, const QDate &to1, const QDate &from2, const QDate &to2,
                             const QStringList &columns, const Progress &progress,
                             const std::function<void(TwoPeriodBalance &)> &visit);

// Whether a product belongs to the family the report screen chose.
using FamilyTest = std::function<bool(const ProductRow &)>;
// The chooser's selection compared as text: every product for "000000", else CLASSE equal to it.
FamilyTest familyTest(const QString &selection);
// The balances productBalances() reads, walked as they are read (no list of them is held):
// `visit` gets each one whose product `inFamily` keeps; `progress` is told once the walk is
// over (the read is one statement, whose length is known only at its end). The balance
// and row handed to `visit` are its own: it may move out what it keeps.
void forEachFamilyBalance(Tx &tx, const QDate &from, const QDate &to, const QStringList &columns,
                          const FamilyTest &inFamily, const Progress &progress,
                          const std::function<void(CardBalance &, ProductRow &)> &visit);

// The unit value the valuation chooses (CUSTO, VALOR or MEDIO), 0 when empty.
double unitValue(const ProductRow &p, Valuation v);

// The name of the family whose code is `classe` read as a number; `missing` when none is.
QString familyNameOf(const FamilyNames &names, const QString &classe, const QString &missing = QStringLiteral("-"));
// A class read as an integer; nothing when it is not a number.
std::optional<int> classNumber(const QString &classe);

// A document column: left edge and width in mm, alignment.
struct Column {
    double x = 0, width = 0;
    report::Align align = report::Align::Left;
};
inline const report::Font reportText{.pointSize = 8};
inline const report::Font reportBold{.pointSize = 8, .bold = true};

// A column header band: a rule, the bold captions, a rule. Returns the captions' items.
std::vector<report::Item *> addColumnCaptions(report::Band &band, double width,
                                              std::initializer_list<std::pair<QString, Column>> captions);
// A text of one line in a column of a band, at `y`.
report::Item &addCell(report::Band &band, const Column &c, double y = 0.2, const report::Font &font = reportText);
report::Item &addFieldCell(report::Band &band, const QString &field, const Column &c, double y = 0.2,
                           const report::Font &font = reportText);
// The group by CLASSE with the header `caption` followed by the class (and whatever
// `after` adds to the caption's text); the footer is left for the report to fill.
report::Group &addClassGroup(report::Report &r, const QString &caption,
                             std::function<QString(const QString &classe)> after = {});
// A totals band: a rule across, `caption` in bold at `captionX`, and the (empty) value cell
// in column `value`, which it returns.
report::Item &addTotalBand(report::Band &band, double width, const QString &caption, double captionX,
                           const Column &value);
// The right-hand block of a page header: "DATA ..." on the first line, "Pagina N" on the
// second when asked; returns the DATA item.
report::Item &addDataLine(report::Band &band, double width, const QString &text = QString());
void addPageNumber(report::Band &band, double width, const QString &prefix = QStringLiteral("Pagina "));

// Bold captions in their columns at `y`, one line of a header of several lines.
void addCaptionRow(report::Band &band, double y, std::initializer_list<std::pair<QString, Column>> captions);

} // namespace tavrin
