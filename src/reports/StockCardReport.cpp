/*
 * Loads one product's card rows for a period into a working table and lays them out as a movement
 * card with totals of entrada and saida. The table from makeStockCardTable is the link:
 * fillStockCard fills its columns by position and the bands of TFormFicQui read them by name, so a
 * changed column has to be followed up in both. The table's index puts the rows in date order. The
 * heading comes separately, through setProduct, as the table carries neither the product's name
 * nor the period.
 */
#include "reports/StockCardReport.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "stock/CardQueries.h"

namespace tavrin {

using namespace report;

WorkingTable makeStockCardTable()
{
    using T = WorkingTable::Type;
    WorkingTable t({{QStringLiteral("Codigo"), T::Text, 14},
                    {QStringLiteral("Data"), T::Date},
                    {QStringLiteral("Historico"), T::Text, 30},
                    {QStringLiteral("entrada"), T::Real},
                    {QStringLiteral("saida"), T::Real},
                    {QStringLiteral("NFiscal"), T::Text, 10},
                    {QStringLiteral("Fornec"), T::Integer},
                    {QStringLiteral("Cliente"), T::Integer},
                    {QStringLiteral("CCusto"), T::Integer}});
    t.setIndex({QStringLiteral("Data")});
    return t;
}

void fillStockCard(Database &db, const StockCardFilter &filter, WorkingTable &ficha)
{
    QString conditions;
    // Values bind by position: these three go first, and each condition adds its value together
    // with its text. With fornecedor 7 and cliente 0 the statement gains " AND PEDIDO = ?" and has
    // four values; 0 or less means no condition.
    QVariantList params{filter.codigo, filter.from, filter.to};
    if (filter.fornecedor > 0) {
        conditions += QStringLiteral(" AND PEDIDO = ?");
        params << filter.fornecedor;
    }
    if (filter.cliente > 0) {
        conditions += QStringLiteral(" AND CLIENTE = ?");
        params << filter.cliente;
    }
    // Database order is the order of the rows' identifiers, taken after the product's rows
    // are found; the table's date index keeps it among rows of one date.
    const QString sql = cardq::productRowsSql(conditions);
    db.readUnit([&](Tx &tx) {
        ficha.clear(); // a unit retried after a conflict starts over
        tx.forEach(sql, params, [&](const RowView &q) {
            // A null NFiscal stays null instead of becoming empty text; other values are converted
            // because the column is a Text one.
            const QVariant nfiscal = q.value(5);
            ficha.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                          nfiscal.isNull() ? QVariant() : QVariant(nfiscal.toString()), intOr0(q.value(6)),
                          intOr0(q.value(7)), intOr0(q.value(8))});
            return true;
        });
    });
}

TFormFicQui::TFormFicQui(const Source &ficha, const CompanyRow &company)
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Ficha de Movimento");
    r.setSource(&ficha);
    const double w = r.page.printableWidth(); // 195.9 mm
    const Font small{.pointSize = 8};
    const Font bold{.pointSize = 8, .bold = true};

    Band &ph = r.pageHeader();
    const double blockEnd = addCompanyHeader(ph, stockTitle(QStringLiteral("Ficha de Movimento")), company, w);
    ph.addSystemText(SystemField::DateTime, {w - 60, 7, 60, 4}, Align::Right, QStringLiteral("DATA "), small);
    // Both labels are kept for setProduct to fill in. At a width of 195.9 mm the period starts at
    // 130.9, just clear of the product label, which ends at 130.
    produto_ = &ph.addLabel(QStringLiteral("PRODUTO  : "), {0, blockEnd + 1, 130, 4.5}, Align::Left, bold);
    periodo_ = &ph.addLabel(QString(), {w - 65, blockEnd + 1, 65, 4.5}, Align::Right, bold);
    ph.height = blockEnd + 6.5;

    // Columns: Data, Historico, Forne, Cliente, C Custo, Entrada, Saida.
    struct Col {
        double x, width;
        Align align;
    };
    // Columns up to Entrada stand 2 mm apart. Saida is placed from the right edge, so at 195.9 mm
    // it starts at 171.9, after Entrada's end at 170.
    const Col data{0, 16, Align::Left}, hist{18, 72, Align::Left}, forne{92, 16, Align::Right},
        cliente{110, 16, Align::Right}, ccusto{128, 16, Align::Right}, entrada{146, 24, Align::Right},
        saida{w - 24, 24, Align::Right};

    Band &ch = r.columnHeader();
    ch.height = 6.5;
    ch.addLine(0, 0.3, w, 0.3);
    const std::pair<QString, Col> captions[] = {
        {QStringLiteral("Data"), data},       {QStringLiteral("Historico"), hist}, {QStringLiteral("Forne"), forne},
        {QStringLiteral("Cliente"), cliente}, {QStringLiteral("C Custo"), ccusto}, {QStringLiteral("Entrada"), entrada},
        {QStringLiteral("Saida"), saida}};
    for (const auto &[text, c] : captions)
        ch.addLabel(text, {c.x, 1.2, c.width, 4}, c.align, bold);
    ch.addLine(0, 5.8, w, 0.3);

    Band &d = r.detail();
    d.height = 4.4;
    d.addField(QStringLiteral("Data"), {data.x, 0.2, data.width, 4}, data.align, small);
    d.addField(QStringLiteral("Historico"), {hist.x, 0.2, hist.width, 4}, hist.align, small);
    d.addField(QStringLiteral("Fornec"), {forne.x, 0.2, forne.width, 4}, forne.align, small);
    d.addField(QStringLiteral("Cliente"), {cliente.x, 0.2, cliente.width, 4}, cliente.align, small);
    d.addField(QStringLiteral("CCusto"), {ccusto.x, 0.2, ccusto.width, 4}, ccusto.align, small);
    // Labels rather than bound fields, because the hook below gives them their text with one fixed
    // decimal.
    Item &ent = d.addLabel(QString(), {entrada.x, 0.2, entrada.width, 4}, Align::Right, small);
    Item &sai = d.addLabel(QString(), {saida.x, 0.2, saida.width, 4}, Align::Right, small);
    Accumulator &totEnt = r.accumulator(QStringLiteral("entrada"));
    Accumulator &totSai = r.accumulator(QStringLiteral("saida"));
    // The hook runs after this constructor has returned and holds references to these items and
    // accumulators, so they must stay at their addresses. It adds the unrounded numbers: two rows
    // of 0.04 print as 0,0 each, yet their total prints as 0,1.
    d.beforePrint = [&ent, &sai, &totEnt, &totSai](BandContext &c) {
        const double e = c.number(QStringLiteral("entrada"));
        const double s = c.number(QStringLiteral("saida"));
        ent.text = formatNumber(QStringLiteral("##,##0.0"), e);
        sai.text = formatNumber(QStringLiteral("##,##0.0"), s);
        totEnt.add(e);
        totSai.add(s);
    };

    Band &s = r.summary();
    s.height = 8;
    s.addLine(0, 0.8, w, 0.3);
    s.addLabel(QStringLiteral("Total do Período"), {hist.x, 2, 60, 4.5}, Align::Left, bold);
    Item &totalEnt = s.addLabel(QString(), {entrada.x, 2, entrada.width, 4.5}, Align::Right, bold);
    Item &totalSai = s.addLabel(QString(), {saida.x, 2, saida.width, 4.5}, Align::Right, bold);
    // The totals are known only once the detail rows have been added up, so their text is set when
    // the summary is about to print.
    s.beforePrint = [&totalEnt, &totalSai, &totEnt, &totSai](BandContext &) {
        totalEnt.text = formatNumber(QStringLiteral("##,##0.0"), totEnt.take());
        totalSai.text = formatNumber(QStringLiteral("##,##0.0"), totSai.take());
    };
}

void TFormFicQui::setProduct(const QString &nome, const QString &periodStart, const QString &periodEnd)
{
    // The whole text is replaced, prefix included, so a second call does not append to the first.
    // Until a call is made the product label shows just its prefix and the period is blank.
    produto_->text = QStringLiteral("PRODUTO  : ") + nome;
    periodo_->text = QStringLiteral("Periodo de ") + periodStart + QStringLiteral(" - ") + periodEnd;
}

} // namespace tavrin
