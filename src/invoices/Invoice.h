#pragma once
#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tavrin {

class Database;

// The two invoice screens build a list of items in memory and post it as one entry or exit
// row per item. They differ only in what the header carries and what each row and product
// change holds; both differences are kept here, in `postInvoice`.
enum class InvoiceKind { Entrada, Saida };

inline const QString kFillError = QStringLiteral("|      Erro no preenchimento...      |");

struct InvoiceItem {
    QString codigo;
    QString nome;
    double quantidade = 0;
    double valor = 0;               // unit cost
    std::optional<double> vendedor; // new sale price (incoming, typed items only)
    int origem = 0;                 // its place (1, 2, ...) in an imported NF-e; 0 when typed
    double total() const { return quantidade * valor; }
};

// The sum of the items' totals, and the "Total Custo" label: "#0.00" left-padded to 12.
double totalCost(const std::vector<InvoiceItem> &items);
QString totalCostText(const std::vector<InvoiceItem> &items);

// The item boxes as typed. "&Confirme" sets an unreadable cost or sale price box to "0"
// (the boxes show it) and refuses an empty product box or an unreadable quantity.
struct ItemBoxes {
    QString codigo;
    QString nome; // the name label
    QString quantidade;
    QString custo;
    QString venda;
};
// The item to append, or none (boxes' cost and sale price already set to "0" where
// unreadable) when the operator must see kFillError. `withSalePrice`: the incoming
// invoice keeps the sale price with the item.
std::optional<InvoiceItem> itemFromBoxes(ItemBoxes &boxes, bool withSalePrice);

// The product as the invoice item boxes show it.
struct InvoiceProduct {
    QString nome;
    double estgeral = 0;
    double custo = 0;
    double valor = 0;
    QString fornecedor; // the default supplier, "" when empty
};
std::optional<InvoiceProduct> invoiceProduct(Database &db, const QString &codigo);
// "Estoque..: " and ESTGERAL "0.0".
QString invoiceStockText(double estgeral);
// The default supplier of the first product of the table (before any product was found).
QString firstProductSupplier(Database &db);

// "Sale price follows cost": EMPRESA.VENDA not 0.
bool salePriceFollowsCost(Database &db);
// The sale price box's new text when it follows the cost box: the cost as a plain number.
// Throws ConversionError (the number conversion's message) when the cost does not read.
QString salePriceFromCost(const QString &custoText);

// A purchase order's items as the incoming invoice imports them: the unit cost is CUSTO
// raised by IPI %, no sale price, the product's name.
struct ImportedOrder {
    int codigo = 0;
    int fornecedor = 0;
    std::vector<InvoiceItem> items;
};
// None when the order box does not hold a known order (the box text is then "0" when it was
// not a whole number: `orderText` is rewritten as the box shows it).
std::optional<ImportedOrder> importOrder(Database &db, QString &orderText);
// "Pedido n." and the order number: the observation box after an import.
QString importedOrderObservation(int codigo);

// The header boxes of either screen, as typed.
struct InvoiceHeader {
    QString numero;     // invoice or document number
    QString dataText;   // empty: today; a text that is not a real day is refused
    QString observacao; // observation (incoming) or history (outgoing)
    QString parceiro;   // supplier (incoming) or client (outgoing); not a whole number: "0"
    QString ccusto;     // outgoing: the cost centre; not a number: "0"
    QString pedido;     // incoming: the purchase order removed by the posting; not a whole number: "0"
};

// HISTORICO of every row: "NF:" + trimmed number + " OBS:" + observation; an outgoing
// document without number gives " OBS:" + history alone. Cut to 30 characters on storing.
QString invoiceHistory(InvoiceKind kind, const InvoiceHeader &h);

// Posts the whole list in one transaction: the card rows, the product changes and (incoming)
// the removal of the purchase order are stored together, or, when the database refuses
// any of them, none is and the error is thrown. `header` is rewritten as the boxes must
// show it before the rows are written (unreadable supplier, client, cost centre and order
// "0", an empty date today). A date that is not a real day throws PostingInputError
// ("Data inválida: TEXTO") before anything is stored.
//
// Incoming: each item's S is the product's whole card (earlier items of the list included)
// read under the product's row lock and rounded to three decimals; MEDIO, ESTGERAL, CUSTO
// and, for an item with a sale price, VALOR follow. Outgoing: ESTGERAL −= q, nothing else.
// An item whose code no product has still gets its card row; no product changes for it.
// `beforeItem` is called inside the transaction before each item (index in the list).
void postInvoice(Database &db, InvoiceKind kind, InvoiceHeader &header, const std::vector<InvoiceItem> &items,
                 const QDate &today = QDate::currentDate(), const std::function<void(int)> &beforeItem = {});

} // namespace tavrin
