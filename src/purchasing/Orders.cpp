/*
 * Reads and writes purchase orders and their items, and turns the text of the screens' boxes into
 * values that can be stored. Items belong to an order through its number (COMPPED.CODPED holds
 * COMPRAS.CODIGO), while header updates and the removal of an order's row go by ID, so callers
 * often need both. Reads return plain structs. Writes of several statements share one transaction
 * through db.unit(), so a throw inside it abandons the whole step. Box text is expected to pass
 * itemFromBoxes() or supplierBoxAccepted() before its values reach a store.
 */
#include "purchasing/Orders.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"

#include <cfenv>
#include <cmath>

namespace tavrin {

namespace {

QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// Empty text becomes a NULL that still carries the string type, so a cleared box and a box never
// filled are stored alike.
QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// Reads by column name, so a field added here must also be added to kOrderColumns. A NULL FORNE
// stays absent instead of becoming 0, which keeps "no supplier" apart from a supplier code.
Order orderOf(const Record &r)
{
    Order o;
    o.id = intOr0(r.value(QStringLiteral("ID")));
    o.codigo = intOr0(r.value(QStringLiteral("CODIGO")));
    o.header.data = r.value(QStringLiteral("DATA")).toDate();
    o.header.entrega = r.value(QStringLiteral("ENTREGA")).toDate();
    o.header.prazo = r.value(QStringLiteral("PRAZO")).toString();
    if (!r.value(QStringLiteral("FORNE")).isNull())
        o.header.forne = r.value(QStringLiteral("FORNE")).toInt();
    o.header.obs = r.value(QStringLiteral("OBS")).toString();
    return o;
}

const QString kOrderColumns = QStringLiteral("ID, CODIGO, FORNE, DATA, ENTREGA, PRAZO, OBS");

} // namespace

std::vector<Order> listOrders(Database &db)
{
    std::vector<Order> out;
    for (const Record &r :
         db.select(QStringLiteral("SELECT ") + kOrderColumns + QStringLiteral(" FROM COMPRAS ORDER BY ID")))
        out.push_back(orderOf(r));
    return out;
}

std::optional<Order> findOrder(Database &db, int codigo)
{
    // When several orders share a number, the one with the lowest ID is returned.
    const auto rows = db.select(QStringLiteral("SELECT FIRST 1 ") + kOrderColumns +
                                    QStringLiteral(" FROM COMPRAS WHERE CODIGO = ? ORDER BY ID"),
                                {codigo});
    if (rows.empty())
        return std::nullopt;
    return orderOf(rows.front());
}

// A header without a supplier skips the check and stores NULL in FORNE. The order's number is not
// among the columns written.
void storeOrderHeader(Tx &tx, int orderId, const OrderHeader &h)
{
    // Checked in the same transaction as the store: a code no supplier has is never stored.
    if (h.forne &&
        intOr0(tx.scalar(QStringLiteral("SELECT COUNT(*) FROM FORNECEDOR WHERE CODIGO = ?"), {*h.forne})) == 0)
        throw Error(kOrderSupplierNotFound);
    // All five columns are written each time, so the header must be complete: a field the caller
    // leaves empty erases what the row held.
    tx.update(QStringLiteral("COMPRAS"),
              {{QStringLiteral("DATA"), dateOrNull(h.data)},
               {QStringLiteral("ENTREGA"), dateOrNull(h.entrega)},
               {QStringLiteral("PRAZO"), textOrNull(h.prazo)},
               {QStringLiteral("FORNE"), h.forne ? QVariant(*h.forne) : QVariant(QMetaType(QMetaType::Int))},
               {QStringLiteral("OBS"), textOrNull(h.obs)}},
              QStringLiteral("ID"), orderId);
}

void storeOrderHeader(Database &db, int orderId, const OrderHeader &header)
{
    db.unit([&](Tx &tx) { storeOrderHeader(tx, orderId, header); });
}

Order newOrder(Database &db, const std::optional<PendingHeader> &typed)
{
    // The typed header, the counter and the new row stand or fall together. With SCL5 at 41 and
    // orders 42 and 43 already stored, the loop raises the counter to 42, 43 and 44 and gives 44.
    // A NULL counter counts as 0, so the first number tried is 1.
    return db.unit([&](Tx &tx) {
        if (typed)
            storeOrderHeader(tx, typed->orderId, typed->header);
        // Bounded: an older database may hold orders above the counter; each one is skipped.
        for (int skipped = 0; skipped < 100000; ++skipped) {
            const QVariant number =
                tx.scalar(QStringLiteral("UPDATE EMPRESA SET SCL5 = COALESCE(SCL5, 0) + 1 RETURNING SCL5"));
            // An UPDATE that matches no row returns no value, which is how a missing company row
            // shows up here.
            if (!number.isValid() || number.isNull())
                throw DbError(QStringLiteral("A tabela EMPRESA não tem o registro da empresa; "
                                             "o pedido não foi numerado."));
            const int codigo = number.toInt();
            if (intOr0(tx.scalar(QStringLiteral("SELECT COUNT(*) FROM COMPRAS WHERE CODIGO = ?"), {codigo})) > 0)
                continue;
            Order o;
            o.id = tx.nextId(QStringLiteral("Compras"));
            o.codigo = codigo;
            // Just the ID and the number are stored. The returned order has an empty header, which
            // the caller can fill later with storeOrderHeader().
            tx.insert(QStringLiteral("COMPRAS"), {{QStringLiteral("ID"), o.id}, {QStringLiteral("CODIGO"), codigo}});
            return o;
        }
        throw DbError(QStringLiteral("Não há número de pedido livre."));
    });
}

void deleteOrder(Database &db, int orderId, int codigo)
{
    // The items are found by the order's number and the order by its ID, so both arguments must
    // come from the same row.
    db.unit([&](Tx &tx) {
        tx.exec(QStringLiteral("DELETE FROM COMPPED WHERE CODPED = ?"), {codigo});
        tx.exec(QStringLiteral("DELETE FROM COMPRAS WHERE ID = ?"), {orderId});
    });
}

std::optional<QString> supplierName(Database &db, int codigo)
{
    // The result is empty only when no row matches. A supplier whose NOME is NULL still counts as
    // found and gives an empty string.
    const auto rows =
        db.select(QStringLiteral("SELECT FIRST 1 NOME FROM FORNECEDOR WHERE CODIGO = ? ORDER BY ID"), {codigo});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(0).toString();
}

std::optional<int> supplierOfBox(const QString &text)
{
    bool ok = false;
    // The conversion must take the whole text: " 12 " gives 12, while "12a", "1,5", an empty box
    // or a number too large for an int give none.
    const int code = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

bool supplierBoxAccepted(Database &db, const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    const auto code = supplierOfBox(text);
    return code && supplierName(db, *code).has_value();
}

std::vector<OrderItem> orderItems(Database &db, int codigo)
{
    // The record is read by position below, so the order of the SELECT list matters: IPI is column
    // 4 and ICM column 5. A product that is not found leaves name and unit NULL, which become
    // empty strings.
    std::vector<OrderItem> out;
    // A sub-select per item, not a join: a product code stored twice must not list the item twice.
    const auto rows =
        db.select(QStringLiteral("SELECT I.ID, I.CODIGO, I.QUANT, I.CUSTO, I.IPI, I.ICM, "
                                 "(SELECT FIRST 1 P.NOME FROM PRODUTOS P WHERE P.CODIGO = I.CODIGO ORDER BY P.ID), "
                                 "(SELECT FIRST 1 P.UNIDADE FROM PRODUTOS P WHERE P.CODIGO = I.CODIGO ORDER BY P.ID) "
                                 "FROM COMPPED I WHERE I.CODPED = ? ORDER BY I.ID"),
                  {codigo});
    for (const Record &r : rows) {
        OrderItem i;
        i.id = intOr0(r.value(0));
        i.codigo = r.value(1).toString();
        i.quant = numberOr0(r.value(2));
        i.custo = numberOr0(r.value(3));
        i.ipi = intOr0(r.value(4));
        i.icm = intOr0(r.value(5));
        i.nome = r.value(6).toString();
        i.unidade = r.value(7).toString();
        out.push_back(i);
    }
    return out;
}

OrderTotals orderTotals(const std::vector<OrderItem> &items)
{
    // The sums are not rounded here. Ten units at 2.50 with IPI 10 add 25 to the order and 2.50 to
    // the IPI, so total() gives 27.50.
    OrderTotals t;
    for (const OrderItem &i : items) {
        t.pedido += i.total();
        if (i.ipi != 0)
            t.ipi += i.total() * i.ipi / 100.0;
    }
    return t;
}

QString totalText(double value)
{
    return FormatRight(QStringLiteral("#0.00"), 12, value);
}

// Fifteen digits drop the binary noise: 17.499999999999996 becomes 17.5 and so gives 18, not 17.
// The rate must fit an int, since the cast has no defined result beyond it; itemFromBoxes() checks
// this before calling.
int roundRate(double rate)
{
    // The decimal form first, so a rate typed 16,5 is the half it reads as.
    const double decimal = QString::number(rate, 'g', 15).toDouble();
    // nearbyint() follows the thread's current rounding mode, so the mode is set for this one call
    // and then put back for other code.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(decimal);
    std::fesetround(mode);
    return static_cast<int>(r);
}

std::optional<ItemValues> itemFromBoxes(const QString &codigo, const QString &quant, const QString &custo,
                                        const QString &icm, const QString &ipi)
{
    const auto q = parseNumber(quant.trimmed());
    const auto c = parseNumber(custo.trimmed());
    const auto i = parseNumber(icm.trimmed());
    const auto p = parseNumber(ipi.trimmed());
    // An item names its product: an empty product box stores nothing either.
    if (!q || !c || !i || !p || codigo.trimmed().isEmpty())
        return std::nullopt;
    // A rate beyond what an INTEGER column holds is no rate.
    if (std::fabs(*i) > 1e9 || std::fabs(*p) > 1e9)
        return std::nullopt;
    // The braces fill ItemValues in its declared order, ICMS before IPI. Swapping two of these
    // values would still compile.
    return ItemValues{codigo.trimmed(), *q, *c, roundRate(*i), roundRate(*p)};
}

QString numberBoxOr0(const QString &text)
{
    // Text that reads as a number comes back exactly as typed, not reformatted.
    return parseNumber(text.trimmed()) ? text : QStringLiteral("0");
}

namespace {
// Shared by insert and update so both write the same columns. The ID is left out: an insert adds
// it, an update uses it as the key.
QVariantMap itemColumns(int codped, const ItemValues &item)
{
    return {{QStringLiteral("CODPED"), codped},    {QStringLiteral("CODIGO"), item.codigo},
            {QStringLiteral("QUANT"), item.quant}, {QStringLiteral("CUSTO"), item.custo},
            {QStringLiteral("ICM"), item.icm},     {QStringLiteral("IPI"), item.ipi}};
}
} // namespace

int insertItem(Database &db, int codped, const ItemValues &item)
{
    return db.unit([&](Tx &tx) {
        QVariantMap v = itemColumns(codped, item);
        const int id = tx.nextId(QStringLiteral("PedCompras"));
        v.insert(QStringLiteral("ID"), id);
        tx.insert(QStringLiteral("COMPPED"), v);
        return id;
    });
}

// CODPED is written again too, so the caller must pass the number of the order the item belongs
// to.
void updateItem(Database &db, int itemId, int codped, const ItemValues &item)
{
    db.unit(
        [&](Tx &tx) { tx.update(QStringLiteral("COMPPED"), itemColumns(codped, item), QStringLiteral("ID"), itemId); });
}

void deleteItem(Database &db, int itemId)
{
    db.exec(QStringLiteral("DELETE FROM COMPPED WHERE ID = ?"), {itemId});
}

std::vector<PendingOrder> pendingOrders(Database &db)
{
    std::vector<PendingOrder> out;
    // The supplier's name is a sub-select, so an order without a supplier is still listed, and a
    // supplier code stored twice does not list the order twice.
    const auto rows = db.select(QStringLiteral(
        "SELECT C.CODIGO, C.DATA, (SELECT FIRST 1 F.NOME FROM FORNECEDOR F WHERE F.CODIGO = C.FORNE ORDER BY F.ID), "
        "C.OBS FROM COMPRAS C ORDER BY C.ID"));
    for (const Record &r : rows)
        out.push_back({intOr0(r.value(0)), r.value(1).toDate(), r.value(2).toString(), r.value(3).toString()});
    return out;
}

} // namespace tavrin
