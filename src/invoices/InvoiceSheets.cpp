/*
 * Builds two printable A4 sheets for stock movements, one for goods coming in and one for goods
 * going out. Each builder fills a local Report with a title band, column headings, a detail band
 * for the item rows and a summary band, then passes it with a table of the items to layoutSheet,
 * which returns the laid-out Document. The bands find their values by column name, so the names in
 * itemTable and in the bands have to agree. Report, table and the references held by the print
 * hooks are locals of the builder, so the layout has to finish before it returns.
 */
#include "invoices/InvoiceSheets.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/Regional.h"
#include "engine/Report.h"
#include "engine/Source.h"

namespace tavrin {

using namespace report;

namespace {

const Font kTitle{.pointSize = 13, .bold = true};
const Font kCaption{.pointSize = 8, .bold = true};
const Font kValue{.pointSize = 8};
const Font kLine{.pointSize = 9};

// The column names are the keys that addField and c.number look up, so a rename here has to be
// made in both sheets too. The values of each row are appended in the order of the columns. An
// empty item list gives a table with columns and no rows.
WorkingTable itemTable(const std::vector<InvoiceItem> &items)
{
    using T = WorkingTable::Type;
    WorkingTable t({{QStringLiteral("Codigo"), T::Text, 14},
                    {QStringLiteral("Nome"), T::Text, 40},
                    {QStringLiteral("Quantidade"), T::Real},
                    {QStringLiteral("Valor"), T::Real},
                    {QStringLiteral("Tot"), T::Real}});
    for (const InvoiceItem &i : items)
        t.append({i.codigo, i.nome, i.quantidade, i.valor, i.total()});
    return t;
}

// The title and the company block of both sheets; returns where the block ends (mm).
double addSheetTitle(Band &band, const QString &title, const CompanyRow &c, double width)
{
    band.addLabel(title, {0, 0, width, 7}, Align::Center, kTitle);
    // Four rows of 4.5 mm start at 10 mm, so the block ends at 10 + 4 * 4.5 = 28 mm, the value
    // returned.
    const double top = 10, line = 4.5;
    const QString captions[] = {QStringLiteral("EMPRESA"), QStringLiteral("ENDEREÇO"), QStringLiteral("CIDADE"),
                                QStringLiteral("CNPJ")};
    const QString values[] = {c.empresa, c.endereco, c.cidade, c.cnpj};
    for (int i = 0; i < 4; ++i) {
        const double y = top + i * line;
        band.addLabel(captions[i], {0, y, 24, line}, Align::Left, kCaption);
        // The last two rows share their line with ESTADO and INSC ESTADUAL, whose captions start
        // at 84 mm. Their values therefore stop at 25 + 55 = 80 mm, while those of the first two
        // rows run to 135 mm.
        band.addLabel(values[i], {25, y, i >= 2 ? 55.0 : 110.0, line}, Align::Left, kValue);
    }
    band.addLabel(QStringLiteral("ESTADO"), {84, top + 2 * line, 16, line}, Align::Left, kCaption);
    band.addLabel(c.estado, {101, top + 2 * line, 10, line}, Align::Left, kValue);
    band.addLabel(QStringLiteral("INSC ESTADUAL"), {84, top + 3 * line, 26, line}, Align::Left, kCaption);
    band.addLabel(c.iestadual, {111, top + 3 * line, 50, line}, Align::Left, kValue);
    return top + 4 * line;
}

struct Column {
    QString heading, field;
    double x, width;
    Align align;
};

void addColumns(Report &r, const std::vector<Column> &cols, double width)
{
    Band &ch = r.columnHeader();
    ch.height = 7;
    ch.addLine(0, 0.5, width);
    for (const Column &c : cols)
        ch.addLabel(c.heading, {c.x, 1.5, c.width, 4.5}, c.align, kCaption);
    ch.addLine(0, 6.5, width);
}

// Prints the report's items; the texts of the number columns are set per row.
Document layoutSheet(Report &r, const WorkingTable &table)
{
    // The source is set by address, so the caller's table has to stay alive until layout returns.
    r.setSource(&table);
    return layout(r);
}

} // namespace

Document entrySheet(const std::vector<InvoiceItem> &items, const CompanyRow &company)
{
    Report r;
    r.page = PageSetup::a4();
    r.title = QStringLiteral("Ordem de Entrada de Mercadoria");
    const double w = r.page.printableWidth();

    Band &title = r.titleBand();
    title.height = addSheetTitle(title, QStringLiteral("ORDEM DE ENTRADA DE MERCADORIA"), company, w) + 3;
    addColumns(r,
               {{QStringLiteral("Codigo"), QStringLiteral("Codigo"), 0, 30, Align::Left},
                {QStringLiteral("Produto"), QStringLiteral("Nome"), 32, 110, Align::Left},
                {QStringLiteral("Entrada"), QStringLiteral("Quantidade"), w - 35, 35, Align::Right}},
               w);
    Band &d = r.detail();
    d.height = 5;
    d.addField(QStringLiteral("Codigo"), {0, 0.5, 30, 4.5}, Align::Left, kLine);
    d.addField(QStringLiteral("Nome"), {32, 0.5, 110, 4.5}, Align::Left, kLine);
    d.addField(QStringLiteral("Quantidade"), {w - 35, 0.5, 35, 4.5}, Align::Right, kLine);

    Band &s = r.summary();
    s.height = 52;
    s.addLine(0, 1, w);
    // Two boxes and a 6 mm gap fill the width exactly: with a w of 190, each box is 92 wide and
    // the second runs from 98 to 190. They end at 6 + 44 = 50 mm, inside the band's 52.
    const double boxW = (w - 6) / 2;
    s.addBox({0, 6, boxW, 44});
    s.addLabel(QStringLiteral("Observação"), {2, 7, boxW - 4, 4.5}, Align::Left, kCaption);
    s.addBox({boxW + 6, 6, boxW, 44});
    s.addLabel(QStringLiteral("Encarregado"), {boxW + 8, 7, boxW - 4, 4.5}, Align::Left, kCaption);

    const WorkingTable table = itemTable(items);
    return layoutSheet(r, table);
}

Document exitSheet(const std::vector<InvoiceItem> &items, const CompanyRow &company, const ExitSheetHeader &h)
{
    Report r;
    r.page = PageSetup::a4();
    r.title = QStringLiteral("Ordem de Saida de Mercadoria");
    const double w = r.page.printableWidth();

    Band &title = r.titleBand();
    // The company block ends at 28 mm, so the cost centre line starts at 29, the client line at
    // 33.5, and the band is 40.5 mm high.
    double y = addSheetTitle(title, QStringLiteral("ORDEM DE SAIDA DE MERCADORIA"), company, w) + 1;
    title.addLabel(QStringLiteral("DATA:") + formatDate(h.madeAt.date()) + QStringLiteral(" Hora:") +
                       h.madeAt.time().toString(Regional::current().longTimeFormat),
                   {w - 60, 10, 60, 4.5}, Align::Right, kValue);
    title.addLabel(QStringLiteral("C CUSTO: ") + h.ccustoCode.trimmed() + u' ' + h.ccustoName, {0, y, 140, 4.5},
                   Align::Left, kCaption);
    y += 4.5;
    // Without a client name the client code is left out as well, and the bare caption is printed.
    title.addLabel(h.clienteNome ? QStringLiteral("CLIENTE: ") + h.clienteCode.trimmed() + u' ' + *h.clienteNome
                                 : QStringLiteral("CLIENTE"),
                   {0, y, 140, 4.5}, Align::Left, kCaption);
    title.height = y + 7;

    // The number columns are placed from the right edge, so the last one ends at tx + 26 = w
    // whatever the printable width. Headings and detail items share qx, vx and tx, which keeps
    // them lined up.
    const double qx = w - 84, vx = w - 54, tx = w - 26;
    addColumns(r,
               {{QStringLiteral("Codigo"), QStringLiteral("Codigo"), 0, 28, Align::Left},
                {QStringLiteral("Produto"), QStringLiteral("Nome"), 30, 80, Align::Left},
                {QStringLiteral("Saida"), QStringLiteral("Quantidade"), qx, 26, Align::Right},
                {QStringLiteral("Custo"), QStringLiteral("Valor"), vx, 26, Align::Right},
                {QStringLiteral("Total"), QStringLiteral("Tot"), tx, 26, Align::Right}},
               w);
    Band &d = r.detail();
    d.height = 5;
    d.addField(QStringLiteral("Codigo"), {0, 0.5, 28, 4.5}, Align::Left, kLine);
    d.addField(QStringLiteral("Nome"), {30, 0.5, 80, 4.5}, Align::Left, kLine);
    d.addField(QStringLiteral("Quantidade"), {qx, 0.5, 26, 4.5}, Align::Right, kLine);
    Item &valor = d.addLabel(QString(), {vx, 0.5, 26, 4.5}, Align::Right, kLine);
    Item &tot = d.addLabel(QString(), {tx, 0.5, 26, 4.5}, Align::Right, kLine);
    Accumulator &sum = r.accumulator(QStringLiteral("Tot"));
    // Fills the two empty labels with the figures of the current row before it is printed. The sum
    // takes the raw Tot and not the formatted text. Everything is captured by reference, so the
    // hook may run only during the layoutSheet call below.
    d.beforePrint = [&](BandContext &c) {
        valor.text = formatNumber(QStringLiteral("0.00"), c.number(QStringLiteral("Valor")));
        tot.text = formatNumber(QStringLiteral("0.00"), c.number(QStringLiteral("Tot")));
        sum.add(c.number(QStringLiteral("Tot")));
    };

    Band &s = r.summary();
    s.height = 46;
    s.addLine(0, 1, w);
    s.addLabel(QStringLiteral("Observação"), {0, 3, 40, 4.5}, Align::Left, kCaption);
    s.addLabel(h.historico + QStringLiteral("  Doc:") + h.documento + QStringLiteral(" Pedido:") + h.pedido,
               {0, 8, w - 40, 4.5}, Align::Left, kValue);
    Item &total = s.addLabel(QString(), {tx - 10, 3, 36, 4.5}, Align::Right, kCaption);
    // Prints what the detail hook has added up, so it has to run after the last row.
    s.beforePrint = [&](BandContext &) { total.text = formatNumber(QStringLiteral("0.00"), sum.take()); };
    const double signW = 70;
    s.addLine(0, 36, signW);
    s.addLabel(QStringLiteral("Almoxarife"), {0, 37, signW, 4.5}, Align::Center, kValue);
    s.addLine(w - signW, 36, w);
    // A known client signs on the right; otherwise both signature lines read Almoxarife.
    s.addLabel(h.clienteNome ? *h.clienteNome : QStringLiteral("Almoxarife"), {w - signW, 37, signW, 4.5},
               Align::Center, kValue);

    const WorkingTable table = itemTable(items);
    return layoutSheet(r, table);
}

} // namespace tavrin
