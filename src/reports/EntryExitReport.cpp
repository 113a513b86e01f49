/*
 * Selects stock card rows of a period from the database and lays them out as a Letter report, for
 * either entries or exits. The text of the invoice box becomes an optional filter,
 * buildMovementList turns the filter into a result set, and MovementListDocument prints that set,
 * choosing its title, quantity column and totals by kind. The document reads the rows through a
 * pointer during layout, so the result set has to stay alive at least as long as the document is
 * used.
 */
#include "reports/EntryExitReport.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "reports/StockReportParts.h"
#include "stock/CardQueries.h"

namespace tavrin {

using namespace report;

// toInt also fails for an empty box, for "12a" and for a number beyond the int range, so these
// select every invoice; " 120 " is trimmed and gives 120.
std::optional<int> invoiceFilter(const QString &boxText)
{
    const QString t = boxText.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (t == QLatin1String("0") || !ok)
        return std::nullopt;
    return n;
}

// Start "A" and end "B" give "A a B" for entries and just "A" for exits, even though the exits
// filter holds both dates.
QString movementPeriodText(CardMovement kind, const QString &startText, const QString &endText)
{
    return kind == CardMovement::Entries ? startText + QStringLiteral(" a ") + endText : startText;
}

QueryResult buildMovementList(Database &db, const MovementListFilter &filter)
{
    const bool entries = filter.kind == CardMovement::Entries;
    // The order matters: the values are bound by position, the two dates first and the invoice
    // number last, and the number may be present only when the SQL is built with its condition.
    QVariantList params{filter.from, filter.to};
    if (filter.nfiscal)
        params << *filter.nfiscal;
    return db.readUnit([&](Tx &tx) {
        // The query plan and the index check use the same transaction that runs the query. Without
        // an invoice filter the index is not looked up, because the condition it would serve is
        // absent.
        const QString sql =
            cardq::movementListSql(entries, filter.nfiscal.has_value(), cardq::listingPlan(tx, filter.from, filter.to),
                                   !filter.nfiscal || cardq::indexExists(tx, cardq::kInvoiceIndex),
                                   {QStringLiteral("NOME"), QStringLiteral("LOCACAO")});
        // Created inside the unit, so that a unit run again after a conflict starts with an empty
        // result instead of adding the rows twice.
        QueryResult out({QStringLiteral("CODIGO"), QStringLiteral("DATA"), QStringLiteral("ENTRADA"),
                         QStringLiteral("SAIDA"), QStringLiteral("VALOR"), QStringLiteral("NFISCAL"),
                         QStringLiteral("HISTORICO"), QStringLiteral("NOME"), QStringLiteral("LOCACAO")},
                        {});
        cardq::forEachWithFirstProduct(tx, sql, params, [&](const RowView &q) {
            QVariantList row;
            row.reserve(9);
            // Query columns 1 to 7 become the first seven output fields, in the order named above;
            // changing one list means changing the other.
            for (int i = 1; i <= 7; ++i)
                row << q.value(i);
            // A null name or location stays null rather than becoming an empty text; other values
            // are cut to 30 characters.
            for (int i = 8; i <= 9; ++i)
                row << (q.isNull(i) ? QVariant() : QVariant(q.value(i).toString().left(30)));
            out.addRow(std::move(row));
        });
        return out;
    });
}

MovementListDocument::MovementListDocument(CardMovement kind, const Source &rows, const CompanyRow &company,
                                           const QString &periodText)
{
    const bool entries = kind == CardMovement::Entries;
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = entries ? QStringLiteral("Relatorio de Entradas") : QStringLiteral("Relatorio de Saidas");
    r.setSource(&rows);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    const double blockEnd = addCompanyHeader(ph, stockTitle(r.title), company, w);
    ph.addLabel(QStringLiteral("PERIODO DE ") + periodText, {w - 70, 7, 70, 4}, Align::Right, reportBold);
    ph.height = blockEnd + 1;

    const Column codigo{0, 24}, data{25, 15}, produto{41, 68}, local{110, 36}, valor{147, 22, Align::Right},
        qtd{w - 25, 25, Align::Right};
    addColumnCaptions(r.columnHeader(), w,
                      {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("DATA"), data},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("Local/Estoque"), local},
                       {QStringLiteral("Valor"), valor},
                       {entries ? QStringLiteral("Entrada") : QStringLiteral("Saidas"), qtd}});

    Band &d = r.detail();
    d.height = 4.4;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo, 0.2);
    addFieldCell(d, QStringLiteral("DATA"), data, 0.2);
    addFieldCell(d, QStringLiteral("NOME"), produto, 0.2);
    addFieldCell(d, QStringLiteral("LOCACAO"), local, 0.2);
    Item &valorCell = addCell(d, valor, 0.2);
    Item &qtdCell = addCell(d, qtd, 0.2);
    const QString qtdField = entries ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA");
    Accumulator &total = r.accumulator(QStringLiteral("total"));
    // The cells and the accumulator are captured by reference because they belong to the report,
    // while qtdField and entries are copied because they are locals, gone by the time a band
    // prints. For entries, 3 units at 2.50 add 7.50 to the total.
    d.beforePrint = [&valorCell, &qtdCell, &total, qtdField, entries](BandContext &c) {
        const double v = c.number(QStringLiteral("VALOR"));
        const double q = c.number(qtdField);
        valorCell.text = formatNumber(QStringLiteral("0.00"), v);
        qtdCell.text = formatNumber(QStringLiteral("##,##0.0"), q);
        if (entries)
            total.add(v * q);
    };

    if (!entries)
        return; // the exits report has no totals
    Band &s = r.summary();
    s.height = 8;
    s.addLine(0, 0.8, w, 0.3);
    s.addLabel(QStringLiteral("Total"), {produto.x, 2, 40, 4.5}, Align::Left, reportBold);
    Item &totalCell = s.addLabel(QString(), {w - 40, 2, 40, 4.5}, Align::Right, reportBold);
    s.beforePrint = [&totalCell, &total](BandContext &) {
        totalCell.text = formatNumber(QStringLiteral("##,##0.00"), total.take());
    };
}

} // namespace tavrin
