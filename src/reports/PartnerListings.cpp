/*
 * Builds the printable address listing of suppliers or clients in two steps. readPartnerListing
 * first queries the table chosen by the partner kind and returns its rows as a result that serves
 * as a report source. The PartnerListingDocument constructor then binds that source and places
 * captions and field cells, with the same Column values shared by heading and detail so they line
 * up. The kind given to both steps must agree, since it selects the table in one and the titles
 * and captions in the other. The document receives the source by address, so the source has to
 * stay alive until the layout is done.
 */
#include "reports/PartnerListings.h"

#include "data/Collation.h"
#include "data/Database.h"
#include "reports/StockReportParts.h"

namespace tavrin {

using namespace report;

QueryResult readPartnerListing(Database &db, PartnerKind kind, bool alphabetical)
{
    const QString table = kind == PartnerKind::Suppliers ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTES");
    // ID closes both orderings, so partners with the same name or code print in a fixed order from
    // one run to the next.
    const QString order =
        alphabetical ? QStringLiteral(" ORDER BY ") + brazilianOrder(QStringLiteral("NOME")) + QStringLiteral(", ID")
                     : QStringLiteral(" ORDER BY CODIGO, ID");
    // The table name is one of two constants.
    return QueryResult::fromTable(
        db.table(QStringLiteral("SELECT CODIGO, NOME, ENDERECO, CIDADE, ESTADO, CEP, CNPJ, ESTADUAL, FONE, FAX FROM ") +
                 table + order));
}

PartnerListingDocument::PartnerListingDocument(PartnerKind kind, const Source &partners, const CompanyRow &company)
{
    const bool suppliers = kind == PartnerKind::Suppliers;
    Report &r = report_;
    r.page = PageSetup::a4();
    r.setSource(&partners);
    const double w = r.page.printableWidth(); // 190 mm

    Band &ph = r.pageHeader();
    if (suppliers) {
        r.title = QStringLiteral("Listegem de Fornecedores");
        // The header block reports where it ends, and 1 mm is added below it. The client branch
        // has no such block and sets its height by hand.
        ph.height = addCompanyHeader(ph, stockTitle(r.title), company, w) + 1;
        ph.addSystemText(SystemField::DateTime, {w - 60, 7, 60, 4}, Align::Right, QStringLiteral("DATA "), reportText);
    } else {
        r.title = QStringLiteral("Listegem de Clientes");
        ph.addLabel(r.title, {0, 0, w, 6}, Align::Center, Font{.pointSize = 12, .bold = true});
        ph.addLabel(QStringLiteral("EMPRESA"), {0, 7, 20, 4}, Align::Left, reportBold);
        ph.addLabel(company.empresa, {21, 7, 100, 4}, Align::Left, reportText);
        ph.addSystemText(SystemField::Date, {w - 60, 7, 60, 4}, Align::Right, QStringLiteral("DATA "), reportText);
        ph.height = 12;
    }

    // Line 1: code, name, address; line 2: city, state, CEP, CNPJ, state registration;
    // line 3: telephone, fax.
    const Column codigo{0, 16, Align::Right}, nome{19, 80}, endereco{101, w - 101};
    // A column that runs to the right margin takes its width from w: with 190 mm, estadual starts
    // at 140 and is 50 wide.
    const Column cidade{0, 50}, estado{52, 16}, cep{70, 22}, cnpj{94, 44}, estadual{140, w - 140};
    const Column fone{0, 50}, fax{52, 50};
    Band &ch = r.columnHeader();
    ch.height = 14.5;
    ch.addLine(0, 0.3, w, 0.3);
    // The three caption rows sit 4 mm apart (1.2, 5.2, 9.2), the same pitch as the detail lines at
    // 0.5, 4.5 and 8.5. Move both together.
    addCaptionRow(ch, 1.2,
                  {{QStringLiteral("CODIGO"), codigo},
                   {suppliers ? QStringLiteral("NOME DO FORNECEDOR") : QStringLiteral("NOME DO CLIENTE"), nome},
                   {QStringLiteral("ENDEREÇO"), endereco}});
    addCaptionRow(ch, 5.2,
                  {{QStringLiteral("CIDADE"), cidade},
                   {QStringLiteral("ESTADO"), estado},
                   {QStringLiteral("CEP"), cep},
                   {QStringLiteral("CNPJ"), cnpj},
                   {QStringLiteral("I.ESTADUAL"), estadual}});
    addCaptionRow(ch, 9.2, {{QStringLiteral("TELEFONE"), fone}, {QStringLiteral("FAX"), fax}});
    ch.addLine(0, 13.8, w, 0.3);

    Band &d = r.detail();
    // The height has to take in the closing rule at 13.2, which separates one partner from the
    // next.
    d.height = 13.5;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo, 0.5);
    addFieldCell(d, QStringLiteral("NOME"), nome, 0.5);
    addFieldCell(d, QStringLiteral("ENDERECO"), endereco, 0.5);
    addFieldCell(d, QStringLiteral("CIDADE"), cidade, 4.5);
    addFieldCell(d, QStringLiteral("ESTADO"), estado, 4.5);
    addFieldCell(d, QStringLiteral("CEP"), cep, 4.5);
    addFieldCell(d, QStringLiteral("CNPJ"), cnpj, 4.5);
    addFieldCell(d, QStringLiteral("ESTADUAL"), estadual, 4.5);
    addFieldCell(d, QStringLiteral("FONE"), fone, 8.5);
    addFieldCell(d, QStringLiteral("FAX"), fax, 8.5);
    d.addLine(0, 13.2, w, 0.1);
}

} // namespace tavrin
