/*
 * Prepares and prints a sheet for counting stock by hand. makeCountSheetTable() defines the
 * working table, fillCountSheet() replaces its rows with current balances, and TFormConQui lays
 * out the bands that read it by column name. The row order is decided while filling, through a key
 * written into INDEX. The table must therefore be filled before the report is laid out.
 */
#include "reports/CountSheetReport.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "stock/CardBalance.h"

namespace tavrin {

using namespace report;

WorkingTable makeCountSheetTable()
{
    using T = WorkingTable::Type;
    // The column order matters: fillCountSheet() passes its values by position, so a column added
    // or moved here needs the same change in its rela.add() call.
    WorkingTable t({{QStringLiteral("CODIGO"), T::Text, 14},
                    {QStringLiteral("REFERENCIA"), T::Text, 14},
                    {QStringLiteral("NOME"), T::Text, 35},
                    {QStringLiteral("COR"), T::Text, 15},
                    {QStringLiteral("NUMERO"), T::Text, 5},
                    {QStringLiteral("ESTOQUE"), T::Real},
                    {QStringLiteral("CUSTO"), T::Real},
                    {QStringLiteral("CLASSE"), T::Text, 10},
                    {QStringLiteral("FORNECEDOR"), T::Integer},
                    {QStringLiteral("MINIMO"), T::Real},
                    {QStringLiteral("INDEX"), T::Text, 40},
                    {QStringLiteral("LOCACAO"), T::Text, 7},
                    {QStringLiteral("UNIDADE"), T::Text, 3}});
    t.setIndex({QStringLiteral("INDEX")});
    return t;
}

void fillCountSheet(Database &db, const CountSheetChoice &choice, WorkingTable &rela, const Progress &progress)
{
    db.readUnit([&](Tx &tx) {
        // The old rows and any filter left on the table go first, so that a table used for an
        // earlier choice shows only the new one's rows.
        rela.clear();
        rela.setFilter({});
        // The listed columns are the product fields that the callback takes from p, so using
        // another field there means naming it here too. The code itself comes from the balance.
        forEachFamilyBalance(tx, cardStartDate(), choice.today,
                             {QStringLiteral("REFERENCIA"), QStringLiteral("NOME"), QStringLiteral("COR"),
                              QStringLiteral("CUSTO"), QStringLiteral("CLASSE"), QStringLiteral("FORNECEDOR"),
                              QStringLiteral("MINIMO"), QStringLiteral("LOCACAO"), QStringLiteral("UNIDADE")},
                             familyTest(choice.family), progress, [&](CardBalance &b, ProductRow &p) {
                                 // Only a balance of exactly 0 is dropped; a negative one stays on
                                 // the sheet.
                                 if (choice.onlyWithBalance && b.saldo() == 0)
                                     return;
                                 bool readable = false;
                                 const double custo = p.custo.toDouble(&readable);
                                 // The key must be built before the call below moves the class,
                                 // name and code away. Class "A" with code "0012" and name
                                 // "PARAFUSO" gives "A0012", or "APARAFUSO" when alphabetical.
                                 QString order = p.classe + (choice.alphabetical ? p.nome : b.codigo);
                                 // The empty QVariant holds the place of NUMERO, which gets no
                                 // value here; without it each later value would land one column
                                 // too early.
                                 rela.add(std::move(b.codigo), std::move(p.referencia), std::move(p.nome),
                                          std::move(p.cor), QVariant(), b.saldo(),
                                          readable ? QVariant(custo) : QVariant(), std::move(p.classe),
                                          std::move(p.fornecedor), std::move(p.minimo), std::move(order),
                                          std::move(p.locacao), std::move(p.unidade));
                             });
    });
}

// The table is handed to the report by address, so it must stay alive until the report has been
// laid out.
TFormConQui::TFormConQui(const Source &rela, const CompanyRow &company)
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Contar Estoque");
    r.setSource(&rela);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    ph.height = addCompanyHeader(ph, stockTitle(QStringLiteral("Contar Estoque")), company, w) + 1;

    // `count` has no caption and no field: it only reserves the space at the right edge for
    // handwriting. The columns before it end at 158, which leaves a gap of 4.
    const Column codigo{0, 18}, produto{19, 60}, local{80, 14}, und{95, 8}, fornec{104, 14, Align::Right},
        minimo{120, 18, Align::Right}, atual{140, 18, Align::Right}, count{162, w - 162};
    addColumnCaptions(r.columnHeader(), w,
                      {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("LOCAL"), local},
                       {QStringLiteral("Und"), und},
                       {QStringLiteral("FORNEC."), fornec},
                       {QStringLiteral("MINIMO"), minimo},
                       {QStringLiteral("ATUAL"), atual}});
    // A new group begins where the class differs from the row before, so the headings depend on
    // the order in which the table delivers its rows.
    Group &g = addClassGroup(r, QStringLiteral("CENTRO DE CUSTO : "));
    g.footer.height = 4; // a gap after each class

    Band &d = r.detail();
    d.height = 5;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo);
    addFieldCell(d, QStringLiteral("NOME"), produto);
    addFieldCell(d, QStringLiteral("LOCACAO"), local);
    addFieldCell(d, QStringLiteral("UNIDADE"), und);
    addFieldCell(d, QStringLiteral("FORNECEDOR"), fornec);
    addFieldCell(d, QStringLiteral("MINIMO"), minimo).format = QStringLiteral("##,##0.0");
    addFieldCell(d, QStringLiteral("ESTOQUE"), atual).format = QStringLiteral("##,##0.0");
    // The writing line starts at 166, 4 inside the reserved column. Its height of 4.2 keeps it
    // within the band's 5, so a lower band would need a higher line.
    d.addLine(count.x + 4, 4.2, w, 0.25); // where the counted quantity is written
}

} // namespace tavrin
