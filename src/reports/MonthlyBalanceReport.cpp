/*
 * Builds a working table with each product's balance before a period and its entries and exits
 * within it, then prints it by class with the resulting balance and value. fillMonthlyBalance
 * reads the products and card sums in one read unit and afterwards applies the filter and the
 * order the report relies on. TFormBal calculates the current balance while printing; class totals
 * feed the grand total. Its setChoices must be called before layout, as it supplies the period and
 * the caption of the value column.
 */
#include "reports/MonthlyBalanceReport.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "stock/CardBalance.h"

namespace tavrin {

using namespace report;

// fillMonthlyBalance adds rows by position, so the order of these fields must match its arguments.
// CUSTO holds the unit value of the chosen valuation, which is not necessarily the product's cost.
WorkingTable makeMonthlyBalanceTable()
{
    using T = WorkingTable::Type;
    return WorkingTable({{QStringLiteral("CODIGO"), T::Text, 14},
                         {QStringLiteral("CUSTO"), T::Real},
                         {QStringLiteral("CLASSE"), T::Text, 10},
                         {QStringLiteral("ANTERIOR"), T::Real},
                         {QStringLiteral("ENTRADA"), T::Real},
                         {QStringLiteral("SAIDA"), T::Real},
                         {QStringLiteral("FORNE"), T::Text, 10},
                         {QStringLiteral("UNIDADE"), T::Text, 2},
                         {QStringLiteral("NOME"), T::Text, 40},
                         {QStringLiteral("NCM"), T::Text, 8},
                         {QStringLiteral("ICMS"), T::Text, 4}});
}

// An empty or zero average falls back to the cost: MEDIO 0 with CUSTO 12.50 gives 12.50, so stock
// without an average still has a value. The other valuations have no such fallback.
double balanceUnitValue(const ProductRow &p, Valuation v)
{
    if (v == Valuation::Medio && numberOr0(p.medio) == 0)
        return numberOr0(p.custo);
    return unitValue(p, v);
}

void fillMonthlyBalance(Database &db, const MonthlyBalanceChoice &choice, WorkingTable &rela, const Progress &progress)
{
    // The filter and index of an earlier fill are dropped first, so they do not act on the rows
    // while the table is being filled; the new ones are set at the end.
    rela.clear();
    rela.setFilter({});
    rela.setIndex({});
    // 0 stands for every class, and it is also what a selection without a class number becomes.
    const int family = classNumber(familySelection(choice.family)).value_or(0);
    db.readUnit([&](Tx &tx) {
        rela.clear(); // a unit retried after a conflict starts over
        // The three value columns are read whatever the valuation, since balanceUnitValue may need
        // the cost as well as the chosen value.
        const QStringList columns{QStringLiteral("CUSTO"),  QStringLiteral("MEDIO"),      QStringLiteral("VALOR"),
                                  QStringLiteral("CLASSE"), QStringLiteral("FORNECEDOR"), QStringLiteral("UNIDADE"),
                                  QStringLiteral("NOME"),   QStringLiteral("NCM"),        QStringLiteral("IMPFISCAL")};
        // ANTERIOR stays empty for a product without rows before the period, ENTRADA and
        // SAIDA for one without rows in it.
        forEachTwoPeriodBalance(
            tx, cardStartDate(), choice.start.addDays(-1), choice.start, choice.end, columns, progress,
            [&](TwoPeriodBalance &b) {
                ProductRow &p = b.product;
                // Classes are compared as numbers, and one without a number matches only when
                // every class is wanted. The test has to come before the row is added, because
                // adding moves the texts out of the product.
                if (family == 0 || classNumber(p.classe) == family)
                    rela.add(std::move(p.codigo), balanceUnitValue(p, choice.valuation), std::move(p.classe),
                             b.inFirst ? QVariant(b.first.saldo()) : QVariant(),
                             b.inSecond ? QVariant(b.second.entradas) : QVariant(),
                             b.inSecond ? QVariant(b.second.saidas) : QVariant(),
                             p.fornecedor.isNull() ? QString() : p.fornecedor.toString(), std::move(p.unidade),
                             std::move(p.nome), p.ncm.left(8), std::move(p.impfiscal));
            });
    });
    // Exits are added here, not subtracted: m measures stock and activity together.
    const int anterior = rela.fieldIndex(QStringLiteral("ANTERIOR")),
              entrada = rela.fieldIndex(QStringLiteral("ENTRADA")), saida = rela.fieldIndex(QStringLiteral("SAIDA")),
              nome = rela.fieldIndex(QStringLiteral("NOME"));
    const bool positivo = choice.positivo;
    // With nothing before, 5 in and 5 out, m is 10 and the product is listed although its balance
    // is 0. With -10 before, 4 in and 6 out, m is 0 and it is hidden. With positivo, a negative m
    // is hidden too. Products without a name are not listed. The lambda copies the field positions
    // and the flag because it is used after this function returns.
    rela.setFilter([=](const WorkingTable &t, int row) {
        const double m = numberOr0(t.storedValue(row, anterior)) + numberOr0(t.storedValue(row, entrada)) +
                         numberOr0(t.storedValue(row, saida));
        return m != 0 && !(positivo && m < 0) && !t.storedValue(row, nome).toString().isEmpty();
    });
    // The class must lead the index, since the report starts a new group when it changes and would
    // otherwise split a class into several groups.
    rela.setIndex({QStringLiteral("CLASSE"), QStringLiteral("CODIGO")});
}

TFormBal::TFormBal(const Source &rela, const CompanyRow &company)
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Balanço");
    r.setSource(&rela);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    ph.height = addCompanyHeader(ph, stockTitle(QStringLiteral("Balanço")), company, w) + 1;
    // Kept as a pointer so that setChoices can complete the text later; until then the line has no
    // period.
    data_ = &addDataLine(ph, w, QStringLiteral("DATA "));
    addPageNumber(ph, w);

    const Column codigo{0, 16}, produto{17, 55}, ncm{73, 14}, unid{88, 7}, anterior{96, 16, Align::Right},
        entradas{113, 16, Align::Right}, saidas{130, 16, Align::Right}, atual{147, 16, Align::Right},
        valor{164, 14, Align::Right}, total{179, w - 179, Align::Right};
    const auto captions = addColumnCaptions(r.columnHeader(), w,
                                            {{QStringLiteral("CODIGO"), codigo},
                                             {QStringLiteral("PRODUTO"), produto},
                                             {QStringLiteral("NCM"), ncm},
                                             {QStringLiteral("UNID"), unid},
                                             {QStringLiteral("ANTERIOR"), anterior},
                                             {QStringLiteral("ENTRADAS"), entradas},
                                             {QStringLiteral("SAIDAS"), saidas},
                                             {QStringLiteral("ATUAL"), atual},
                                             {QString(), valor},
                                             {QStringLiteral("TOTAL"), total}});
    // Position 8, counted from 0, is the caption left empty above for the unit value. Adding or
    // moving a column before it means changing this number.
    valueCaption_ = captions[8];

    Accumulator &groupIn = r.accumulator(QStringLiteral("groupIn"));
    Accumulator &groupOut = r.accumulator(QStringLiteral("groupOut"));
    Accumulator &groupValue = r.accumulator(QStringLiteral("groupValue"));
    Accumulator &grand = r.accumulator(QStringLiteral("grand"));
    Group &g = addClassGroup(r, QStringLiteral("CENTRO DE CUSTO : "));
    // addClassGroup has already set a handler for the header, so it is saved and called from the
    // new one; simply replacing it would lose its work. Clearing the sums here makes each class
    // start from zero.
    const auto header = g.header.beforePrint;
    g.header.beforePrint = [header, &groupIn, &groupOut, &groupValue](BandContext &c) {
        groupIn.clear();
        groupOut.clear();
        groupValue.clear();
        header(c);
    };

    Band &d = r.detail();
    d.height = 4.4;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo);
    Item &nome = addCell(d, produto);
    addFieldCell(d, QStringLiteral("NCM"), ncm);
    addFieldCell(d, QStringLiteral("UNIDADE"), unid);
    Item &ant = addCell(d, anterior), &ent = addCell(d, entradas), &sai = addCell(d, saidas), &atu = addCell(d, atual),
         &val = addCell(d, valor), &tot = addCell(d, total);
    // Capturing by reference works because the names used are themselves references to items and
    // accumulators of the report; a plain local captured this way would dangle once the
    // constructor ends. With 10 before, 5 in, 3 out and a unit value of 2.50, the line shows a
    // balance of 12 and a total of 30.00.
    d.beforePrint = [&](BandContext &c) {
        const double a = c.number(QStringLiteral("ANTERIOR")), e = c.number(QStringLiteral("ENTRADA")),
                     s = c.number(QStringLiteral("SAIDA")), u = c.number(QStringLiteral("CUSTO"));
        const double now = a + e - s;
        nome.text = c.text(QStringLiteral("NOME")).left(35).trimmed();
        ant.text = formatNumber(QStringLiteral("##,##0.0"), a);
        ent.text = formatNumber(QStringLiteral("##,##0.0"), e);
        sai.text = formatNumber(QStringLiteral("##,##0.0"), s);
        atu.text = formatNumber(QStringLiteral("##,##0.0"), now);
        val.text = formatNumber(QStringLiteral("##,##0.00"), u);
        tot.text = formatNumber(QStringLiteral("##,##0.00"), now * u);
        groupIn.add(e);
        groupOut.add(s);
        groupValue.add(now * u);
    };

    // The group's entries print under ANTERIOR and its exits under ATUAL.
    Item &footValue = addTotalBand(g.footer, w, QStringLiteral("TOTAL "), produto.x, total);
    Item &footIn = addCell(g.footer, anterior, 1.8, reportBold);
    Item &footOut = addCell(g.footer, atual, 1.8, reportBold);
    g.footer.beforePrint = [&](BandContext &) {
        footIn.text = formatNumber(QStringLiteral("##,##0.0"), groupIn.take());
        footOut.text = formatNumber(QStringLiteral("##,##0.0"), groupOut.take());
        // Taken once into a variable because it is needed twice, for the footer and for the grand
        // total. The detail band does not add to grand, so this is the only way a class reaches
        // it.
        const double v = groupValue.take();
        footValue.text = formatNumber(QStringLiteral("##,##0.00"), v);
        grand.add(v);
    };

    Band &s = r.summary();
    s.height = 9;
    s.addLabel(QStringLiteral("TOTAL GERAL"), {produto.x, 2, 40, 4.5}, Align::Left, reportBold);
    s.addLine(total.x, 1.2, w, 0.3);
    Item &grandText = addCell(s, total, 2, reportBold);
    s.beforePrint = [&](BandContext &) { grandText.text = formatNumber(QStringLiteral("##,##0.00"), grand.take()); };
}

void TFormBal::setChoices(const QString &startText, const QString &endText, Valuation valuation)
{
    data_->text = QStringLiteral("DATA ") + startText + QStringLiteral(" a ") + endText;
    // The texts are picked by the numeric value of the valuation, so their order must follow that
    // of the Valuation enumerators, and a new enumerator needs an entry here or the index runs
    // past the array.
    static const QString captions[] = {QStringLiteral("Custo"), QStringLiteral("Venda"), QStringLiteral("Medio")};
    valueCaption_->text = captions[int(valuation)];
}

} // namespace tavrin
