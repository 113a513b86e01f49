/*
 * Builds two printable reports from the kit tables: a list of the kits with their values, and the
 * technical sheet of one kit with the cost of its components. Each constructor runs its queries,
 * keeps the rows in a member and describes the page as bands over them. The sheet works out its
 * figures while it is drawn: the detail band feeds a running sum, which the summary band takes at
 * the end.
 */
#include "kits/KitReports.h"

#include "data/Collation.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"

namespace tavrin {

using namespace report;

namespace {
const Font kCaption{.pointSize = 8, .bold = true};
const Font kValue{.pointSize = 8};
} // namespace

KitsReport::KitsReport(Database &db) : report_(std::make_unique<Report>())
{
    const CompanyRow company = readCompanyRow(db);
    kits_ = QueryResult::fromTable(db.table(QStringLiteral("SELECT CODIGO, NOME, VALOT FROM KITMASTER ORDER BY ") +
                                            brazilianOrder(QStringLiteral("NOME")) + QStringLiteral(", CODIGO")));
    Report &r = *report_;
    r.title = QStringLiteral("RELATÓRIO DE KITS - LISTAGEM GERAL DOS KITS");
    // The report gets the address of the rows, which is why they live in a member and not in a
    // local that would end with the constructor.
    r.setSource(&kits_);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    ph.height = addCompanyHeader(ph, r.title, company, w) + 2;

    Band &ch = r.columnHeader();
    ch.height = 6;
    ch.addLabel(QStringLiteral("CODIGO"), {0, 0.5, 25, 4}, Align::Left, kCaption);
    ch.addLabel(QStringLiteral("DESCRIÇÃO"), {27, 0.5, 100, 4}, Align::Left, kCaption);
    ch.addLabel(QStringLiteral("VALOR"), {150, 0.5, 30, 4}, Align::Right, kCaption);
    ch.addLine(0, 5.5, w);

    Band &d = r.detail();
    d.height = 4.5;
    // These positions repeat those of the headings above, so a column moved in one band has to be
    // moved in the other.
    d.addField(QStringLiteral("CODIGO"), {0, 0.2, 25, 4}, Align::Left, kValue);
    d.addField(QStringLiteral("NOME"), {27, 0.2, 100, 4}, Align::Left, kValue);
    d.addField(QStringLiteral("VALOT"), {150, 0.2, 30, 4}, Align::Right, kValue).format = QStringLiteral("0.00");
}

TechnicalSheet::TechnicalSheet(Database &db, const QString &kit) : report_(std::make_unique<Report>())
{
    const CompanyRow company = readCompanyRow(db);
    const auto master = db.select(
        QStringLiteral("SELECT FIRST 1 CODIGO, NOME, VALOT FROM KITMASTER WHERE CODIGO = ? ORDER BY ID"), {kit});
    // An unknown kit does not stop the sheet: code X9 gives the heading "X9 / " with no name, and
    // a kit value of 0.
    const QString produto = master.empty() ? kit + QStringLiteral(" / ")
                                           : master.front().value(0).toString() + QStringLiteral(" / ") +
                                                 master.front().value(1).toString();
    valot_ = master.empty() ? 0 : numberOr0(master.front().value(2));
    // The cost comes from the product's current row, through a subquery and not a join, so a
    // component whose product is gone keeps its line. FIRST 1 is needed because a subquery in this
    // place may return one row at most, even if a product code is repeated.
    components_ = QueryResult::fromTable(
        db.table(QStringLiteral("SELECT K.CODPROD, K.NOME, K.QUANT, (SELECT FIRST 1 P.CUSTO FROM PRODUTOS P "
                                "WHERE P.CODIGO = K.CODPROD ORDER BY P.ID) AS CUSTO FROM KITPROD K WHERE K.CODIGO = ? "
                                "ORDER BY K.ID"),
                 {kit}));

    Report &r = *report_;
    r.title = QStringLiteral("FICHA TÉCNICA");
    r.setSource(&components_);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    const double top = addCompanyHeader(ph, r.title, company, w);
    ph.addSystemText(SystemField::DateTime, {w - 60, 7, 60, 4}, Align::Right, QStringLiteral("DATA "), kValue);
    const Font bold{.pointSize = 9, .bold = true};
    ph.addLabel(QStringLiteral("Produto"), {0, top + 1, 20, 5}, Align::Left, bold);
    ph.addLabel(produto, {21, top + 1, w - 21, 5}, Align::Left, bold);
    ph.height = top + 7;

    struct Column {
        const char *heading;
        double x, width;
        Align align;
    };
    static const Column columns[] = {{"CODIGO", 0, 25, Align::Right},
                                     {"PRODUTO", 28, 70, Align::Left},
                                     {"QUANT.", 100, 32, Align::Right},
                                     {"CUSTO", 134, 28, Align::Right},
                                     {"TOTAL", 164, 31.9, Align::Right}};
    Band &ch = r.columnHeader();
    ch.height = 6;
    Band &d = r.detail();
    d.height = 4.5;
    // The cells are empty labels that get their text as each row prints. Their addresses are kept,
    // so the band must not move its items when more are added.
    std::array<Item *, 5> cells{};
    for (int i = 0; i < 5; ++i) {
        const Column &c = columns[i];
        ch.addLabel(QString::fromUtf8(c.heading), {c.x, 0.5, c.width, 4}, c.align, kCaption);
        cells[i] = &d.addLabel(QString(), {c.x, 0.2, c.width, 4}, c.align, kValue);
    }
    ch.addLine(0, 5.5, w);
    Accumulator &sum = r.accumulator(QStringLiteral("total"));
    // The sum adds the unrounded products. Two lines of 0.3 at 0.48 are 0.144 each and show as
    // 0.14, yet the total is 0.288 and shows as 0.29.
    d.beforePrint = [cells, &sum](BandContext &c) {
        const double quant = c.number(QStringLiteral("QUANT"));
        const double custo = c.number(QStringLiteral("CUSTO"));
        cells[0]->text = c.text(QStringLiteral("CODPROD"));
        cells[1]->text = c.text(QStringLiteral("NOME"));
        cells[2]->text = FormatRight(QStringLiteral("#,##0.00000000"), 13, quant);
        cells[3]->text = FormatRight(QStringLiteral("#,##0.00"), 12, custo);
        cells[4]->text = FormatRight(QStringLiteral("#,##0.00"), 12, quant * custo);
        sum.add(quant * custo);
    };

    Band &s = r.summary();
    s.height = 18;
    s.addLine(0, 0.5, w);
    const QString captions[] = {QStringLiteral("TOTAL GERAL"), QStringLiteral("Custo da Composição"),
                                QStringLiteral("Custo Total")};
    std::array<Item *, 3> totals{};
    // The three lines start at 2, 7 and 12 and are 4 high, so the last ends at 16, inside the
    // band's 18.
    for (int i = 0; i < 3; ++i) {
        s.addLabel(captions[i], {100, 2 + i * 5.0, 50, 4}, Align::Left, kCaption);
        totals[i] = &s.addLabel(QString(), {164, 2 + i * 5.0, 31.9, 4}, Align::Right, kValue);
    }
    // valot_ is read through this when the band prints, so the sheet object must stay in place for
    // as long as its report is drawn.
    s.beforePrint = [this, totals, &sum](BandContext &) {
        // Taken: the sum starts again at zero, so drawing the document again gives the same figures.
        const double total = sum.take();
        totals[0]->text = FormatRight(QStringLiteral("#,##0.00"), 12, total);
        // The first two lines show the same sum of the components; the third is the value recorded
        // for the kit in KITMASTER and can differ from it.
        totals[1]->text = totals[0]->text;
        totals[2]->text = FormatRight(QStringLiteral("#,##0.00"), 12, valot_);
    };
}

} // namespace tavrin
