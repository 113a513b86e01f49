/*
 * Produces two product listings grouped by class: products below their minimum stock, and expired
 * products that still have stock. The minimum listing only reads the stored counters. The expiry
 * report works in two steps that should be given the same date: recomputeExpiredStock writes
 * ESTOQUE from the card, then expiredRows selects on that value. Each document takes its rows as a
 * source that must outlive it and prints them without totals.
 */
#include "reports/MinimumExpiryReports.h"

#include "data/Collation.h"
#include "data/Database.h"
#include "stock/CardQueries.h"

namespace tavrin {

using namespace report;

// The comparison is strict: a product with 3 in stock and a minimum of 5 is listed, one with
// exactly 5 is not. Sorting by CLASSE first keeps each class together for the report's group.
QueryResult minimumStockRows(Database &db)
{
    return QueryResult::fromTable(
        db.table(QStringLiteral("SELECT CODIGO, NOME, ESTGERAL, ENTRADA, CUSTO, MINIMO, ESTOQUE, CLASSE, UNIDADE, "
                                "FORNECEDOR, VALOR, IMPFISCAL FROM PRODUTOS WHERE ESTGERAL < MINIMO "
                                "ORDER BY CLASSE, ") +
                 brazilianOrder(QStringLiteral("NOME")) + QStringLiteral(", ID")));
}

TFormMinQui::TFormMinQui(const Source &rows, const CompanyRow &company)
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Estoque Minimo");
    r.setSource(&rows);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    ph.height = addCompanyHeader(ph, stockTitle(QStringLiteral("Estoque Minimo")), company, w) + 1;

    // The order column takes the width left after 180 and gets no caption; it is there only to
    // place the blank line drawn in each detail row.
    const Column codigo{0, 20}, produto{22, 80}, und{104, 10}, atual{116, 20, Align::Right},
        minimo{138, 20, Align::Right}, custo{160, 18, Align::Right}, order{180, w - 180};
    addColumnCaptions(r.columnHeader(), w,
                      {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("Und"), und},
                       {QStringLiteral("ATUAL"), atual},
                       {QStringLiteral("MINIMO"), minimo},
                       {QStringLiteral("CUSTO"), custo}});
    addClassGroup(r, QStringLiteral("CENTRO DE CUSTO : "));

    Band &d = r.detail();
    d.height = 5;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo);
    addFieldCell(d, QStringLiteral("NOME"), produto);
    addFieldCell(d, QStringLiteral("UNIDADE"), und);
    addFieldCell(d, QStringLiteral("ESTGERAL"), atual);
    addFieldCell(d, QStringLiteral("MINIMO"), minimo);
    addFieldCell(d, QStringLiteral("CUSTO"), custo);
    d.addLine(order.x + 2, 4.2, w, 0.25); // the quantity to order
}

// Only products expired at the date are changed; ESTOQUE of the others keeps its stored value.
// Step 1 of 2 is reported once the transaction has succeeded, and the last step is not reported
// here.
int recomputeExpiredStock(Database &db, const QDate &date, const Progress &progress)
{
    if (progress)
        progress(0, 2);
    const int set = db.unit([&](Tx &tx) { return cardq::setExpiredStockFromCard(tx, date); });
    if (progress)
        progress(1, 2);
    return set;
}

// A product whose VALIDADE equals the date has not expired yet, and one with an empty VALIDADE is
// not selected, since a comparison with null is not true. A negative stock is listed, because the
// test is for a value other than 0. Within a class the order is by ID, not by name.
QueryResult expiredRows(Database &db, const QDate &date)
{
    return QueryResult::fromTable(
        db.table(QStringLiteral("SELECT CODIGO, ESTOQUE, CONTROLE, UNIDADE, NOME, SAIDA, ENTRADA, COR, NUMERO, CUSTO, "
                                "CLASSE, FORNECEDOR, VALOR, VALIDADE FROM PRODUTOS "
                                "WHERE VALIDADE < ? AND ESTOQUE <> 0 ORDER BY CLASSE, ID"),
                 {date}));
}

TFormDatValidQ::TFormDatValidQ(const Source &rows, const CompanyRow &company)
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Relatório produtos com validade vencida");
    r.setSource(&rows);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    ph.height =
        addCompanyHeader(ph, stockTitle(QStringLiteral("Relatório produtos com validade vencida")), company, w) + 1;
    // This prints the system date and time, not the date the products were selected with, which
    // the document does not receive.
    ph.addSystemText(SystemField::DateTime, {w - 70, 7, 70, 4}, Align::Right, QStringLiteral("DATA "), reportText);

    const Column codigo{0, 20}, produto{22, 90}, unidade{114, 18}, validade{134, 20},
        estoque{158, w - 158, Align::Right};
    addColumnCaptions(r.columnHeader(), w,
                      {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("Unidade"), unidade},
                       {QStringLiteral("Validade"), validade},
                       {QStringLiteral("Estoque"), estoque}});
    addClassGroup(r, QStringLiteral("CENTRO DE CUSTO : "));

    Band &d = r.detail();
    d.height = 4.4;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo);
    addFieldCell(d, QStringLiteral("NOME"), produto);
    addFieldCell(d, QStringLiteral("UNIDADE"), unidade);
    addFieldCell(d, QStringLiteral("VALIDADE"), validade);
    // The stock is a bound field, so its format is set on the item itself; no beforePrint handler
    // is needed as no value is calculated.
    addFieldCell(d, QStringLiteral("ESTOQUE"), estoque).format = QStringLiteral("0.0");
}

} // namespace tavrin
