/*
 * Builds the printed purchase order. The constructor reads the order, the company, the supplier
 * and the items, then fills the report's bands from the title down to the signatures. Headings,
 * parties and totals are set as fixed labels, while the detail band holds fields that take their
 * values from items_. Positions are in millimetres across a printable width of 190.
 */
#include "purchasing/OrderForm.h"

#include "data/CompanyRow.h"
#include "data/Database.h"
#include "data/Helpers.h"

namespace tavrin {

using namespace report;

namespace {

const Font kCaption{.pointSize = 8, .bold = true};
const Font kValue{.pointSize = 8};

struct Party {
    QString nome, endereco, cidade, estado, cnpj, estadual;
};

// Columns are read by position, so the supplier SELECT must keep the order NOME, ENDERECO, CIDADE,
// ESTADO, CNPJ, ESTADUAL. Without a row the party is empty and its captions print with nothing
// beside them.
Party partyOf(const std::vector<Record> &rows)
{
    if (rows.empty())
        return {};
    const Record &r = rows.front();
    return {r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
            r.value(3).toString(), r.value(4).toString(), r.value(5).toString()};
}

void captioned(Band &band, double x, double y, double captionWidth, double valueWidth, const QString &caption,
               const QString &value)
{
    // The value starts 1 mm after the caption's box: a caption at 100 with width 16 puts its value
    // at 117.
    band.addLabel(caption, {x, y, captionWidth, 4}, Align::Left, kCaption);
    band.addLabel(value, {x + captionWidth + 1, y, valueWidth, 4}, Align::Left, kValue);
}

// The company and the supplier blocks share one shape; returns the y below the block.
double partyBlock(Band &band, double y, const Party &p)
{
    captioned(band, 0, y, 24, 100, QStringLiteral("EMPRESA"), p.nome);
    captioned(band, 0, y + 4, 24, 100, QStringLiteral("ENDEREÇO"), p.endereco);
    captioned(band, 0, y + 8, 24, 70, QStringLiteral("CIDADE"), p.cidade);
    captioned(band, 100, y + 8, 16, 10, QStringLiteral("ESTADO"), p.estado);
    captioned(band, 0, y + 12, 24, 70, QStringLiteral("CNPJ"), p.cnpj);
    captioned(band, 100, y + 12, 26, 64, QStringLiteral("INSC ESTADUAL"), p.estadual);
    // Four lines of 4 mm each, so a block begun at 10 ends at 26.
    return y + 16;
}

} // namespace

OrderForm::OrderForm(Database &db, int codigo) : report_(std::make_unique<Report>())
{
    // An order that is not found becomes an empty one instead of an error, and the form is still
    // laid out.
    const Order order = findOrder(db, codigo).value_or(Order{});
    const CompanyRow own = readCompanyRow(db);
    const Party company{own.empresa, own.endereco, own.cidade, own.estado, own.cnpj, own.iestadual};
    // An order without a supplier code skips the query. Should several rows share the code, the
    // one with the lowest ID is used.
    const Party supplier =
        order.header.forne ? partyOf(db.select(QStringLiteral("SELECT FIRST 1 NOME, ENDERECO, CIDADE, ESTADO, CNPJ, "
                                                              "ESTADUAL FROM FORNECEDOR WHERE CODIGO = ? ORDER BY ID"),
                                               {*order.header.forne}))
                           : Party{};
    const std::vector<OrderItem> items = orderItems(db, codigo);
    const OrderTotals totals = orderTotals(items);
    // These names are what the detail fields below refer to, and addRow() must give its values in
    // the same order.
    items_.setFields({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("QUANT"),
                      QStringLiteral("CUSTO"), QStringLiteral("ICM"), QStringLiteral("IPI")});
    for (const OrderItem &i : items)
        items_.addRow({i.codigo, i.nome, i.quant, i.custo, i.icm, i.ipi});

    Report &r = *report_;
    r.page = PageSetup::a4();
    r.title = QStringLiteral("PEDIDO DE COMPRAS");
    r.setSource(&items_);
    const double w = r.page.printableWidth(); // 190 mm

    Band &t = r.titleBand();
    const Font big{.pointSize = 10, .bold = true};
    t.addLabel(QStringLiteral("PEDIDO DE COMPRAS"), {0, 0, w, 7}, Align::Center, Font{.pointSize = 14, .bold = true});
    t.addLabel(QStringLiteral("PEDIDO N."), {w - 45, 0, 22, 6}, Align::Left, big);
    t.addLabel(order.codigo ? QString::number(order.codigo) : QString(), {w - 22, 0, 22, 6}, Align::Right, big);
    // From here y carries the layout down: the company block ends at 26, the supplier block runs
    // from 33 to 49, and the band's height comes to 61. A line added to partyBlock() moves what
    // follows only if its return value grows too.
    double y = partyBlock(t, 10, company);
    t.addLine(0, y + 1, w);
    t.addLabel(QStringLiteral("FORNECEDOR"), {0, y + 2, w, 5}, Align::Left, Font{.pointSize = 9, .bold = true});
    y = partyBlock(t, y + 7, supplier);
    t.addLine(0, y + 1, w);
    captioned(t, 0, y + 2, 24, 30, QStringLiteral("Data do Pedido"), formatDate(order.header.data));
    captioned(t, 58, y + 2, 31, 25, QStringLiteral("PREVISTO ENTREGA"), formatDate(order.header.entrega));
    // The value starts at 130, so a width of w - 130 takes it exactly to the right margin.
    captioned(t, 118, y + 2, 11, w - 130, QStringLiteral("PRAZO"), order.header.prazo);
    captioned(t, 0, y + 6, 24, w - 25, QStringLiteral("OBS"), order.header.obs);
    t.height = y + 12;

    // Code and product at the left, the four numbers right-aligned.
    struct Column {
        const char *heading, *field;
        double x, width;
        Align align;
    };
    // Each column starts at least 1 mm after the one before ends, and the last ends at 174 + 16 =
    // 190, the printable width.
    static const Column columns[] = {
        {"CODIGO", "CODIGO", 0, 26, Align::Left},  {"PRODUTO", "NOME", 27, 78, Align::Left},
        {"Quant", "QUANT", 106, 22, Align::Right}, {"CUSTO", "CUSTO", 130, 24, Align::Right},
        {"ICMS", "ICM", 156, 16, Align::Right},    {"IPI", "IPI", 174, 16, Align::Right},
    };
    Band &ch = r.columnHeader();
    ch.height = 6;
    Band &d = r.detail();
    d.height = 4.5;
    for (const Column &c : columns) {
        ch.addLabel(QString::fromUtf8(c.heading), {c.x, 0.5, c.width, 4}, c.align, kCaption);
        // Heading and field share x, width and alignment, which keeps the numbers under their
        // captions.
        Item &cell = d.addField(QString::fromUtf8(c.field), {c.x, 0.2, c.width, 4}, c.align, kValue);
        if (QLatin1String(c.field) == QLatin1String("CUSTO"))
            cell.format = QStringLiteral("0.00");
    }
    ch.addLine(0, 5.5, w);

    Band &s = r.summary();
    s.height = 40;
    s.addLine(0, 0.5, w);
    const QString captions[] = {QStringLiteral("SUB-TOTAL"), QStringLiteral("IPI"), QStringLiteral("TOTAL")};
    // Must stay in the order of the captions, as the loop pairs them by index; the three lines
    // land at 2, 7 and 12.
    const double values[] = {totals.pedido, totals.ipi, totals.total()};
    for (int i = 0; i < 3; ++i) {
        s.addLabel(captions[i], {120, 2 + i * 5.0, 30, 4}, Align::Left, kCaption);
        s.addLabel(totalText(values[i]), {150, 2 + i * 5.0, 40, 4}, Align::Right, kValue);
    }
    // addLine() takes the end position where a label takes a width: the line from 10 to 80 matches
    // the 70 mm label below it.
    s.addLine(10, 32, 80);
    s.addLabel(QStringLiteral("Compras"), {10, 33, 70, 4}, Align::Center, kValue);
    s.addLine(110, 32, 180);
    s.addLabel(QStringLiteral("Gerência"), {110, 33, 70, 4}, Align::Center, kValue);
}

} // namespace tavrin
