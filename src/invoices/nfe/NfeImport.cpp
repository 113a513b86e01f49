/*
 * Turns a parsed NF-e into what an invoice posting needs. The parties are found by the digits of
 * their document or registered under a new code. Items are matched to products through stored
 * links, GTINs or product codes, and the matches then become invoice items and, where the operator
 * chose, links. The vector of matches runs parallel to doc.items and position is the sole tie
 * between them, so its order must be kept. postImportedInvoice comes last and writes the key, the
 * links and the invoice in one transaction.
 */
#include "invoices/nfe/NfeImport.h"

#include "catalogue/Products.h"
#include "data/CompanyRow.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "partners/Partners.h"
#include "partners/UniqueCode.h"
#include "reports/ProductLookup.h"
#include "stock/Movement.h"

#include <QHash>
#include <QSet>

namespace tavrin {

namespace {

// The product columns a match carries, filled from PRODUTOS or, for a product just registered,
// from the values inserted.
struct ProductRow {
    QString nome, unidade;
    double custo = 0;
};

// The products among `codes` (of a code stored twice, the first one).
QHash<QString, ProductRow> productsAmong(Database &db, const QStringList &codes)
{
    // A code longer than the column cannot be stored in it, so it is dropped before the lookup;
    // with a width of 14, a code of 20 characters is not asked for. A width of 0 sets no limit.
    const int width = db.columnWidth(QStringLiteral("PRODUTOS"), QStringLiteral("CODIGO"));
    QSet<QString> wanted;
    for (const QString &c : codes)
        if (!c.isEmpty() && (width == 0 || c.size() <= width))
            wanted.insert(c);
    // The order here is the order of at(0), at(1) and at(2) below; change both together.
    ProductLookup lookup({QStringLiteral("NOME"), QStringLiteral("UNIDADE"), QStringLiteral("CUSTO")});
    db.unit([&](Tx &tx) { lookup.load(tx, wanted); });
    QHash<QString, ProductRow> found;
    // A code without a product is simply absent from the result, and that absence is what the
    // callers test for.
    for (const QString &c : wanted)
        if (const QVariantList *row = lookup.find(c))
            found.insert(c, {row->at(0).toString(), row->at(1).toString().trimmed(), numberOr0(row->at(2))});
    return found;
}

// Copies the product's figures into the match, so later steps need no second read of PRODUTOS.
ItemMatch matchOf(MatchSource source, const QString &codigo, const ProductRow &p, double fator = 1)
{
    return ItemMatch{source, codigo, p.nome, p.unidade, p.custo, fator};
}

// The product codes a GTIN may be stored under: as written, and as a typed number becomes.
QStringList gtinCodes(const NfeItem &item)
{
    const QString g = item.gtin();
    if (g.isEmpty())
        return {};
    const QString typed = normaliseProductCode(g);
    // The written form comes first, so byGtin prefers it when both forms are product codes.
    return typed == g ? QStringList{g} : QStringList{g, typed};
}

// Works on products already loaded, so the codes from gtinCodes must have been passed to
// productsAmong before. The factor stays 1: the item's unit is taken as the product's own.
std::optional<ItemMatch> byGtin(const NfeItem &item, const QHash<QString, ProductRow> &products)
{
    for (const QString &c : gtinCodes(item))
        if (const auto it = products.constFind(c); it != products.constEnd())
            return matchOf(MatchSource::Ean, c, *it);
    return std::nullopt;
}

std::optional<int> partnerByDocument(Database &db, const QString &table, const QString &digits)
{
    // An empty search would equal a stored CNPJ that holds no digits, and so find an unrelated
    // partner.
    if (digits.isEmpty())
        return std::nullopt;
    // The stored text may be formatted; compare digits only, in the program (a few thousand rows).
    std::optional<int> best;
    db.unit([&](Tx &tx) {
        // A table name cannot be a bound parameter, so it is joined into the text; the two callers
        // pass fixed names.
        for (const auto &r : tx.select(QStringLiteral("SELECT CODIGO, CNPJ FROM ") + table +
                                       QStringLiteral(" WHERE CNPJ IS NOT NULL AND CODIGO IS NOT NULL")))
            if (documentDigits(r.value(1).toString()) == digits) {
                const int code = r.value(0).toInt();
                // The rows come in no set order, so the lowest code is picked here: with codes 31
                // and 7 for the same digits, the answer is 7.
                if (!best || code < *best)
                    best = code;
            }
    });
    return best;
}

QString partnerLabel(const NfeParty &p)
{
    return p.nome + QStringLiteral(" (") + formatDocument(p.document()) + u')';
}

QString cepText(const QString &cep)
{
    const QString d = documentDigits(cep);
    // Eight digits are split 5 and 3, so 01310100 becomes 01310-100; with another count of digits
    // the text is passed on as it came.
    return d.size() == 8 ? d.left(5) + u'-' + d.mid(5) : cep;
}

QString addressText(const NfeParty &p)
{
    return p.numero.isEmpty() ? p.logradouro : p.logradouro + QStringLiteral(", ") + p.numero;
}

// What a register takes from the document's issuer or recipient.
QVariantMap partnerValues(const NfeParty &p)
{
    // Holds the columns both registers share; the phone is added by the callers because its column
    // differs. CNPJ is stored formatted, and partnerByDocument still finds it since it compares
    // digits.
    return {{QStringLiteral("NOME"), p.nome.toUpper()},        {QStringLiteral("ENDERECO"), addressText(p).toUpper()},
            {QStringLiteral("CIDADE"), p.municipio.toUpper()}, {QStringLiteral("ESTADO"), p.uf.toUpper()},
            {QStringLiteral("CEP"), cepText(p.cep)},           {QStringLiteral("CNPJ"), formatDocument(p.document())},
            {QStringLiteral("ESTADUAL"), p.ie.toUpper()}};
}

// Inserts a partner under the next free code; a code another station takes at the same
// moment makes it try the next one.
int registerPartner(Database &db, PartnerType kind, QVariantMap values)
{
    const QString table = partnerTable(kind);
    // Six attempts at most: a collision on attempts 0 to 4 goes round again, and one on attempt 5
    // is thrown to the caller. Each round calls db.unit anew, so MAX(CODIGO) is read again after a
    // collision.
    for (int attempt = 0;; ++attempt) {
        try {
            return db.unit([&](Tx &tx) {
                const QVariant highest = tx.scalar(QStringLiteral("SELECT MAX(CODIGO) FROM ") + table);
                // MAX over an empty table is null, which makes the first code 1; with 41 as the
                // highest, the next is 42.
                const int code = highest.isNull() ? 1 : highest.toInt() + 1;
                claimNewCode(tx, table, QStringLiteral("CODIGO"), code, codeInUseMessage(code));
                // values is this function's own copy, and insert replaces the ID and CODIGO left
                // there by an earlier attempt.
                values.insert(QStringLiteral("ID"), tx.nextId(partnerGenerator(kind)));
                values.insert(QStringLiteral("CODIGO"), code);
                tx.insert(table, values);
                return code;
            });
        } catch (const CodeInUse &) {
            if (attempt >= 5)
                throw;
        } catch (const DbError &e) {
            // A duplicate key reported by the database counts as a collision too; other database
            // errors go straight to the caller.
            if (!isDuplicateKey(e) || attempt >= 5)
                throw;
        }
    }
}

// Runs in the caller's transaction, so the key row stands or falls with the invoice. An emission
// date that is not valid is stored as a null of date type.
void recordImport(Tx &tx, InvoiceKind kind, const NfeImportRecord &r, int parceiro)
{
    tx.insert(
        QStringLiteral("NFEIMPORTADA"),
        {{QStringLiteral("ID"), tx.nextId(QStringLiteral("NFEIMPORTADA"))},
         {QStringLiteral("CHAVE"), r.chave},
         {QStringLiteral("NUMERO"), r.numero},
         {QStringLiteral("SERIE"), r.serie},
         {QStringLiteral("TIPO"), kind == InvoiceKind::Entrada ? QStringLiteral("E") : QStringLiteral("S")},
         {QStringLiteral("PARCEIRO"), parceiro},
         {QStringLiteral("EMISSAO"), r.emissao.isValid() ? QVariant(r.emissao) : QVariant(QMetaType(QMetaType::QDate))},
         {QStringLiteral("OPERADOR"), r.operador},
         {QStringLiteral("MOMENTO"), QDateTime::currentDateTime()}});
}

// Updates the link of this supplier and cProd, and inserts one when the update touched no row. A
// later choice for the same pair thus replaces product and factor instead of adding a second row.
void storeLink(Tx &tx, const NfeLink &l, const QDate &today)
{
    const int changed = tx.exec(QStringLiteral("UPDATE NFEVINCULO SET PROD = ?, FATOR = ?, DATA = ? "
                                               "WHERE FORNE = ? AND CPROD = ?"),
                                {l.codigo, l.fator, today, l.fornecedor, l.cProd});
    if (changed == 0)
        tx.insert(QStringLiteral("NFEVINCULO"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("NFEVINCULO"))},
                                                 {QStringLiteral("FORNE"), l.fornecedor},
                                                 {QStringLiteral("CPROD"), l.cProd},
                                                 {QStringLiteral("PROD"), l.codigo},
                                                 {QStringLiteral("FATOR"), l.fator},
                                                 {QStringLiteral("DATA"), today}});
}

} // namespace

std::optional<int> supplierByDocument(Database &db, const QString &digits)
{
    return partnerByDocument(db, QStringLiteral("FORNECEDOR"), digits);
}

std::optional<int> clientByDocument(Database &db, const QString &digits)
{
    return partnerByDocument(db, QStringLiteral("CLIENTES"), digits);
}

int registerSupplier(Database &db, const NfeParty &p, const QString &operatorName)
{
    QVariantMap values = partnerValues(p);
    values.insert(QStringLiteral("FONE"), p.fone);
    values.insert(QStringLiteral("OPERADOR"), operatorName);
    return registerPartner(db, PartnerType::Supplier, values);
}

int registerClient(Database &db, const NfeParty &p)
{
    QVariantMap values = partnerValues(p);
    values.insert(QStringLiteral("FAX"), p.fone); // the client register's one phone box writes FAX
    return registerPartner(db, PartnerType::Client, values);
}

QString companyDocument(Database &db)
{
    return documentDigits(readCompanyRow(db).cnpj);
}

QString supplierNotRegisteredQuestion(const NfeParty &emitente)
{
    return QStringLiteral("Fornecedor não cadastrado: ") + partnerLabel(emitente) + QStringLiteral(". Cadastra?");
}

QString clientNotRegisteredQuestion(const NfeParty &destinatario)
{
    return QStringLiteral("Cliente não cadastrado: ") + partnerLabel(destinatario) + QStringLiteral(". Cadastra?");
}

QString notForThisCompanyQuestion(const NfeParty &destinatario)
{
    return QStringLiteral("Esta NF-e não é destinada a esta empresa (") + formatDocument(destinatario.document()) +
           QStringLiteral("). Importar assim mesmo?");
}

// The type is tested first, so a document that is not an exit gets the message pointing to the
// other screen even if its issuer is also wrong. With empty companyDigits the issuer is not
// tested, as there is nothing to compare it with.
QString outgoingRefusal(const NfeDocument &doc, const QString &companyDigits)
{
    if (doc.tpNF != 1)
        return QStringLiteral("Esta NF-e não é uma nota de saída (tipo %1); importe-a na entrada de notas.")
            .arg(doc.tpNF);
    if (!companyDigits.isEmpty() && doc.emitente.document() != companyDigits)
        return QStringLiteral("Esta NF-e não foi emitida por esta empresa (emitente ") +
               formatDocument(doc.emitente.document()) + QStringLiteral(").");
    return QString();
}

QString matchSourceText(MatchSource source)
{
    // There is no default label, so a compiler can warn when a new MatchSource has no text here.
    switch (source) {
    case MatchSource::Link:
        return QStringLiteral("vínculo");
    case MatchSource::Ean:
        return QStringLiteral("EAN");
    case MatchSource::Code:
        return QStringLiteral("código");
    case MatchSource::Operator:
        return QStringLiteral("operador");
    case MatchSource::None:
        break;
    }
    return QString();
}

// Goes over the items twice: first to gather the codes that may be needed, so the products are
// loaded by a single productsAmong call, then to choose link before GTIN for each item.
std::vector<ItemMatch> matchIncoming(Database &db, int fornecedor, const NfeDocument &doc)
{
    struct Link {
        QString codigo;
        double fator = 1;
    };
    QHash<QString, Link> links;
    for (const auto &r :
         db.select(QStringLiteral("SELECT CPROD, PROD, FATOR FROM NFEVINCULO WHERE FORNE = ?"), {fornecedor})) {
        const double fator = numberOr0(r.value(2));
        // A factor that is zero, negative or not a number is read as 1, because invoiceItemOf
        // scales quantity and cost by it.
        links.insert(r.value(0).toString(), {r.value(1).toString(), fator > 0 ? fator : 1});
    }
    QStringList codes;
    for (const NfeItem &i : doc.items) {
        if (const auto it = links.constFind(i.cProd); it != links.constEnd())
            codes << it->codigo;
        // Gathered for linked items too: if the link's product is no longer in PRODUTOS, the GTIN
        // is the fallback.
        codes << gtinCodes(i);
    }
    const QHash<QString, ProductRow> products = productsAmong(db, codes);

    std::vector<ItemMatch> out;
    out.reserve(doc.items.size());
    for (const NfeItem &i : doc.items) {
        if (const auto it = links.constFind(i.cProd); it != links.constEnd())
            if (const auto p = products.constFind(it->codigo); p != products.constEnd()) {
                out.push_back(matchOf(MatchSource::Link, it->codigo, *p, it->fator));
                continue;
            }
        // An item without a match still gets an entry, with source None; skipping it would shift
        // the later matches onto the wrong items.
        out.push_back(byGtin(i, products).value_or(ItemMatch{}));
    }
    return out;
}

// The document is meant to be the company's own (see outgoingRefusal), so cProd can be one of its
// product codes and is tried before the GTIN. No links are read, and the factor stays 1.
std::vector<ItemMatch> matchOutgoing(Database &db, const NfeDocument &doc)
{
    QStringList codes;
    for (const NfeItem &i : doc.items)
        codes << normaliseProductCode(i.cProd) << gtinCodes(i);
    const QHash<QString, ProductRow> products = productsAmong(db, codes);
    std::vector<ItemMatch> out;
    out.reserve(doc.items.size());
    for (const NfeItem &i : doc.items) {
        // Has to be normalised just as in the gathering loop, or the search in products would
        // miss.
        const QString code = normaliseProductCode(i.cProd);
        if (const auto p = products.constFind(code); p != products.constEnd())
            out.push_back(matchOf(MatchSource::Code, code, *p));
        else
            out.push_back(byGtin(i, products).value_or(ItemMatch{}));
    }
    return out;
}

// The code is looked up as passed, without normaliseProductCode. An empty code, or one wider than
// the column, is dropped by productsAmong and gives no match.
std::optional<ItemMatch> chosenProduct(Database &db, const QString &codigo, double fator)
{
    const auto products = productsAmong(db, {codigo});
    const auto p = products.constFind(codigo);
    if (p == products.constEnd())
        return std::nullopt;
    return matchOf(MatchSource::Operator, codigo, *p, fator);
}

bool unitsDiffer(const NfeItem &item, const ItemMatch &match)
{
    // Case and outer blanks do not count: "un " equals "UN", while "CX" and "UN" differ.
    const QString a = item.uCom.trimmed().toUpper(), b = match.unidade.trimmed().toUpper();
    return !a.isEmpty() && !b.isEmpty() && a != b;
}

std::optional<double> factorFromText(const QString &text)
{
    const auto v = parseNumber(text.trimmed());
    // Written as a negated comparison so that NaN is refused along with 0 and negative numbers. A
    // factor of 0 would give a quantity of 0, over which no unit cost can be worked out.
    if (!v || !(*v > 0))
        return std::nullopt;
    return v;
}

ItemMatch registerProductFromItem(Database &db, const NfeItem &item)
{
    // The same limit of six attempts as in registerPartner; after a CodeInUse the next automatic
    // code is asked for again.
    for (int attempt = 0;; ++attempt) {
        try {
            return db.unit([&](Tx &tx) {
                const QString code = normaliseProductCode(nextAutomaticCode(db));
                claimNewCode(tx, QStringLiteral("PRODUTOS"), QStringLiteral("CODIGO"), code,
                             QStringLiteral("O código %1 acabou de ser cadastrado em outro terminal.").arg(code));
                // The inserted row and the returned match share this one value, so the list shows
                // name and unit as stored: a uCom of "Caixa" becomes "CA".
                ProductRow p{item.xProd.left(40).toUpper(), item.uCom.trimmed().left(2).toUpper(), item.unitCost()};
                tx.insert(QStringLiteral("PRODUTOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("PRODUTO"))},
                                                       {QStringLiteral("CODIGO"), code},
                                                       {QStringLiteral("NOME"), p.nome},
                                                       {QStringLiteral("UNIDADE"), p.unidade},
                                                       {QStringLiteral("NCM"), item.ncm},
                                                       {QStringLiteral("CUSTO"), p.custo}});
                return matchOf(MatchSource::Operator, code, p);
            });
        } catch (const CodeInUse &) {
            if (attempt >= 5)
                throw;
        }
    }
}

InvoiceItem invoiceItemOf(InvoiceKind kind, const NfeItem &item, const ItemMatch &match)
{
    InvoiceItem out;
    out.codigo = match.codigo;
    out.nome = match.nome.left(40);
    // Incoming figures are turned into product units: 10 boxes with factor 12 and a landed cost of
    // 240,00 become 120 units at 2,00.
    if (kind == InvoiceKind::Entrada) {
        out.quantidade = item.quantity(match.fator);
        out.valor = item.unitCost(match.fator);
    } else {
        // Outgoing ignores the factor and the document's price: the quantity is as sold, and the
        // value is the product's own cost, 0 for an item without a match.
        out.quantidade = item.qCom;
        out.valor = match.custo;
    }
    return out;
}

std::vector<InvoiceItem> invoiceItemsOf(InvoiceKind kind, const NfeDocument &doc, const std::vector<ItemMatch> &matches)
{
    std::vector<InvoiceItem> out;
    out.reserve(doc.items.size());
    for (size_t i = 0; i < doc.items.size() && i < matches.size(); ++i) {
        out.push_back(invoiceItemOf(kind, doc.items[i], matches[i]));
        // Counted from 1, because InvoiceScreen reads 0 or less as an item that is not from the
        // document. It subtracts 1 to get back to doc.items and the matches.
        out.back().origem = int(i) + 1;
    }
    return out;
}

QString nfeTotalsText(const NfeTotals &t)
{
    const QString pattern = QStringLiteral("#,##0.00");
    return QStringLiteral("NF-e: Produtos ") + formatNumber(pattern, t.vProd) + QStringLiteral("  IPI ") +
           formatNumber(pattern, t.vIPI) + QStringLiteral("  Valor da NF ") + formatNumber(pattern, t.vNF);
}

std::optional<ImportedBy> findImported(Database &db, const QString &chave)
{
    const auto rows =
        db.select(QStringLiteral("SELECT FIRST 1 MOMENTO, OPERADOR FROM NFEIMPORTADA WHERE CHAVE = ?"), {chave});
    if (rows.empty())
        return std::nullopt;
    return ImportedBy{rows.front().value(0).toDateTime(), rows.front().value(1).toString().trimmed()};
}

QString alreadyImportedMessage(const ImportedBy &by)
{
    return QStringLiteral("NF-e já importada em ") + by.momento.date().toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(" por ") + by.operador;
}

// Gives an early, readable refusal but holds nothing against another station; that is settled by
// the key insert in postImportedInvoice.
void refuseIfImported(Database &db, const QString &chave)
{
    if (const auto by = findImported(db, chave))
        throw NfeAlreadyImported(alreadyImportedMessage(*by));
}

// An entry with source None gives no link. InvoiceScreen::postList relies on this, leaving a
// default ItemMatch in place of each item taken off the list.
std::vector<NfeLink> linksToStore(int fornecedor, const NfeDocument &doc, const std::vector<ItemMatch> &matches)
{
    std::vector<NfeLink> out;
    for (size_t i = 0; i < doc.items.size() && i < matches.size(); ++i)
        if (matches[i].source == MatchSource::Operator)
            out.push_back({fornecedor, doc.items[i].cProd, matches[i].codigo, matches[i].fator});
    return out;
}

void postImportedInvoice(Database &db, InvoiceKind kind, InvoiceHeader &header, const std::vector<InvoiceItem> &items,
                         const NfeImportRecord &record, const std::vector<NfeLink> &links, const QDate &today,
                         const std::function<void(int)> &beforeItem)
{
    try {
        // A partner code in the header that does not read as a whole number is recorded as 0.
        postingTransaction(db, [&](Tx &tx) {
            // The key first: a second station posting the same document waits here for the
            // first one's commit and is then refused, before it writes anything.
            recordImport(tx, kind, record, wholeNumber(header.parceiro).value_or(0));
            for (const NfeLink &l : links)
                storeLink(tx, l, today);
            // Has to stay inside this transaction: an exception from it must undo the key and the
            // links as well.
            postInvoice(db, kind, header, items, today, beforeItem);
        });
    } catch (const DbError &e) {
        // The duplicate may be the document's key or a key of another table. Looking the key up
        // tells them apart: if it is stored, NfeAlreadyImported is thrown, otherwise the original
        // error goes on. This waits until the transaction has been left, so the lookup is not part
        // of the failed work.
        if (isDuplicateKey(e))
            refuseIfImported(db, record.chave);
        throw;
    }
}

} // namespace tavrin
