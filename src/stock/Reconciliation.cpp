/*
 * Compares the stock stored on the products with the balances worked out from the card, and turns
 * the differences into text lines or a printable report. reconcileStock gathers its data inside
 * one database unit: balances into a hash by product code, then the codes with a late initial
 * stock, then the optional check of the sums, and last the products, which are looked up in the
 * first two. The resulting StockReconciliation feeds summaryLine and ReconciliationReport, and
 * differenceLine takes one of its entries. The text and report side works from that result alone,
 * without going back to the database.
 */
#include "stock/Reconciliation.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "engine/Report.h"
#include "engine/Source.h"
#include "stock/CardBalance.h"
#include "stock/CardQueries.h"
#include "stock/CardTotals.h"
#include "stock/Posting.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace tavrin {

namespace {

// Three fixed decimals for display, while sameQuantity compares at six. A listed pair that differs
// by 0.0002 can therefore look equal on paper.
constexpr const char *kQuantity = "##,##0.000";

// Sums of doubles over thousands of rows carry noise in the last digits.
bool sameQuantity(double a, double b)
{
    // Both sides are rounded before the exact comparison: 0.1 + 0.2 gives 0.30000000000000004,
    // which rounds to 0.3 and matches a stored 0.3, while 0.301 stays different.
    return roundDecimal(a, 6) == roundDecimal(b, 6);
}

QString fittedCode(const QVariant &v)
{
    // The trim removes the blanks of a padded column, so a code from ESTFIC and the same code from
    // PRODUTOS end up as the same key.
    return PadRight(v.toString(), 14).trimmed();
}

} // namespace

StockReconciliation reconcileStock(Database &db, const QDate &asOf)
{
    StockReconciliation r;
    r.asOf = asOf;
    // The reads share one tx, and r is filled by reference from inside the unit.
    db.unit([&](Tx &tx) {
        // Keyed by product code. The sum below uses += because several balances may carry the same
        // code. The product loop looks up with fittedCode, so b.codigo has to arrive in that same
        // trimmed form.
        QHash<QString, double> card;
        for (const CardBalance &b : cardBalances(tx, cardStartDate(), asOf))
            card[b.codigo] += b.saldo();
        // Whether an initial stock came after earlier rows (its ID above the product's
        // first): the rows with that history, found by reading the whole card.
        QSet<QString> seededOver;
        // The CASE has no ELSE, so MAX is null for a product without an initial stock row. This
        // query has no date limit, unlike the balances above, which stop at asOf.
        tx.forEach(QStringLiteral("SELECT CODIGO, MIN(ID), MAX(CASE WHEN HISTORICO = 'Estoque Inicial' THEN ID END) "
                                  "FROM ESTFIC GROUP BY CODIGO ") +
                       cardq::sortedPlan(cardq::CardPlan::NaturalScan),
                   {}, [&](const auto &q) {
                       // With a first row of ID 5 and an initial stock of ID 9, 9 > 5 marks the
                       // product. When the initial stock is itself the first row, 5 > 5 is false
                       // and it stays unmarked.
                       if (!q.value(2).isNull() && q.value(2).toLongLong() > q.value(1).toLongLong())
                           seededOver.insert(fittedCode(q.value(0)));
                       return true;
                   });
        // Left empty when the database has no sums, which summaryLine tells apart from a check
        // that found 0 off.
        if (cardq::hasCardTotals(tx))
            r.totalsOff = checkCardTotals(tx).off();
        // The products drive the comparison, so a card code without a product is not reported. The
        // ORDER BY is what puts the differences in code order.
        tx.forEach(QStringLiteral("SELECT CODIGO, NOME, ESTGERAL FROM PRODUTOS ORDER BY CODIGO"), {},
                   [&](const RowView &q) {
                       ++r.products;
                       const QString code = fittedCode(q.value(0));
                       const double stored = numberOr0(q.value(2));
                       // A product without card rows counts as balance 0, so it is listed only if
                       // its stored stock is not 0.
                       const double balance = card.value(code, 0.0);
                       if (!sameQuantity(stored, balance))
                           r.differences.push_back(
                               {code, q.value(1).toString().trimmed(), stored, balance, seededOver.contains(code)});
                       return true;
                   });
    });
    return r;
}

QString differenceLine(const StockDifference &d)
{
    // The four texts go into one arg call, which replaces the markers in a single pass. With
    // chained calls, a product name containing "%3" would be taken for a marker.
    QString line = QStringLiteral("%1  %2  estoque %3  ficha %4")
                       .arg(d.codigo, d.nome, formatNumber(QString::fromLatin1(kQuantity), d.stored),
                            formatNumber(QString::fromLatin1(kQuantity), d.card));
    if (d.initialStockOverEarlierRows)
        line += QStringLiteral("  Estoque Inicial");
    return line;
}

QString summaryLine(const StockReconciliation &r)
{
    QString line = QStringLiteral("verify: %1 products, %2 differences").arg(r.products).arg(r.differences.size());
    // Tests whether the check ran, not its value: a result of 0 still prints ", 0 month sums off".
    if (r.totalsOff)
        line += QStringLiteral(", %1 month sums off").arg(*r.totalsOff);
    return line;
}

ReconciliationReport::ReconciliationReport(const StockReconciliation &r, const QString &companyName)
    : rows_(std::make_unique<report::QueryResult>()), report_(std::make_unique<report::Report>())
{
    using namespace report;
    // The detail band finds its values by these names, and addRow below must supply them in this
    // order.
    rows_->setFields({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("ESTGERAL"),
                      QStringLiteral("FICHA"), QStringLiteral("DIFERENCA"), QStringLiteral("OBS")});
    // DIFERENCA is card minus stored: a stock of 12 with a card balance of 10 gives -2, so a
    // negative value means the stored stock is the higher one.
    for (const StockDifference &d : r.differences)
        rows_->addRow({d.codigo, d.nome, d.stored, d.card, d.card - d.stored,
                       d.initialStockOverEarlierRows ? QStringLiteral("Estoque Inicial") : QString()});

    Report &rep = *report_;
    rep.page = PageSetup::a4();
    rep.title = QStringLiteral("Conferência do Estoque");
    // The report gets a bare pointer, so the rows must outlive it. Members are destroyed in
    // reverse order of declaration, and rows_ is declared before report_ for this to hold.
    rep.setSource(rows_.get());
    const double w = rep.page.printableWidth();
    const Font heading{.pointSize = 9, .bold = true};

    Band &ph = rep.pageHeader();
    ph.height = 24;
    ph.addLabel(QStringLiteral("Controle de Estoque - Conferência do Estoque"), {0, 0, w, 7}, Align::Center,
                Font{.pointSize = 13, .bold = true});
    ph.addLabel(companyName, {0, 8, 120, 5}, Align::Left, Font{.pointSize = 9});
    ph.addSystemText(SystemField::DateTime, {w - 60, 8, 60, 5}, Align::Right);
    ph.addLabel(QStringLiteral("Estoque do produto (ESTGERAL) e saldo da ficha até %1")
                    .arg(r.asOf.toString(QStringLiteral("dd/MM/yyyy"))),
                {0, 13, 140, 5}, Align::Left, Font{.pointSize = 9});
    ph.addSystemText(SystemField::PageNumber, {w - 40, 13, 40, 5}, Align::Right, QStringLiteral("Pagina "));
    ph.addLine(0, 19, w, 0.3);

    // The headings use the same left edges and widths as the detail fields below (0, 25, 88, 113,
    // 138, 164). Move a column in both bands or the captions no longer stand over their values.
    // OBS takes what is left of the width after 164.
    Band &ch = rep.columnHeader();
    ch.height = 6;
    ch.addLabel(QStringLiteral("CODIGO"), {0, 0.5, 24, 5}, Align::Left, heading);
    ch.addLabel(QStringLiteral("PRODUTO"), {25, 0.5, 62, 5}, Align::Left, heading);
    ch.addLabel(QStringLiteral("ESTOQUE"), {88, 0.5, 24, 5}, Align::Right, heading);
    ch.addLabel(QStringLiteral("FICHA"), {113, 0.5, 24, 5}, Align::Right, heading);
    ch.addLabel(QStringLiteral("DIFERENÇA"), {138, 0.5, 24, 5}, Align::Right, heading);
    ch.addLabel(QStringLiteral("OBS"), {164, 0.5, w - 164, 5}, Align::Left, heading);
    ch.addLine(0, 5.8, w, 0.2);

    Band &d = rep.detail();
    d.height = 4.6;
    d.addField(QStringLiteral("CODIGO"), {0, 0.3, 24, 4});
    d.addField(QStringLiteral("NOME"), {25, 0.3, 62, 4});
    d.addField(QStringLiteral("ESTGERAL"), {88, 0.3, 24, 4}, Align::Right).format = QString::fromLatin1(kQuantity);
    d.addField(QStringLiteral("FICHA"), {113, 0.3, 24, 4}, Align::Right).format = QString::fromLatin1(kQuantity);
    d.addField(QStringLiteral("DIFERENCA"), {138, 0.3, 24, 4}, Align::Right).format = QString::fromLatin1(kQuantity);
    d.addField(QStringLiteral("OBS"), {164, 0.3, w - 164, 4});

    Band &s = rep.summary();
    s.height = 8;
    s.addLine(0, 1, w, 0.3);
    // The totals are fixed text made from r now, not computed by the report while printing.
    s.addLabel(QStringLiteral("%1 produtos, %2 diferenças").arg(r.products).arg(r.differences.size()), {0, 2.5, w, 5},
               Align::Left, heading);
}

// Defined here because the header only forward-declares Report and QueryResult, and unique_ptr
// needs the complete types to delete them.
ReconciliationReport::~ReconciliationReport() = default;

} // namespace tavrin
