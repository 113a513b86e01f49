/*
 * Sets the stock counters from the card, selects the products with a nonzero counter and prints
 * them by class with quantity times unit value. The selection reads the stored ESTGERAL, so
 * recomputeCounters has to run before inventorySelection for the list to show the balances of a
 * given date. TFormInvQui then adds each line to a class sum and a grand sum as the detail band
 * prints, and the footers print those sums. The InventoryValue choice decides both the caption and
 * the column the unit value comes from.
 */
#include "reports/InventoryReport.h"

#include "data/Collation.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "stock/CardQueries.h"

namespace tavrin {

using namespace report;

// Custo leaves the switch and shares the final return, which also covers a value outside the
// enumeration. inventoryValueColumn has the same shape, and the two must stay in step or the
// caption would name another value than the one printed.
QString inventoryCaption(InventoryValue v)
{
    switch (v) {
    case InventoryValue::Medio:
        return QStringLiteral("C.Medio");
    case InventoryValue::Custo:
        break;
    case InventoryValue::Venda:
        return QStringLiteral("Venda");
    }
    return QStringLiteral("Custo");
}

QString inventoryValueColumn(InventoryValue v)
{
    switch (v) {
    case InventoryValue::Medio:
        return QStringLiteral("MEDIO");
    case InventoryValue::Custo:
        break;
    case InventoryValue::Venda:
        return QStringLiteral("VALOR");
    }
    return QStringLiteral("CUSTO");
}

// The progress steps count to 2 but this reports only 0 and 1, leaving the last step unreported.
// If the transaction throws, step 1 is not reported either.
int recomputeCounters(Database &db, const QDate &ate, const Progress &progress)
{
    if (progress)
        progress(0, 2);
    const int products = db.unit([&](Tx &tx) { return cardq::setCountersFromCard(tx, ate); });
    if (progress)
        progress(1, 2);
    return products;
}

QueryResult inventorySelection(Database &db, const QString &family)
{
    // In SQL a null ESTGERAL compared with 0 is not true, so products with an empty counter are
    // left out, just like those at 0.
    QString sql =
        QStringLiteral("SELECT CODIGO, NOME, ENTRADA, COR, NUMERO, MEDIO, UNIDADE, CUSTO, CLASSE, FORNECEDOR, "
                       "VALOR, IMPFISCAL, ESTGERAL FROM PRODUTOS WHERE ESTGERAL <> 0");
    QVariantList params;
    if (!allFamilies(family)) {
        sql += QStringLiteral(" AND CLASSE = ?");
        params << family;
    }
    // CLASSE comes first because the report groups on it and needs the rows of a class next to
    // each other; ID gives products with equal names a fixed order.
    sql += QStringLiteral(" ORDER BY CLASSE, ") + brazilianOrder(QStringLiteral("NOME")) + QStringLiteral(", ID");
    return db.unit([&](Tx &tx) { return QueryResult::fromTable(tx.table(sql, params)); });
}

TFormInvQui::TFormInvQui(const Source &rows, const CompanyRow &company, const QString &dateText, InventoryValue value)
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Inventário");
    r.setSource(&rows);
    const double w = r.page.printableWidth();
    // Resets the counter at the start of a run, so laying out the same document again numbers its
    // pages from the same value. This handler and two below hold a pointer to this object, which
    // therefore must not move.
    r.beforeRun = [this](Report &) { pageCounter_ = 2; };

    Band &ph = r.pageHeader();
    ph.height = addCompanyHeader(ph, stockTitle(QStringLiteral("Inventário")), company, w) + 1;
    addDataLine(ph, w, QStringLiteral("INVENTÁRIO :") + dateText);
    Item &page = ph.addLabel(QString(), {w - 70, 11, 70, 4}, Align::Right, reportText);
    ph.addLabel(inventoryCaption(value), {w - 70, 19, 70, 4}, Align::Right, reportBold); // the CNPJ line
    // The counter is printed first and then raised: the first page shows 0002 and the next 0003,
    // unless a class total comes between them.
    ph.beforePrint = [this, &page](BandContext &) {
        page.text = QStringLiteral("Pagina :") + formatNumber(QStringLiteral("0000"), pageCounter_++);
    };

    const Column codigo{0, 20}, produto{22, 85}, und{108, 10}, qtd{120, 22, Align::Right},
        unitario{144, 24, Align::Right}, saldo{170, w - 170, Align::Right};
    addColumnCaptions(r.columnHeader(), w,
                      {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("Und"), und},
                       {QStringLiteral("QTD"), qtd},
                       {QStringLiteral("VL. UNITARIO"), unitario},
                       {QStringLiteral("SALDO"), saldo}});
    Group &g = addClassGroup(r, QStringLiteral("CENTRO DE CUSTO : "));

    Band &d = r.detail();
    d.height = 4.4;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo);
    addFieldCell(d, QStringLiteral("NOME"), produto);
    addFieldCell(d, QStringLiteral("UNIDADE"), und);
    Item &q = addCell(d, qtd), &u = addCell(d, unitario), &s = addCell(d, saldo);
    Accumulator &classSum = r.accumulator(QStringLiteral("class"));
    Accumulator &grand = r.accumulator(QStringLiteral("grand"));
    const QString valueColumn = inventoryValueColumn(value);
    // The product is added unrounded to both sums: 4 units at 2.50 show 10.00 and add 10 to the
    // class and to the grand total. valueColumn is copied since the constructor has ended when
    // this runs.
    d.beforePrint = [&q, &u, &s, &classSum, &grand, valueColumn](BandContext &c) {
        const double quantity = c.number(QStringLiteral("ESTGERAL")), unit = c.number(valueColumn);
        q.text = formatNumber(QStringLiteral("##,##0.0"), quantity);
        u.text = formatNumber(QStringLiteral("##,##0.00"), unit);
        s.text = formatNumber(QStringLiteral("##,##0.00"), quantity * unit);
        classSum.add(quantity * unit);
        grand.add(quantity * unit);
    };

    Item &classText = addTotalBand(g.footer, w, QStringLiteral("TOTAL"), produto.x, saldo);
    // Closes the class: its sum is taken for printing, and the page counter goes back so that the
    // next page header starts the numbering again.
    g.footer.beforePrint = [this, &classText, &classSum](BandContext &) {
        classText.text = formatNumber(QStringLiteral("##,##0.00"), classSum.take());
        pageCounter_ = 2;
    };

    Band &sum = r.summary();
    Item &grandText = addTotalBand(sum, w, QStringLiteral("TOTAL GERAL"), produto.x, saldo);
    sum.beforePrint = [&grandText, &classSum, &grand](BandContext &) {
        grandText.text = formatNumber(QStringLiteral("##,##0.00"), grand.take());
        classSum.clear();
    };
}

} // namespace tavrin
