/*
 * Produces three movement reports, for a supplier, a cost centre and a client, all along the same
 * path. A make function defines an in-memory working table, a build function empties it and fills
 * it from the database inside one read unit, and a form class lays the table out with groups and
 * totals. The builder reads the unit value for the chosen valuation, while the form uses the
 * valuation for the caption alone, so both must be given the same one. Totals are gathered in
 * accumulators while detail rows print and are read in the footers or the summary. The chooser
 * functions format partner numbers at fixed widths that the matching parse functions rely on.
 */
#include "reports/PartnerMovementReports.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "reports/StockReportParts.h"
#include "stock/CardQueries.h"

#include <algorithm>

namespace tavrin {

using namespace report;

namespace {

// Quantities, not values. Both start at 0, which is what a product without movement in the period
// shows.
struct Sums {
    double entradas = 0, saidas = 0;
};

// The period's sums of the products linked to a supplier, by product code.
QHash<QString, Sums> supplierSums(Tx &tx, int fornecedor, const QDate &from, const QDate &to)
{
    // Keys go through ProductLookup::key, as the linked products' codes do in
    // buildSupplierMovement. Using the raw code on one side alone could make the lookup miss.
    QHash<QString, Sums> out;
    tx.forEach(cardq::supplierSumsSql(), {fornecedor, from, to}, [&](const RowView &q) {
        // operator[] creates a zeroed entry on first sight, and the += lets several result rows
        // with the same key add up instead of the last one winning.
        Sums &s = out[ProductLookup::key(q.value(0).toString())];
        s.entradas += numberOr0(q.value(1));
        s.saidas += numberOr0(q.value(2));
        return true;
    });
    return out;
}

// The rows read, into the working table, with the progress bar following.
void appendAll(WorkingTable &table, const std::vector<QVariantList> &rows, const BuildProgress &progress)
{
    // Progress gets the zero-based index, so the last call is (rows - 1, rows). With no rows it is
    // not called at all.
    for (int i = 0; i < int(rows.size()); ++i) {
        table.append(rows[size_t(i)]);
        if (progress)
            progress(i, int(rows.size()));
    }
}

// Builds one chooser line per row from column 0 (the number) and column 1 (the name). The number
// comes first because the parse functions cut it off the front by position, so the length of
// `digits` is tied to the character count they use. A nameWidth of 0 keeps the whole name.
QStringList choices(Database &db, const QString &sql, const QString &digits, const QString &sep, int nameWidth)
{
    QStringList out;
    for (const Record &r : db.select(sql)) {
        QString name = r.value(1).toString();
        if (nameWidth > 0)
            name = name.left(nameWidth);
        out << formatNumber(digits, intOr0(r.value(0))) + sep + name;
    }
    return out;
}

// left() returns the whole text when it is shorter than `chars`, so a short or empty item needs no
// length check here.
int leadingNumber(const QString &item, int chars)
{
    return wholeNumberOr0(item.left(chars));
}

// These names are shared by the table definitions and the printed cells, and two of them also name
// product columns in the cost-centre and client queries. Changing one therefore changes what is
// selected as well as what is printed.
const QString kCodigo = QStringLiteral("CODIGO");
const QString kNome = QStringLiteral("NOME");
const QString kCusto = QStringLiteral("CUSTO");
const QString kSaida = QStringLiteral("SAIDA");
} // namespace

QStringList supplierChoices(Database &db)
{
    // Five digits here go with the five characters read by supplierOfChoice.
    return choices(db, QStringLiteral("SELECT CODIGO, NOME FROM FORNECEDOR ORDER BY ID"), QStringLiteral("00000"),
                   QStringLiteral(" - "), 0);
}

QStringList costCentreChoices(Database &db)
{
    return choices(db, QStringLiteral("SELECT CODIGO, GENERO FROM GENERO ORDER BY ID"), QStringLiteral("000000"),
                   QStringLiteral("  -  "), 0);
}

QStringList clientChoices(Database &db)
{
    // Names are cut to 20 characters. This does not affect the number, which is read back from the
    // first six characters.
    return choices(db, QStringLiteral("SELECT CODIGO, NOME FROM CLIENTES ORDER BY CODIGO, ID"),
                   QStringLiteral("000000"), QStringLiteral("  -  "), 20);
}

int supplierOfChoice(const QString &item)
{
    // "00007 - NOME" is cut to "00007" and gives 7. Taking six characters would include the blank
    // of the separator.
    return leadingNumber(item, 5);
}

int partnerOfChoice(const QString &item)
{
    // "000012  -  NOME" is cut to "000012" and gives 12.
    return leadingNumber(item, 6);
}

int costCentreOfChoice(const QString &item)
{
    // The cut comes before the trim so that the positions still refer to the item as displayed.
    // "000003  -  GENERO" gives 3, and "000000" gives 0, which buildCostCentre takes as no
    // restriction on the centre.
    return leadingNumber(item.left(6).trimmed(), 6);
}

QString valuationShortCaption(Valuation v)
{
    switch (v) {
    case Valuation::Custo:
        return QStringLiteral("Custo");
    case Valuation::Venda:
        return QStringLiteral("Venda");
    case Valuation::Medio:
        return QStringLiteral("Medio");
    }
    // Reached only by a value outside the three enumerators. It also gives the function a return
    // on every path.
    return QStringLiteral("Custo");
}

FamilyNames readFamilyNames(Database &db)
{
    // The names are loaded into a local object and returned from the unit, so a repeated run
    // starts with a fresh one.
    return db.readUnit([](Tx &tx) {
        FamilyNames f;
        f.load(tx);
        return f;
    });
}

QString periodDeText(const QString &startText, const QString &endText)
{
    // The texts are joined as given, without parsing them as dates, so the printed period is not
    // tied to the dates used in the query.
    return QStringLiteral("Periodo de ") + startText + QStringLiteral(" a ") + endText;
}

// ---- supplier --------------------------------------------------------------------

WorkingTable makeSupplierMovementTable()
{
    using T = WorkingTable::Type;
    // Rows are appended by position, so this column order is a contract with the list in
    // buildSupplierMovement. Adding or moving a column means changing both.
    WorkingTable t({{kCodigo, T::Text, 14},
                    {kNome, T::Text, 30},
                    {kCusto, T::Real},
                    {kSaida, T::Real},
                    {QStringLiteral("ENTRADA"), T::Real},
                    {QStringLiteral("ESTOQUE"), T::Real},
                    {QStringLiteral("CLASSE"), T::Text, 6},
                    {QStringLiteral("UNIDADE"), T::Text, 3}});
    t.setIndex({QStringLiteral("CLASSE")});
    return t;
}

void buildSupplierMovement(Database &db, const SupplierMovementParams &p, WorkingTable &table,
                           const BuildProgress &progress)
{
    // Emptied before the early return too, so that choosing no supplier does not leave the
    // previous supplier's rows in the table.
    table.clear();
    if (p.fornecedor <= 0)
        return; // no supplier chosen (an empty chooser)
    db.readUnit([&](Tx &tx) {
        table.clear(); // a unit retried after a conflict starts over
        // Each link with its product (the lowest ID of a code stored twice); a link to a code
        // no product has is not listed. Columns: F.ID, then the product's CODIGO, NOME,
        // UNIDADE, CLASSE and value.
        const QString sql =
            QStringLiteral("SELECT F.ID, P.CODIGO, P.NOME, P.UNIDADE, P.CLASSE, P.") + valuationColumn(p.valuation) +
            QStringLiteral(" FROM FORNEPROD F LEFT JOIN PRODUTOS P ON P.CODIGO = F.PROD WHERE F.FORNE = "
                           "? ORDER BY F.ID, P.ID");
        // Skipped links keep an empty place in this list so that the progress count covers all
        // links read, not just the listed ones.
        std::vector<QVariantList> links; // per link: the product's columns, or none when not listed
        QSet<QString> seen;
        // The first link of a product decides its place in the list. If links 1, 2 and 3 name
        // products A, B and A, the result is A, B and an empty entry.
        cardq::forEachWithFirstProduct(tx, sql, {p.fornecedor}, [&](const RowView &q) {
            const QString code = ProductLookup::key(q.value(1).toString());
            // The LEFT JOIN leaves the product's CODIGO null when no product matches, which is how
            // a dangling link is recognised. A repeated product must be dropped as well: its sums
            // cover the whole period, so a second row would count them twice in the totals.
            if (q.isNull(1) || seen.contains(code)) { // no such product, or linked again
                links.emplace_back();
                return;
            }
            seen.insert(code);
            // The order kept here is CODIGO, NOME, UNIDADE, CLASSE, unit value, key. The indexes 0
            // to 5 used below refer to it.
            links.push_back({q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), code});
        });
        // Read in the same unit as the links, and in one query for the whole supplier instead of
        // one per product.
        const QHash<QString, Sums> sums = supplierSums(tx, p.fornecedor, p.from, p.to);
        for (int i = 0; i < int(links.size()); ++i) {
            const QVariantList &prod = links[size_t(i)];
            if (!prod.isEmpty()) {
                // value() returns a default Sums for a missing key, so a linked product without
                // movement is listed with zeros.
                const Sums s = sums.value(prod[5].toString());
                // Exits come before entries, as in the table definition. ESTOQUE is given an empty
                // value, and CLASSE (index 3) precedes UNIDADE (index 2).
                table.append(
                    {prod[0], prod[1], numberOr0(prod[4]), s.saidas, s.entradas, QVariant(), prod[3], prod[2]});
            }
            if (progress)
                progress(i, int(links.size()));
        }
    });
}

// The table must already be filled with the same valuation and must outlive the report, which gets
// its address. The supplier text is printed exactly as the chooser item reads.
TFormBalFor::TFormBalFor(const Source &table, const CompanyRow &company, const QString &supplierItem,
                         Valuation valuation)
{
    Report &r = report_;
    r.page = PageSetup::a4();
    r.title = QStringLiteral("Relatório por Fornecedor");
    r.setSource(&table);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    const double blockEnd = addCompanyHeader(ph, stockTitle(r.title), company, w);
    ph.addSystemText(SystemField::DateTime, {w - 60, 7, 60, 4}, Align::Right, QStringLiteral("DATA "), reportText);
    ph.addLabel(QStringLiteral("FORNECEDOR ") + supplierItem, {0, blockEnd + 1, w, 4.5}, Align::Left, reportBold);
    ph.height = blockEnd + 6.5;

    // The number columns are 24 mm wide with 2 mm gaps: ent covers 114 to 138 and sai 140 to 164.
    // valor is set from the right margin instead.
    const Column codigo{0, 24}, produto{25, 75}, unid{101, 12}, ent{114, 24, Align::Right}, sai{140, 24, Align::Right},
        valor{w - 24, 24, Align::Right};
    addColumnCaptions(r.columnHeader(), w,
                      {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("UNID"), unid},
                       {QStringLiteral("ENTRADAS"), ent},
                       {QStringLiteral("SAIDAS"), sai},
                       {valuationShortCaption(valuation), valor}});

    Band &d = r.detail();
    d.height = 4.4;
    addFieldCell(d, kCodigo, codigo, 0.2);
    addFieldCell(d, kNome, produto, 0.2);
    addFieldCell(d, QStringLiteral("UNIDADE"), unid, 0.2);
    // These three cells have no field bound to them. Their text is set in beforePrint, where the
    // number is also needed for the totals.
    Item &entCell = addCell(d, ent, 0.2);
    Item &saiCell = addCell(d, sai, 0.2);
    Item &valorCell = addCell(d, valor, 0.2);
    Accumulator &totEnt = r.accumulator(QStringLiteral("entradas"));
    Accumulator &totSai = r.accumulator(QStringLiteral("saidas"));
    // The captures refer to items and accumulators held by report_, not to locals of this
    // constructor, so they remain usable after it returns. Deleting the copy operations keeps a
    // copied report from carrying lambdas that point into another one.
    d.beforePrint = [&entCell, &saiCell, &valorCell, &totEnt, &totSai](BandContext &c) {
        const double e = c.number(QStringLiteral("ENTRADA"));
        const double s = c.number(kSaida);
        entCell.text = formatNumber(QStringLiteral("##,##0.0"), e);
        saiCell.text = formatNumber(QStringLiteral("##,##0.0"), s);
        valorCell.text = formatNumber(QStringLiteral("##,##0.00"), c.number(kCusto));
        // The raw numbers are added, not the one-decimal texts, so rounding for print does not
        // build up in the totals. The unit value gets no total, since a sum of unit prices means
        // nothing.
        totEnt.add(e);
        totSai.add(s);
    };

    Band &s = r.summary();
    s.height = 8;
    s.addLine(0, 0.8, w, 0.3);
    s.addLabel(QStringLiteral("TOTAL "), {produto.x, 2, 40, 4.5}, Align::Left, reportBold);
    Item &entTotal = addCell(s, ent, 2, reportBold);
    Item &saiTotal = addCell(s, sai, 2, reportBold);
    // Runs when the summary prints, after the detail rows have added their quantities. Reading the
    // accumulators in the constructor would give nothing, as no row has been printed by then.
    s.beforePrint = [&entTotal, &saiTotal, &totEnt, &totSai](BandContext &) {
        entTotal.text = formatNumber(QStringLiteral("##,##0.0"), totEnt.take());
        saiTotal.text = formatNumber(QStringLiteral("##,##0.0"), totSai.take());
    };
}

// ---- cost centre -----------------------------------------------------------------

WorkingTable makeCostCentreTable()
{
    using T = WorkingTable::Type;
    // The product's class goes into CCUSTO, the grouping column. CLASSE exists in the table but
    // buildCostCentre leaves it empty.
    WorkingTable t({{kCodigo, T::Text, 14},
                    {kNome, T::Name, 30},
                    {kCusto, T::Real},
                    {kSaida, T::Real},
                    {QStringLiteral("CLASSE"), T::Integer},
                    {QStringLiteral("CCUSTO"), T::Text, 12}});
    // CCUSTO has to lead the index: the report groups on it, and rows of one class must stand
    // together or the class would be split into several groups. NOME orders the products inside
    // the class.
    t.setIndex({QStringLiteral("CCUSTO"), kNome});
    return t;
}

void buildCostCentre(Database &db, const CostCentreParams &p, WorkingTable &table, const BuildProgress &progress)
{
    // The parameters must match the statement's placeholders. The centre is added under the same
    // test, p.centro != 0, that is passed to centreExitsSql below; if the two tests differed, the
    // parameter count would be wrong.
    QVariantList params{p.from, p.to};
    if (p.centro != 0)
        params << p.centro;
    db.readUnit([&](Tx &tx) {
        // Cleared inside the unit because its body may run again, and rows from an abandoned run
        // would otherwise be listed twice.
        table.clear();
        const QString sql =
            cardq::centreExitsSql(p.centro != 0, cardq::listingPlan(tx, p.from, p.to),
                                  {kCodigo, kNome, QStringLiteral("CLASSE"), valuationColumn(p.valuation)});
        // Columns: FIRST_ID, CODIGO, SUM(SAIDA), then the product's CODIGO, NOME, CLASSE, value;
        // products come in the order of their first exit, as a walk of the rows meets them.
        // An exit of a code no product has is not listed.
        std::vector<QVariantList> rows;
        // Column 3 is the product's own CODIGO, null when the join found none, while column 1 is
        // the code on the card. Testing column 1 would let exits of unknown products through. The
        // list is reordered to the table's columns: value from 6, the sum of exits from 2, and
        // class from 5 into CCUSTO.
        cardq::forEachWithFirstProduct(tx, sql, params, [&](const RowView &q) {
            if (!q.isNull(3))
                rows.push_back(
                    {q.value(3), q.value(4), numberOr0(q.value(6)), numberOr0(q.value(2)), QVariant(), q.value(5)});
        });
        // Appending waits until the query is finished because the progress bar needs the final row
        // count.
        appendAll(table, rows, progress);
    });
}

// The family names are copied into a member because the group header looks them up later, while
// printing, when the caller's object may be gone.
TFormBalCenQui::TFormBalCenQui(const Source &table, const CompanyRow &company, const FamilyNames &families,
                               const QString &centreItem, const QString &periodText, Valuation valuation)
    : families_(families)
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Centro de Custo");
    r.setSource(&table);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    const double blockEnd = addCompanyHeader(ph, stockTitle(r.title), company, w);
    ph.addSystemText(SystemField::DateTime, {w - 60, 7, 60, 4}, Align::Right, QStringLiteral("DATA "), reportText);
    ph.addLabel(periodText, {w - 60, 11, 60, 4}, Align::Right, reportText);
    ph.addLabel(QStringLiteral("CENTRO DE CUSTO"), {0, blockEnd + 1, 32, 4.5}, Align::Left, reportBold);
    ph.addLabel(centreItem, {33, blockEnd + 1, 90, 4.5}, Align::Left, reportBold);
    ph.addLabel(periodText, {w - 60, blockEnd + 1, 60, 4.5}, Align::Right, reportBold);
    ph.height = blockEnd + 6.5;

    const Column codigo{0, 24}, produto{25, 80}, saidas{106, 24, Align::Right}, valor{132, 28, Align::Right},
        total{w - 34, 34, Align::Right};
    addColumnCaptions(r.columnHeader(), w,
                      {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("SAIDAS"), saidas},
                       {valuationShortCaption(valuation), valor},
                       {QStringLiteral("TOTAL"), total}});

    Accumulator &groupExits = r.accumulator(QStringLiteral("grupoSaidas"));
    Accumulator &groupValue = r.accumulator(QStringLiteral("grupoValor"));
    Group &g = r.addGroup(QStringLiteral("CCUSTO"));
    g.header.height = 6;
    g.header.addLabel(QStringLiteral("GRUPO/FAMILIA"), {0, 1.5, 28, 4}, Align::Left, reportBold);
    g.header.addField(QStringLiteral("CCUSTO"), {29, 1.5, 20, 4}, Align::Left, reportBold);
    Item &familyName = g.header.addLabel(QString(), {50, 1.5, 100, 4}, Align::Left, reportBold);
    // Runs at the start of a class. It turns the class code into its family name, with a fixed
    // text when the code is unknown, and clears the group totals so that amounts of the previous
    // class do not carry over.
    g.header.beforePrint = [this, &familyName, &groupExits, &groupValue](BandContext &c) {
        familyName.text =
            families_.find(c.text(QStringLiteral("CCUSTO"))).value_or(QStringLiteral("Nao encontrado..."));
        groupExits.clear();
        groupValue.clear();
    };

    Band &d = r.detail();
    d.height = 4.4;
    addFieldCell(d, kCodigo, codigo, 0.2);
    addFieldCell(d, kNome, produto, 0.2);
    Item &saiCell = addCell(d, saidas, 0.2);
    Item &valorCell = addCell(d, valor, 0.2);
    Item &totalCell = addCell(d, total, 0.2);
    // An exit of 3 at a unit value of 2.50 prints 7.50 and adds 7.50 to the class. The unrounded
    // product is added, so a total can differ from the sum of the printed cells: three rows of
    // 0.004 each print 0.00 but total 0.012.
    d.beforePrint = [&saiCell, &valorCell, &totalCell, &groupExits, &groupValue](BandContext &c) {
        const double s = c.number(kSaida);
        const double v = c.number(kCusto);
        saiCell.text = formatNumber(QStringLiteral("##,##0.0"), s);
        valorCell.text = formatNumber(QStringLiteral("##,##0.00"), v);
        totalCell.text = formatNumber(QStringLiteral("##,##0.00"), s * v);
        groupExits.add(s);
        groupValue.add(s * v);
    };

    g.footer.height = 7;
    g.footer.addLine(total.x, 0.6, w, 0.3);
    // The label box runs from 112 to 160, the right edge of the valor column, so the caption ends
    // just before the total cell.
    g.footer.addLabel(QStringLiteral("TOTAL GERAL"), {valor.x - 20, 1.5, 48, 4.5}, Align::Right, reportBold);
    Item &groupTotal = addCell(g.footer, total, 1.5, reportBold);
    // The amount is that of the class just printed, because the group header cleared it at the
    // start.
    g.footer.beforePrint = [&groupTotal, &groupValue](BandContext &) {
        groupTotal.text = formatNumber(QStringLiteral("##,##0.00"), groupValue.take());
    };
}

// ---- client ----------------------------------------------------------------------

QStringList clientValuationCaptions()
{
    return {QStringLiteral("Valor Custo"), QStringLiteral("Valor Venda"), QStringLiteral("Valor C Medio")};
}

QString clientValueCaption(Valuation v)
{
    // The caption is the name of the product column the values are read from, so heading and query
    // stay in step.
    return valuationColumn(v); // CUSTO, VALOR, MEDIO
}

WorkingTable makeClientMovementTable()
{
    using T = WorkingTable::Type;
    // Dates are stored with type Date so that the index on them follows the calendar, not the
    // text. The mixed-case names are used again by the cells and the group below.
    WorkingTable t({{kCodigo, T::Text, 14},
                    {kNome, T::Text, 40},
                    {kCusto, T::Real},
                    {kSaida, T::Real},
                    {QStringLiteral("Data"), T::Date},
                    {QStringLiteral("Entrada"), T::Real},
                    {QStringLiteral("Classe"), T::Text, 6},
                    {QStringLiteral("UNIDADE"), T::Text, 3},
                    {QStringLiteral("Historico"), T::Text, 30},
                    {QStringLiteral("LOCACAO"), T::Text, 5}});
    // The report starts a group per Data, so rows of one day have to be adjacent.
    t.setIndex({QStringLiteral("Data")});
    return t;
}

void buildClientMovement(Database &db, const ClientMovementParams &p, WorkingTable &table,
                         const BuildProgress &progress)
{
    // Comes before the check so that a missing client leaves an empty table, not the rows of the
    // last one.
    table.clear();
    if (p.cliente <= 0)
        return; // no client chosen: card rows without a client carry 0
    db.readUnit([&](Tx &tx) {
        table.clear();
        // The period is applied in the statement too: the same rows as a check of each
        // row's date, without reading the client's whole history.
        const QString sql = cardq::clientRowsSql(p.from, p.to, cardq::indexExists(tx, cardq::kClientIndex),
                                                 {kNome, QStringLiteral("UNIDADE"), QStringLiteral("LOCACAO"),
                                                  QStringLiteral("CLASSE"), valuationColumn(p.valuation)});
        // Columns: ID, CODIGO, DATA, HISTORICO, SAIDA, then NOME, UNIDADE, LOCACAO, CLASSE, value.
        std::vector<QVariantList> rows;
        // Parameters go in the order client, from, to. There is no null test here, unlike in
        // buildCostCentre: the code, date, history and exit come from the card row, so the row is
        // worth listing even without a product. Its name, unit, location and class stay empty and
        // numberOr0 makes its unit value 0.
        cardq::forEachWithFirstProduct(tx, sql, {p.cliente, p.from, p.to}, [&](const RowView &q) {
            // Reordered to the table's columns: value from 9, exit from 4, date from 2, an empty
            // Entrada, then class, unit, history and location from 8, 6, 3 and 7.
            rows.push_back({q.value(1), q.value(5), numberOr0(q.value(9)), numberOr0(q.value(4)), q.value(2),
                            QVariant(), q.value(8), q.value(6), q.value(3), q.value(7)});
        });
        appendAll(table, rows, progress);
    });
}

// Like the other forms, it keeps the address of the table, which must outlive it, and expects the
// values in it to match the valuation.
TFormBalCliQui::TFormBalCliQui(const Source &table, const CompanyRow &company, const QString &clientItem,
                               const QString &periodText, Valuation valuation)
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Resumo por Cliente");
    r.setSource(&table);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    const double blockEnd = addCompanyHeader(ph, stockTitle(r.title), company, w);
    ph.addSystemText(SystemField::DateTime, {w - 60, 7, 60, 4}, Align::Right, QStringLiteral("DATA "), reportText);
    ph.addLabel(QStringLiteral("Cliente"), {0, blockEnd + 1, 16, 4.5}, Align::Left, reportBold);
    ph.addLabel(clientItem, {17, blockEnd + 1, 100, 4.5}, Align::Left, reportBold);
    ph.addLabel(periodText, {w - 60, blockEnd + 1, 60, 4.5}, Align::Right, reportBold);
    ph.height = blockEnd + 6.5;

    // Two lines per row: date, code, unit, name; then location, history, exits, value, total.
    const Column data{0, 16}, codigo{18, 26}, und{46, 10}, produto{58, 110};
    // The second line starts at 18, under the code, which leaves the space below the date free.
    // hist shares its left edge, 46, with the unit column above it.
    const Column local{18, 26}, hist{46, 70}, saidas{118, 22, Align::Right}, valor{142, 24, Align::Right},
        total{w - 28, 28, Align::Right};
    // This header is built by hand because each row takes two lines of captions. The lines are 4
    // mm apart, close to the 4.1 mm between the detail lines.
    Band &ch = r.columnHeader();
    ch.height = 10.5;
    ch.addLine(0, 0.3, w, 0.3);
    addCaptionRow(ch, 1.2,
                  {{QStringLiteral("DATA"), data},
                   {QStringLiteral("CODIGO"), codigo},
                   {QStringLiteral("UND"), und},
                   {QStringLiteral("PRODUTO"), produto}});
    addCaptionRow(ch, 5.2,
                  {{QStringLiteral("LOCAÇÂO"), local},
                   {QStringLiteral("HISTORICO"), hist},
                   {QStringLiteral("SAIDAS"), saidas},
                   {clientValueCaption(valuation), valor},
                   {QStringLiteral("TOTAL"), total}});
    ch.addLine(0, 9.8, w, 0.3);

    // The two day totals are cleared in each group header. The grand total is not, so it runs
    // through all the days to the summary.
    Accumulator &dayExits = r.accumulator(QStringLiteral("diaSaidas"));
    Accumulator &dayValue = r.accumulator(QStringLiteral("diaValor"));
    Accumulator &grand = r.accumulator(QStringLiteral("geral"));
    Group &g = r.addGroup(QStringLiteral("Data"));
    g.header.height = 5.5;
    Item &dayCaption = g.header.addLabel(QString(), {0, 1, 60, 4}, Align::Left, reportBold);
    // Clearing here ties the day totals to their group. Without it a day would depend on the
    // previous footer having reset them.
    g.header.beforePrint = [&dayCaption, &dayExits, &dayValue](BandContext &c) {
        dayCaption.text = QStringLiteral("Data : ") + c.text(QStringLiteral("Data"));
        dayExits.clear();
        dayValue.clear();
    };

    Band &d = r.detail();
    d.height = 8.6;
    addFieldCell(d, QStringLiteral("Data"), data, 0.2);
    addFieldCell(d, kCodigo, codigo, 0.2);
    addFieldCell(d, QStringLiteral("UNIDADE"), und, 0.2);
    addFieldCell(d, kNome, produto, 0.2);
    addFieldCell(d, QStringLiteral("LOCACAO"), local, 4.3);
    addFieldCell(d, QStringLiteral("Historico"), hist, 4.3);
    Item &saiCell = addCell(d, saidas, 4.3);
    Item &valorCell = addCell(d, valor, 4.3);
    Item &totalCell = addCell(d, total, 4.3);
    // An exit of 2.5 at 4.00 gives 10.00, which goes to both the day and the grand total. An entry
    // row has an exit of 0 and so adds nothing to either.
    d.beforePrint = [&saiCell, &valorCell, &totalCell, &dayExits, &dayValue, &grand](BandContext &c) {
        const double s = c.number(kSaida);
        const double v = c.number(kCusto);
        saiCell.text = formatNumber(QStringLiteral("0.0"), s);
        valorCell.text = formatNumber(QStringLiteral("0.00"), v);
        totalCell.text = formatNumber(QStringLiteral("0.00"), s * v);
        dayExits.add(s);
        dayValue.add(s * v);
        grand.add(s * v);
    };

    g.footer.height = 7;
    g.footer.addLine(saidas.x, 0.6, w, 0.3);
    // The caption and the exits total take their positions from the detail columns, so moving hist
    // or saidas moves the footer with them.
    g.footer.addLabel(QStringLiteral("TOTAL "), {hist.x, 1.5, 40, 4.5}, Align::Left, reportBold);
    Item &dayExitsCell = addCell(g.footer, saidas, 1.5, reportBold);
    Item &dayValueCell = addCell(g.footer, total, 1.5, reportBold);
    // Prints the sums for the day that has just ended, from the unrounded amounts.
    g.footer.beforePrint = [&dayExitsCell, &dayValueCell, &dayExits, &dayValue](BandContext &) {
        dayExitsCell.text = formatNumber(QStringLiteral("0.0"), dayExits.take());
        dayValueCell.text = formatNumber(QStringLiteral("0.00"), dayValue.take());
    };

    Band &s = r.summary();
    s.height = 8;
    s.addLine(0, 0.8, w, 0.3);
    s.addLabel(QStringLiteral("TOTAL GERAL"), {hist.x, 2, 40, 4.5}, Align::Left, reportBold);
    // Wider than the total column, at 40 mm against 28, to leave room for the larger sum, but
    // ending at the same right margin so the figures align.
    Item &grandCell = s.addLabel(QString(), {w - 40, 2, 40, 4.5}, Align::Right, reportBold);
    // The grand total is built from the rows, not from the printed day totals, so rounding in the
    // day footers does not reach it.
    s.beforePrint = [&grandCell, &grand](BandContext &) {
        grandCell.text = formatNumber(QStringLiteral("##,##0.00"), grand.take());
    };
}

} // namespace tavrin
