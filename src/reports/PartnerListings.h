#pragma once
// The supplier and client address listings: every partner in code or alphabetical order,
// three printed lines each.
#include "engine/Report.h"
#include "engine/ReportFrame.h"
#include "engine/Source.h"

namespace tavrin {

class Database;

enum class PartnerKind { Suppliers, Clients };

// CODIGO, NOME, ENDERECO, CIDADE, ESTADO, CEP, CNPJ, ESTADUAL, FONE, FAX of every supplier
// (FORNECEDOR) or client (CLIENTES), by NOME when `alphabetical`, otherwise by CODIGO.
report::QueryResult readPartnerListing(Database &db, PartnerKind kind, bool alphabetical);

// TFormForQui ("Controle de Estoque - Listegem de Fornecedores", the company block, date and
// time) and TFormListCliQui ("Listegem de Clientes", the company name only, the date
// alone), A4 portrait.
class PartnerListingDocument {
public:
    PartnerListingDocument(PartnerKind kind, const report::Source &partners, const CompanyRow &company);
    PartnerListingDocument(const PartnerListingDocument &) = delete;
    PartnerListingDocument &operator=(const PartnerListingDocument &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
};

} // namespace tavrin
