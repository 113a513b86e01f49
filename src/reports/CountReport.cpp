/*
 * Turns the lines of a physical count into a table of rows and lays out the report that prints
 * them. The link between the two halves is the column names: countReportRows() defines them and
 * the detail cells look them up, so a rename must be made in both. While the rows print, each
 * VALOR is added to an accumulator, and the summary band prints the sum.
 */
#include "reports/CountReport.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"

namespace tavrin {

using namespace report;

QueryResult countReportRows(const std::vector<CountLine> &lines)
{
    QList<QVariantList> rows;
    rows.reserve(qsizetype(lines.size()));
    // CONTADO is stored as text already formatted so that a line without reads prints blank and
    // not as a zero count. The other quantities stay numbers, for the cells to format and the
    // total to add. A difference of -2 at a MEDIO of 3.50 gives a VALOR of -7.00.
    for (const CountLine &l : lines)
        rows.append({l.codigo, l.nome, l.lido ? formatNumber(QStringLiteral("##,##0.000"), l.contado) : QString(),
                     l.saldo, l.diferenca(), l.diferenca() * l.medio});
    return QueryResult({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CONTADO"),
                        QStringLiteral("SALDO"), QStringLiteral("DIFERENCA"), QStringLiteral("VALOR")},
                       rows);
}

CountReport::CountReport(const Source &rows, const CompanyRow &company, const CountHeader &count)
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Contagem de Estoque");
    r.setSource(&rows);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    ph.height = addCompanyHeader(ph, stockTitle(QStringLiteral("Contagem de Estoque")), company, w) + 1;
    QString caption = QStringLiteral("CONTAGEM %1 DE %2").arg(count.id).arg(formatDate(count.data));
    if (!count.descricao.isEmpty())
        caption += QStringLiteral(" - ") + count.descricao;
    addDataLine(ph, w, caption);

    // Each column starts 1 after the end of the one before: PRODUTO runs from 23 to 103 and
    // CONTADO starts at 104. Widening one means moving those to its right; VALOR takes what is
    // left of the width.
    const Column codigo{0, 22}, produto{23, 80}, contado{104, 22, Align::Right}, saldo{127, 22, Align::Right},
        diferenca{150, 22, Align::Right}, valor{173, w - 173, Align::Right};
    addColumnCaptions(r.columnHeader(), w,
                      {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("CONTADO"), contado},
                       {QStringLiteral("SALDO"), saldo},
                       {QStringLiteral("DIFERENÇA"), diferenca},
                       {QStringLiteral("VALOR"), valor}});

    Band &d = r.detail();
    d.height = 4.4;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo);
    addFieldCell(d, QStringLiteral("NOME"), produto);
    addFieldCell(d, QStringLiteral("CONTADO"), contado);
    addFieldCell(d, QStringLiteral("SALDO"), saldo).format = QStringLiteral("##,##0.000");
    addFieldCell(d, QStringLiteral("DIFERENCA"), diferenca).format = QStringLiteral("##,##0.000");
    addFieldCell(d, QStringLiteral("VALOR"), valor).format = QStringLiteral("##,##0.00");
    Accumulator &total = r.accumulator(QStringLiteral("total"));
    // This handler and the summary's hold references to parts of report_, so they are tied to this
    // one object: in a copy they would still write to the first report.
    d.beforePrint = [&total](BandContext &c) { total.add(c.number(QStringLiteral("VALOR"))); };

    Band &sum = r.summary();
    Item &totalText = addTotalBand(sum, w, QStringLiteral("TOTAL DAS DIFERENÇAS"), produto.x, valor);
    // The text is set just before the band prints, because the sum is complete only after the last
    // detail row.
    sum.beforePrint = [&totalText, &total](BandContext &) {
        totalText.text = formatNumber(QStringLiteral("##,##0.00"), total.take());
    };
}

} // namespace tavrin
