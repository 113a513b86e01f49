#pragma once
// Purchase orders (COMPRAS) and their items (COMPPED). An order has no status: every COMPRAS
// row is a pending order, until it is deleted or an incoming invoice that names it posts.
#include "data/Row.h"
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>
#include <vector>

namespace tavrin {

class Database;
class Tx;

// The header of an order as its boxes hold it. Empty boxes store empty (NULL) columns.
struct OrderHeader {
    QDate data;    // "Data pedido"
    QDate entrega; // "Data para entrega"
    QString prazo; // "Prazo", cut to 15
    std::optional<int> forne;
    QString obs; // "Observação", cut to 60
};

struct Order {
    int id = 0;
    int codigo = 0;
    OrderHeader header;
};

// Every order in table order (ID).
std::vector<Order> listOrders(Database &db);
std::optional<Order> findOrder(Database &db, int codigo);

// "&A-Novo Pedido": in one transaction, stores the header still being typed on the order
// shown (when there is one), raises EMPRESA.SCL5 by one with a relative update and stores a
// COMPRAS row numbered with the new value. Two stations never get the same number (the
// second's update waits for the first and is rerun) and a number is never given twice, also
// after its order was deleted. A number some order already has (an older database whose
// counter fell behind) is skipped, and the counter stays on the number given. Returns the
// new order.
struct PendingHeader {
    int orderId = 0;
    OrderHeader header;
};
Order newOrder(Database &db, const std::optional<PendingHeader> &typed = std::nullopt);

// "&D-Confirme": stores the header of the order with this ID. Throws DbError when refused, and
// Error(kOrderSupplierNotFound) when no supplier has the header's code (nothing is then stored).
void storeOrderHeader(Database &db, int orderId, const OrderHeader &header);
void storeOrderHeader(Tx &tx, int orderId, const OrderHeader &header);

// Deletes every item of the order, then the order, in one transaction. SCL5 stays.
void deleteOrder(Database &db, int orderId, int codigo);

// What the order screen says of a supplier code no supplier has.
inline const QString kOrderSupplierNotFound = QStringLiteral("        Fornecedor não Localizado          ");

// The supplier's NOME, if a supplier has the code.
std::optional<QString> supplierName(Database &db, int codigo);
// The supplier box, when it is left: empty (no supplier named yet) or a code of a supplier.
// False for a code no supplier has and for text that is no whole number.
bool supplierBoxAccepted(Database &db, const QString &text);
// The supplier box's whole number; none when empty or not a number.
std::optional<int> supplierOfBox(const QString &text);

// One line of the item grid and of the order form.
struct OrderItem {
    int id = 0;
    QString codigo; // product code
    QString nome;   // the product's NOME, empty when no product has the code
    QString unidade;
    double quant = 0;
    double custo = 0;
    int ipi = 0;
    int icm = 0;
    double total() const { return quant * custo; }
};
std::vector<OrderItem> orderItems(Database &db, int codigo);

// The totals under the items. The ICMS rate enters none of them.
struct OrderTotals {
    double pedido = 0; // sum of QUANT × CUSTO
    double ipi = 0;    // sum of QUANT × CUSTO × IPI / 100 over the items with IPI
    double total() const { return pedido + ipi; }
};
OrderTotals orderTotals(const std::vector<OrderItem> &items);
// A total as the screen and the order form show it: "#0.00", left-padded to 12.
QString totalText(double value);

// What the item windows store: the boxes already checked.
struct ItemValues {
    QString codigo;
    double quant = 0;
    double custo = 0;
    int icm = 0;
    int ipi = 0;
};
// Percent rates are whole numbers, rounded to the nearest with halves to the even one
// (17,5 is 18, 16,5 is 16), from the number's decimal form.
int roundRate(double rate);
// The boxes of an item window; none when the product box is empty or a number box does not
// read as a number (the window then says kItemError and stores nothing).
std::optional<ItemValues> itemFromBoxes(const QString &codigo, const QString &quant, const QString &custo,
                                        const QString &icm, const QString &ipi);
inline constexpr char kItemError[] = "|        Erro no preenchimento....         |";
// A number box when it is left: its text, or "0" when it does not read as a number.
QString numberBoxOr0(const QString &text);

int insertItem(Database &db, int codped, const ItemValues &item); // returns the ID (generator PedCompras)
void updateItem(Database &db, int itemId, int codped, const ItemValues &item);
void deleteItem(Database &db, int itemId);

// One row of the pending orders list: CODIGO, DATA, the supplier's NOME (empty when no
// supplier has FORNE), OBS, in table order.
struct PendingOrder {
    int codigo = 0;
    QDate data;
    QString fornecedor;
    QString obs;
};
std::vector<PendingOrder> pendingOrders(Database &db);

} // namespace tavrin
