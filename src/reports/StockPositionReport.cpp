/*
 * Prepares two printed product documents, the stock position and the general listing. For the
 * position, makeStockPositionTable() gives an empty table, fillStockPosition() loads it from the
 * card balances, and TFormRapQui lays it out, working out each line's value and the totals while
 * it prints. setChoices() has to run before layout(), because the caption of the value column is
 * empty until then. The listing is shorter: generalListing() copies one SELECT into a result that
 * TFormLGeral prints. Both documents group on CLASSE, and their rows come in class order, from the
 * table's index in one case and from ORDER BY in the other.
 */
#include "reports/StockPositionReport.h"

#include "data/Collation.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "stock/CardBalance.h"

namespace tavrin {

using namespace report;

WorkingTable makeStockPositionTable()
{
    using T = WorkingTable::Type;
    // The order of these columns is also the order of the arguments of rela.add() in
    // fillStockPosition(), which go in by position. A column added here needs its value at the
    // same place there.
    WorkingTable t({{QStringLiteral("CODIGO"), T::Text, 14},
                    {QStringLiteral("REFERENCIA"), T::Text, 14},
                    {QStringLiteral("NOME"), T::Text, 40},
                    {QStringLiteral("COR"), T::Text, 15},
                    {QStringLiteral("NUMERO"), T::Text, 5},
                    {QStringLiteral("ESTOQUE"), T::Real},
                    {QStringLiteral("CUSTO"), T::Real},
                    {QStringLiteral("CLASSE"), T::Text, 10},
                    {QStringLiteral("ICMS"), T::Text, 4},
                    {QStringLiteral("NCM"), T::Text, 8},
                    {QStringLiteral("UNIDADE"), T::Text, 3}});
    // The balances arrive in code order; this index brings the products of one class together for
    // the group of TFormRapQui.
    t.setIndex({QStringLiteral("CLASSE")});
    return t;
}

void fillStockPosition(Database &db, const StockPositionChoice &choice, WorkingTable &rela, const Progress &progress)
{
    db.readUnit([&](Tx &tx) {
        rela.clear();
        rela.setFilter({});
        // Columns that are not named here stay empty in ProductRow. CLASSE is needed by
        // familyTest() as well as by the table, and the last entry has to be the price column that
        // unitValue() reads for the same valuation, or the unit value would come out as 0.
        forEachFamilyBalance(tx, cardStartDate(), choice.date,
                             {QStringLiteral("REFERENCIA"), QStringLiteral("NOME"), QStringLiteral("COR"),
                              QStringLiteral("CLASSE"), QStringLiteral("IMPFISCAL"), QStringLiteral("NCM"),
                              QStringLiteral("UNIDADE"), valuationColumn(choice.valuation)},
                             familyTest(choice.family), progress, [&](CardBalance &b, ProductRow &p) {
                                 // The table's CUSTO holds the unit value of the chosen valuation,
                                 // so under Valuation::Venda it carries the product's VALOR.
                                 // NUMERO gets a null, and NCM is cut to the 8 characters of its
                                 // column.
                                 rela.add(std::move(b.codigo), std::move(p.referencia), std::move(p.nome),
                                          std::move(p.cor), QVariant(), b.saldo(), unitValue(p, choice.valuation),
                                          std::move(p.classe), std::move(p.impfiscal), p.ncm.left(8),
                                          std::move(p.unidade));
                             });
    });
    // The filters stay in the table after this function returns, so they capture the column index
    // by value.
    const int estoque = rela.fieldIndex(QStringLiteral("ESTOQUE"));
    switch (choice.sign) {
    case StockSign::Todos:
        break;
    case StockSign::Positivo:
        rela.setFilter(
            [estoque](const WorkingTable &t, int row) { return numberOr0(t.storedValue(row, estoque)) > 0; });
        break;
    case StockSign::Negativo:
        rela.setFilter(
            [estoque](const WorkingTable &t, int row) { return numberOr0(t.storedValue(row, estoque)) < 0; });
        break;
    }
}

TFormRapQui::TFormRapQui(const Source &rela, const CompanyRow &company, FamilyNames families)
    : families_(std::move(families))
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.page.marginBottom = 20;
    r.title = QStringLiteral("Estoque");
    // Only the address of the source is passed on, and the rows are read at layout, so `rela` has
    // to outlive the calls to layout().
    r.setSource(&rela);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    ph.height = addCompanyHeader(ph, stockTitle(QStringLiteral("Estoque ")), company, w) + 1;
    data_ = &addDataLine(ph, w, QStringLiteral("DATA "));
    addPageNumber(ph, w);

    // In mm, with a gap of 1 between neighbours: codigo ends at 18 and referencia starts at 19.
    // The last column takes whatever width is left after 174.
    const Column codigo{0, 18}, referencia{19, 22}, ncm{42, 14}, icms{57, 9}, unid{67, 7}, produto{75, 62},
        estoque{138, 17, Align::Right}, valor{156, 17, Align::Right}, total{174, w - 174, Align::Right};
    const auto captions = addColumnCaptions(r.columnHeader(), w,
                                            {{QStringLiteral("CODIGO"), codigo},
                                             {QStringLiteral("REFERENCIA"), referencia},
                                             {QStringLiteral("NCM"), ncm},
                                             {QStringLiteral("ICMs"), icms},
                                             {QStringLiteral("UNID"), unid},
                                             {QStringLiteral("PRODUTO"), produto},
                                             {QStringLiteral("ESTOQUE"), estoque},
                                             {QString(), valor},
                                             {QStringLiteral("TOTAL"), total}});
    // Index 7 is the caption left empty above, which setChoices() fills. A column inserted before
    // it shifts this index.
    valueCaption_ = captions[7];

    // Runs at layout, long after the `families` parameter was moved from, so it reads the member
    // through `this`. A class 000012 without a family name prints as "GRUPO/FAMILIA: 000012 -".
    Group &g = addClassGroup(r, QStringLiteral("GRUPO/FAMILIA: "), [this](const QString &classe) {
        return QStringLiteral(" ") + familyNameOf(families_, classe);
    });

    Band &d = r.detail();
    d.height = 4.4;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo);
    addFieldCell(d, QStringLiteral("REFERENCIA"), referencia);
    addFieldCell(d, QStringLiteral("NCM"), ncm);
    addFieldCell(d, QStringLiteral("ICMS"), icms);
    addFieldCell(d, QStringLiteral("UNIDADE"), unid);
    addFieldCell(d, QStringLiteral("NOME"), produto);
    Item &qty = addCell(d, estoque);
    Item &unit = addCell(d, valor);
    Item &value = addCell(d, total);
    // Quantity is totalled per class only, value per class and over the whole report.
    Accumulator &classQty = r.accumulator(QStringLiteral("classQty"));
    Accumulator &classValue = r.accumulator(QStringLiteral("classValue"));
    Accumulator &grand = r.accumulator(QStringLiteral("grand"));
    // Capturing by reference works after the constructor ends only because each captured name is
    // itself a reference to an item or accumulator of the report; a plain local used here would
    // dangle. The sums add q * u unrounded, so a total can differ from the sum of the printed
    // lines: three lines of 0.1 x 0.14 print 0.01 each and total 0.04.
    d.beforePrint = [&](BandContext &c) {
        const double q = c.number(QStringLiteral("ESTOQUE"));
        const double u = c.number(QStringLiteral("CUSTO"));
        qty.text = formatNumber(QStringLiteral("####0.00"), q);
        unit.text = formatNumber(QStringLiteral("####0.00"), u);
        value.text = formatNumber(QStringLiteral("##,##0.00"), q * u);
        classQty.add(q);
        classValue.add(q * u);
        grand.add(q * u);
    };

    Item &footValue = addTotalBand(g.footer, w, QStringLiteral("TOTAL "), produto.x, total);
    // At 1.8, the height at which addTotalBand() puts its caption and value, so that all three
    // share one line.
    Item &footQty = addCell(g.footer, estoque, 1.8, reportBold);
    g.footer.beforePrint = [&](BandContext &) {
        footQty.text = formatNumber(QStringLiteral("##,##0.00"), classQty.take());
        footValue.text = formatNumber(QStringLiteral("##,##0.00"), classValue.take());
    };

    Band &s = r.summary();
    Item &grandText = addTotalBand(s, w, QStringLiteral("TOTAL GERAL"), produto.x, total);
    s.beforePrint = [&](BandContext &) { grandText.text = formatNumber(QStringLiteral("##,##0.00"), grand.take()); };
}

void TFormRapQui::setChoices(const QString &dateText, Valuation valuation)
{
    data_->text = QStringLiteral("DATA ") + dateText;
    // Picked by the numeric value of Valuation, so the texts have to follow the order of that
    // enum.
    static const QString captions[] = {QStringLiteral("CUSTO"), QStringLiteral("VENDA"), QStringLiteral("Medio")};
    valueCaption_->text = captions[int(valuation)];
}

QueryResult generalListing(Database &db, const QString &family, ListingOrder order)
{
    QString sql = QStringLiteral("SELECT CODIGO, NOME, UNIDADE, ESTOQUE, CUSTO, CLASSE, FORNECEDOR, VALOR, IMPFISCAL "
                                 "FROM PRODUTOS");
    QVariantList params;
    if (!allFamilies(family)) {
        sql += QStringLiteral(" WHERE CLASSE = ?");
        params << family;
    }
    // ID comes last so that products equal in class and name, or in class and code, still print in
    // a fixed order.
    sql += order == ListingOrder::Alfabetica
               ? QStringLiteral(" ORDER BY CLASSE, ") + brazilianOrder(QStringLiteral("NOME")) + QStringLiteral(", ID")
               : QStringLiteral(" ORDER BY CLASSE, CODIGO, ID");
    return db.readUnit([&](Tx &tx) {
        QueryResult rows;
        // These names, the SELECT list and the count of 9 in the loop below describe the same
        // columns in the same order and have to change together.
        rows.setFields({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("UNIDADE"),
                        QStringLiteral("ESTOQUE"), QStringLiteral("CUSTO"), QStringLiteral("CLASSE"),
                        QStringLiteral("FORNECEDOR"), QStringLiteral("VALOR"), QStringLiteral("IMPFISCAL")});
        tx.forEach(sql, params, [&](const RowView &q) {
            QVariantList row;
            for (int i = 0; i < 9; ++i)
                row << q.value(i);
            rows.addRow(row);
            return true;
        });
        return rows;
    });
}

// Prints only code, name and unit, with CLASSE for the group; the other columns of
// generalListing() are not used here. As in TFormRapQui, `rows` has to outlive the calls to
// layout().
TFormLGeral::TFormLGeral(const Source &rows, const CompanyRow &company, FamilyNames families)
    : families_(std::move(families))
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Listagem Geral dos Produtos");
    r.setSource(&rows);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    ph.height = addCompanyHeader(ph, stockTitle(QStringLiteral("Listagem Geral dos Produtos")), company, w) + 1;
    ph.addSystemText(SystemField::DateTime, {w - 70, 7, 70, 4}, Align::Right, QStringLiteral("DATA "), reportText);

    const Column codigo{0, 24}, produto{26, 110}, unidade{140, 20};
    addColumnCaptions(r.columnHeader(), w,
                      {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("Unidade"), unidade}});
    Group &g = addClassGroup(r, QStringLiteral("CENTRO DE CUSTO : "), [this](const QString &classe) {
        return QStringLiteral(" ") + familyNameOf(families_, classe);
    });
    g.footer.height = 4; // a gap after each class

    Band &d = r.detail();
    d.height = 4.4;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo);
    addFieldCell(d, QStringLiteral("NOME"), produto);
    addFieldCell(d, QStringLiteral("UNIDADE"), unidade);
}

} // namespace tavrin
