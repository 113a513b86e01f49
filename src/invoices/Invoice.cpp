/*
 * Turns what an operator types on an invoice screen into items and posts them to the stock card
 * and the products. itemFromBoxes and importOrder build the items, one from the typed boxes and
 * the other from a purchase order; postInvoice then stores the list in one transaction. Inside it
 * the products are locked first, the items are posted in list order, and an incoming invoice's
 * purchase order is deleted last. Several functions rewrite the texts passed to them, so that the
 * screen can show the values really used.
 */
#include "invoices/Invoice.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "stock/Movement.h"
#include "stock/Posting.h"

#include "data/Row.h"
#include <QSet>

namespace tavrin {

namespace {

// The card row of one item; the only place where an entry and an exit row differ.
CardRow cardRowOf(InvoiceKind kind, const InvoiceHeader &h, const QDate &data, const InvoiceItem &item)
{
    CardRow row;
    row.codigo = item.codigo;
    row.data = data;
    row.historico = invoiceHistory(kind, h);
    // The result of wholeNumber is stored as it comes, while supplier, client and cost centre fall
    // back to 0 when they do not read as whole numbers.
    row.nfiscal = wholeNumber(h.numero);
    if (kind == InvoiceKind::Entrada) {
        row.entrada = item.quantidade;
        row.valor = item.valor;
        // On an entry the row's pedido field takes the supplier from the header; the purchase
        // order number in h.pedido does not go into the row.
        row.pedido = wholeNumber(h.parceiro).value_or(0);
    } else {
        row.saida = item.quantidade;
        row.ccusto = wholeNumber(h.ccusto).value_or(0);
        row.cliente = wholeNumber(h.parceiro).value_or(0);
    }
    return row;
}

// Locks the products of the whole list before anything is written, in code order, and
// tells which items' codes name a product. Every invoice takes its locks in the same order,
// so two stations posting lists of the same products wait for each other instead of
// deadlocking (which the server resolves only after its deadlock timeout).
std::vector<bool> lockProducts(Tx &tx, const std::vector<InvoiceItem> &items)
{
    const int width = tx.database().columnWidth(QStringLiteral("PRODUTOS"), QStringLiteral("CODIGO"));
    QStringList codes;
    for (const InvoiceItem &i : items)
        if (width == 0 || i.codigo.size() <= width)
            codes << i.codigo;
    // Sorted over the whole list before it is cut into batches, so the order also holds from one
    // batch to the next. Items B, A, B give the codes A, B.
    codes.sort();
    codes.removeDuplicates();
    // Keeps the number of parameters in a statement bounded: 450 codes are read as 200, 200 and
    // 50.
    constexpr int kBatch = 200;
    QSet<QString> found;
    for (int from = 0; from < codes.size(); from += kBatch) {
        const QStringList batch = codes.mid(from, kBatch);
        // Starts with one mark because a batch has at least one code; three codes give "?,?,?".
        QString marks = QStringLiteral("?");
        for (int k = 1; k < batch.size(); ++k)
            marks += QStringLiteral(",?");
        QVariantList params;
        for (const QString &c : batch)
            params << c;
        // When several products share a code, their rows are all locked, with ID settling the
        // order among them.
        tx.forEach(QStringLiteral("SELECT CODIGO FROM PRODUTOS WHERE CODIGO IN (") + marks +
                       QStringLiteral(") ORDER BY CODIGO, ID WITH LOCK"),
                   params, [&](const RowView &q) {
                       found.insert(q.value(0).toString());
                       return true;
                   });
    }
    // One answer per item in list order, repeated codes included: for B, A, B with only B found it
    // is true, false, true. postInvoice reads it by the item's index.
    std::vector<bool> known;
    for (const InvoiceItem &i : items)
        known.push_back(found.contains(i.codigo));
    return known;
}

// Removes the order's lines and then its head. Both are found by the order number, which is CODIGO
// in COMPRAS and CODPED in COMPPED, not by ID.
void deleteOrder(Tx &tx, int codigo)
{
    tx.exec(QStringLiteral("DELETE FROM COMPPED WHERE CODPED = ?"), {codigo});
    tx.exec(QStringLiteral("DELETE FROM COMPRAS WHERE CODIGO = ?"), {codigo});
}

} // namespace

double totalCost(const std::vector<InvoiceItem> &items)
{
    double sum = 0;
    for (const InvoiceItem &i : items)
        sum += i.total();
    return sum;
}

QString totalCostText(const std::vector<InvoiceItem> &items)
{
    return FormatRight(QStringLiteral("#0.00"), 12, totalCost(items));
}

std::optional<InvoiceItem> itemFromBoxes(ItemBoxes &boxes, bool withSalePrice)
{
    // Done before the checks, so the boxes are normalised even when the item is refused.
    boxes.venda = numberText(boxes.venda);
    boxes.custo = numberText(boxes.custo);
    const auto quantidade = parseNumber(boxes.quantidade);
    // Trimming serves only the test for emptiness; the code is stored as typed. The quantity must
    // read as a number, but its sign and size are not checked.
    if (boxes.codigo.trimmed().isEmpty() || !quantidade)
        return std::nullopt;
    InvoiceItem item;
    item.codigo = boxes.codigo;
    item.nome = boxes.nome.left(40);
    item.quantidade = *quantidade;
    item.valor = toNumberOr0(boxes.custo);
    // Without a sale price the field stays unset, which differs from a price of 0.
    if (withSalePrice)
        item.vendedor = toNumberOr0(boxes.venda);
    return item;
}

std::optional<InvoiceProduct> invoiceProduct(Database &db, const QString &codigo)
{
    // An empty or overlong code is answered without a query.
    if (codigo.isEmpty() || !fitsColumn(db, "PRODUTOS", "CODIGO", codigo))
        return std::nullopt;
    // When several products share the code, the one with the lowest ID is shown.
    const auto rows = db.select(QStringLiteral("SELECT FIRST 1 NOME, ESTGERAL, CUSTO, VALOR, FORNECEDOR "
                                               "FROM PRODUTOS WHERE CODIGO = ? ORDER BY ID"),
                                {codigo});
    if (rows.empty())
        return std::nullopt;
    const Record &r = rows.front();
    return InvoiceProduct{r.value(0).toString(), numberOr0(r.value(1)), numberOr0(r.value(2)), numberOr0(r.value(3)),
                          r.value(4).isNull() ? QString() : r.value(4).toString()};
}

QString invoiceStockText(double estgeral)
{
    return QStringLiteral("Estoque..: ") + formatNumber(QStringLiteral("0.0"), estgeral);
}

QString firstProductSupplier(Database &db)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT FIRST 1 FORNECEDOR FROM PRODUTOS ORDER BY ID"));
    // Covers both an empty table, which gives no value, and a first product without a supplier.
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

bool salePriceFollowsCost(Database &db)
{
    return intOr0(db.scalar(QStringLiteral("SELECT FIRST 1 VENDA FROM EMPRESA"))) != 0;
}

QString salePriceFromCost(const QString &custoText)
{
    const auto custo = parseNumber(custoText);
    // An unreadable cost is reported here and not replaced by 0 as itemFromBoxes does.
    if (!custo)
        throw ConversionError(QStringLiteral("'%1' não é um número válido").arg(custoText));
    return formatGeneral(*custo);
}

std::optional<ImportedOrder> importOrder(Database &db, QString &orderText)
{
    // Rewritten before the search, so the caller sees the normalised number even when no order is
    // found.
    orderText = wholeNumberText(orderText);
    const int codigo = orderText.toInt();
    return db.unit([&](Tx &tx) -> std::optional<ImportedOrder> {
        const auto order =
            tx.select(QStringLiteral("SELECT FIRST 1 FORNE FROM COMPRAS WHERE CODIGO = ? ORDER BY ID"), {codigo});
        // Only a missing head means none; an order without lines is returned with an empty item
        // list.
        if (order.empty())
            return std::nullopt;
        ImportedOrder out;
        out.codigo = codigo;
        out.fornecedor = intOr0(order.front().value(0));
        // The name comes from a subquery, so a line whose product no longer exists is still
        // imported, with an empty name.
        const auto items = tx.select(QStringLiteral("SELECT I.CODIGO, I.QUANT, I.CUSTO, I.IPI, "
                                                    "(SELECT FIRST 1 P.NOME FROM PRODUTOS P WHERE P.CODIGO = I.CODIGO "
                                                    "ORDER BY P.ID) FROM COMPPED I WHERE I.CODPED = ? ORDER BY I.ID"),
                                     {codigo});
        for (const Record &r : items) {
            InvoiceItem item;
            item.codigo = r.value(0).toString();
            item.quantidade = numberOr0(r.value(1));
            const double custo = numberOr0(r.value(2));
            const double ipi = numberOr0(r.value(3));
            // IPI is a percentage on top of the cost: 200 with 10 % gives 200 * 1.1 = 220. The
            // result is not rounded here.
            item.valor = ipi != 0 ? custo * (1 + ipi / 100) : custo;
            item.nome = r.value(4).toString();
            out.items.push_back(item);
        }
        return out;
    });
}

QString importedOrderObservation(int codigo)
{
    return QStringLiteral("Pedido n.") + QString::number(codigo);
}

QString invoiceHistory(InvoiceKind kind, const InvoiceHeader &h)
{
    const QString numero = h.numero.trimmed();
    // Number " 123 " and observation "X" give "NF:123 OBS:X". An entry with a blank number keeps
    // the prefix and gives "NF: OBS:X"; only an exit drops it.
    if (kind == InvoiceKind::Saida && numero.isEmpty())
        return QStringLiteral(" OBS:") + h.observacao;
    return QStringLiteral("NF:") + numero + QStringLiteral(" OBS:") + h.observacao;
}

void postInvoice(Database &db, InvoiceKind kind, InvoiceHeader &header, const std::vector<InvoiceItem> &items,
                 const QDate &today, const std::function<void(int)> &beforeItem)
{
    header.parceiro = wholeNumberText(header.parceiro);
    if (kind == InvoiceKind::Saida)
        header.ccusto = numberText(header.ccusto);
    // Must come before the date box is rewritten below: an invalid date has to be refused here, or
    // it would be replaced by today's.
    const QDate data = postingDate(header.dataText, today, today);
    if (!parseDate(header.dataText, today)) // an empty box
        header.dataText = formatDate(today);
    if (kind == InvoiceKind::Entrada)
        header.pedido = wholeNumberText(header.pedido);

    postingTransaction(db, [&](Tx &tx) {
        // Taken before the first card row, so no item is posted while a later product in the list
        // is still unlocked.
        const std::vector<bool> known = lockProducts(tx, items);
        for (int i = 0; i < int(items.size()); ++i) {
            if (beforeItem)
                beforeItem(i);
            const InvoiceItem &item = items[i];
            const CardRow row = cardRowOf(kind, header, data, item);
            if (!known[i]) {
                // With no product to change, only the card row is written; the other two branches
                // also update the product.
                GravarFicha(tx, row);
            } else if (kind == InvoiceKind::Entrada) {
                // S: the product's whole card, the unit's own rows of the earlier items
                // included, read by the posting under the product's lock.
                EntryValues values;
                values.custo = item.valor;
                values.saldo = PriorBalance::CardTotal;
                // Passed on unset when the item has no sale price, as with imported orders.
                values.valorVenda = item.vendedor;
                LancarEntrada(tx, row, item.quantidade, values);
            } else {
                LancarSaida(tx, row, item.quantidade);
            }
        }
        // In the same transaction as the items, so the order disappears only if they are stored.
        // Order "0" means that none was given, and exits leave purchase orders alone.
        if (kind == InvoiceKind::Entrada)
            if (const int pedido = header.pedido.toInt(); pedido != 0)
                deleteOrder(tx, pedido);
    });
}

} // namespace tavrin
