#pragma once
// Bringing an NF-e into the invoice screens and tavrin-admin: who the parties are in this
// database, which product each item is, the links remembered from earlier imports, and the
// posting that stores the document's key together with its card rows.
#include "invoices/Invoice.h"
#include "invoices/nfe/NfeDocument.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace tavrin {

class Database;

// The document's key is already stored: its text says when and by whom it was imported.
class NfeAlreadyImported : public NfeRefused {
public:
    using NfeRefused::NfeRefused;
};

// --- Parties -----------------------------------------------------------------------------

// The supplier or client whose CNPJ/CPF has these digits (the stored text may hold dots, a
// slash and a dash), the lowest code when several have.
std::optional<int> supplierByDocument(Database &db, const QString &digits);
std::optional<int> clientByDocument(Database &db, const QString &digits);
// Registers the issuer (incoming) or the recipient (outgoing) under the next code: name,
// address, city, state, CEP, the CNPJ/CPF formatted, state registration and phone, cut to
// their columns. Returns the code.
int registerSupplier(Database &db, const NfeParty &party, const QString &operatorName);
int registerClient(Database &db, const NfeParty &party);
// The digits of EMPRESA.CNPJ, "" when it is not filled.
QString companyDocument(Database &db);

QString supplierNotRegisteredQuestion(const NfeParty &emitente);
QString clientNotRegisteredQuestion(const NfeParty &destinatario);
QString notForThisCompanyQuestion(const NfeParty &destinatario);
// An outgoing import takes only invoices of exit (tpNF 1) issued by the company itself;
// "" when the document is one, else the refusal.
QString outgoingRefusal(const NfeDocument &doc, const QString &companyDigits);

// --- Items -------------------------------------------------------------------------------

enum class MatchSource { None, Link, Ean, Code, Operator };
// How the match was made, as the lists show it: "vínculo", "EAN", "código", "operador", "".
QString matchSourceText(MatchSource source);

struct ItemMatch {
    MatchSource source = MatchSource::None;
    QString codigo; // PRODUTOS.CODIGO
    QString nome, unidade;
    double custo = 0; // the product's CUSTO (the outgoing list shows it)
    double fator = 1; // product units per supplier unit
    bool matched() const { return source != MatchSource::None; }
};

// Incoming: (a) the link stored for this supplier and cProd, (b) a GTIN equal to a product's
// CODIGO; the rest are left for the operator. A link whose product is gone matches nothing.
std::vector<ItemMatch> matchIncoming(Database &db, int fornecedor, const NfeDocument &doc);
// Outgoing: a product whose CODIGO is cProd (normalised as typed codes are), then the GTIN.
std::vector<ItemMatch> matchOutgoing(Database &db, const NfeDocument &doc);
// The product the operator chose, as a match; none when there is no such product.
std::optional<ItemMatch> chosenProduct(Database &db, const QString &codigo, double fator = 1);

// Whether the link must ask for a conversion factor: both units known and different.
bool unitsDiffer(const NfeItem &item, const ItemMatch &match);
// The factor as typed ("12", "0,5"): none unless it reads as a number above 0.
std::optional<double> factorFromText(const QString &text);

// Registers a product from an item through the registry's rules: the next automatic code
// (six digits), NOME = xProd cut to 40, UNIDADE = uCom cut to 2, NCM, CUSTO = the item's
// unit cost. Returns the match it makes (factor 1).
ItemMatch registerProductFromItem(Database &db, const NfeItem &item);

// The invoice item an NF-e item becomes: quantity qCom × factor, unit cost (incoming) the
// landed cost over that quantity, unrounded; outgoing: the product's cost, for the total.
// No sale price: posting leaves the product's VALOR as it is.
InvoiceItem invoiceItemOf(InvoiceKind kind, const NfeItem &item, const ItemMatch &match);
// Every item of the document with its match, `origem` its place in the document.
std::vector<InvoiceItem> invoiceItemsOf(InvoiceKind kind, const NfeDocument &doc,
                                        const std::vector<ItemMatch> &matches);

// What the document says it totals, to set beside the list's total:
// "NF-e: Produtos 200,00  IPI 12,00  Valor da NF 217,50".
QString nfeTotalsText(const NfeTotals &t);

// --- The imported keys and the links -----------------------------------------------------

struct ImportedBy {
    QDateTime momento;
    QString operador;
};
std::optional<ImportedBy> findImported(Database &db, const QString &chave);
// "NF-e já importada em dd/mm/aaaa por OPERADOR"
QString alreadyImportedMessage(const ImportedBy &by);
// Throws NfeAlreadyImported when the key is stored.
void refuseIfImported(Database &db, const QString &chave);

struct NfeLink {
    int fornecedor = 0;
    QString cProd;
    QString codigo;
    double fator = 1;
};
// The links to store for an incoming import: one per item the operator matched or whose
// link changed; items matched by their stored link or by EAN with factor 1 need none.
std::vector<NfeLink> linksToStore(int fornecedor, const NfeDocument &doc, const std::vector<ItemMatch> &matches);

struct NfeImportRecord {
    QString chave;
    int numero = 0;
    QString serie;
    QDate emissao;
    QString operador;
};

// Posts the invoice through postInvoice and, in the same transaction, stores the document's
// key (number, series, partner, date, operator, moment) and the links. Refused with
// NfeAlreadyImported when the key is there already, also when another station stores it
// at the same moment: then nothing is stored. Any other refusal stores nothing either.
void postImportedInvoice(Database &db, InvoiceKind kind, InvoiceHeader &header, const std::vector<InvoiceItem> &items,
                         const NfeImportRecord &record, const std::vector<NfeLink> &links,
                         const QDate &today = QDate::currentDate(), const std::function<void(int)> &beforeItem = {});

} // namespace tavrin
