/*
 * Posts stock movements: an entry or exit writes a card row in ESTFIC and changes the matching
 * PRODUTOS row, while a kit writes card rows alone. The forms taking a Tx do the work and leave
 * commit and rollback to whoever owns the transaction; the forms taking a Database open a unit and
 * run the same work in it. An entry with a cost must lock the product, read the prior balance,
 * insert its card row and then update the product, in that order, because the new average depends
 * on the balance before the entry. An exit needs no average, so a relative update of ESTGERAL
 * comes first and the card row follows. Failures leave by exception, which stops the remaining
 * steps.
 */
#include "stock/Posting.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "stock/CardQueries.h"

#include <algorithm>
#include <cmath>

namespace tavrin {

namespace {

// The postings taking a Database run a unit of their own; a product another station keeps
// locked past the data layer's wait is named in the refusal.
template <typename F> auto postingUnit(Database &db, const QString &codigo, F &&work)
{
    try {
        return db.unit(work);
    } catch (const RecordInUseError &e) {
        // With no single product to name, as when a kit is posted, the original exception goes on
        // unchanged.
        if (codigo.isEmpty())
            throw;
        throw RecordInUseError(QStringLiteral("O produto %1 está em uso em outro terminal; o movimento não foi "
                                              "gravado. Tente novamente em instantes.")
                                   .arg(codigo.trimmed()),
                               e.sqlcode());
    }
}

// Never returns, so a caller may dereference its optional product straight after the check that
// calls this.
[[noreturn]] void productNotFound(const QString &codigo)
{
    throw Error(QStringLiteral("Produto %1 não localizado; o movimento não foi gravado.").arg(codigo));
}

// A code longer than its column matches no row; the database would refuse it as a parameter
// instead of answering that there is none.
bool fits(Tx &tx, const char *table, const char *column, const QString &code)
{
    const int width = tx.database().columnWidth(QString::fromLatin1(table), QString::fromLatin1(column));
    // A width of 0 sets no limit, so the query runs and decides by itself.
    return width == 0 || code.size() <= width;
}

struct LockedProduct {
    int id = 0;
    double medio = 0;
};

// The product row the posting changes (the first one with the code, as a lookup finds it),
// locked until the transaction ends so that the average is computed from the stored value.
std::optional<LockedProduct> lockProduct(Tx &tx, const QString &codigo)
{
    if (!fits(tx, "PRODUTOS", "CODIGO", codigo))
        return std::nullopt;
    // ORDER BY ID with ROWS 1 settles on the lowest ID when several rows share a code.
    // AtualizarSaida and DefinirEstoqueInicial pick their row the same way, so all postings of a
    // code change the same row.
    const auto rows = tx.select(QStringLiteral("SELECT ID, MEDIO FROM PRODUTOS WHERE CODIGO = ? "
                                               "ORDER BY ID ROWS 1 WITH LOCK"),
                                {codigo});
    if (rows.empty())
        return std::nullopt;
    return LockedProduct{rows.front().value(0).toInt(), numberOr0(rows.front().value(1))};
}

// Builds one UPDATE whose SET list grows with the values given. The placeholders are positional,
// so each piece of SQL and its parameter must be added together, with the ID last.
void applyEntry(Tx &tx, const LockedProduct &product, double quantidade, std::optional<double> custo, double saldo,
                std::optional<double> valorVenda)
{
    QString sql = QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = COALESCE(ESTGERAL, 0) + ?");
    QVariantList params{quantidade};
    if (custo) {
        // Weighs with the MEDIO read under the lock. When there is no usable average, MEDIO is
        // left out of the statement and keeps its value, but CUSTO still takes the new cost.
        if (const auto medio = mediaPonderada(product.medio, saldo, quantidade, *custo)) {
            sql += QStringLiteral(", MEDIO = ?");
            params << *medio;
        }
        sql += QStringLiteral(", CUSTO = ?");
        params << *custo;
    }
    if (valorVenda) {
        sql += QStringLiteral(", VALOR = ?");
        params << *valorVenda;
    }
    sql += QStringLiteral(" WHERE ID = ?");
    params << product.id;
    tx.exec(sql, params);
}

// Leaves the column out of the insert when nothing is set. A value of 0 counts as set and is
// stored, so 0 and empty stay distinct on the card.
template <typename T> void putIfSet(QVariantMap &values, const char *column, const std::optional<T> &value)
{
    if (value)
        values.insert(QString::fromLatin1(column), *value);
}

// Expects the entries total in the first column and the exits total in the second; no row at all
// means a balance of 0.
double balance(Tx &tx, const cardq::CardStatement &read)
{
    const auto rows = tx.select(read.sql, read.params);
    if (rows.empty())
        return 0;
    return numberOr0(rows.front().value(0)) - numberOr0(rows.front().value(1));
}

std::vector<KitComponent> readKit(Tx &tx, const QString &kit, double quantidade)
{
    std::vector<KitComponent> parts;
    if (!fits(tx, "KITPROD", "CODIGO", kit.trimmed()))
        return parts;
    tx.forEach(QStringLiteral("SELECT CODPROD, NOME, QUANT FROM KITPROD WHERE CODIGO = ? ORDER BY ID"), {kit.trimmed()},
               [&](const RowView &q) {
                   KitComponent c;
                   c.codigo = q.value(0).toString();
                   c.nome = q.value(1).toString();
                   // Scales the quantity per kit by the number of kits: QUANT 2 with 3 kits posts
                   // 6 of the component.
                   c.quantidade = numberOr0(q.value(2)) * quantidade;
                   parts.push_back(c);
                   return true;
               });
    return parts;
}

} // namespace

double SaldoEstoque(Tx &tx, const QString &codigo, const QDate &ate)
{
    if (!fits(tx, "ESTFIC", "CODIGO", codigo))
        return 0;
    return balance(tx, cardq::productBalance(tx, codigo, cardStartDate(), ate));
}

double SaldoEstoque(Database &db, const QString &codigo, const QDate &ate)
{
    return db.unit([&](Tx &tx) { return SaldoEstoque(tx, codigo, ate); });
}

double SaldoFichaTotal(Tx &tx, const QString &codigo)
{
    if (!fits(tx, "ESTFIC", "CODIGO", codigo))
        return 0;
    return balance(tx, cardq::productWholeCard(tx, codigo));
}

double SaldoFichaTotal(Database &db, const QString &codigo)
{
    return db.unit([&](Tx &tx) { return SaldoFichaTotal(tx, codigo); });
}

double priorBalance(Tx &tx, const QString &codigo, const PriorBalanceSource &source)
{
    // A balance the caller already holds is used exactly as given, without rounding or a query.
    if (source.held)
        return *source.held;
    if (source.kind == PriorBalance::CardTotal)
        return roundDecimal(SaldoFichaTotal(tx, codigo), 3);
    // Rounding to one decimal makes the weight match the figure on the screen: a card balance of
    // 12.34 weighs as 12.3.
    return roundDecimal(SaldoEstoque(tx, codigo, QDate::currentDate()), 1);
}

int GravarFicha(Tx &tx, const CardRow &row)
{
    QVariantMap values{{QStringLiteral("CODIGO"), row.codigo}, {QStringLiteral("HISTORICO"), row.historico}};
    if (row.data.isValid())
        values.insert(QStringLiteral("DATA"), row.data);
    putIfSet(values, "ENTRADA", row.entrada);
    putIfSet(values, "SAIDA", row.saida);
    putIfSet(values, "NFISCAL", row.nfiscal);
    putIfSet(values, "PEDIDO", row.pedido);
    putIfSet(values, "VALOR", row.valor);
    putIfSet(values, "CLIENTE", row.cliente);
    putIfSet(values, "CCUSTO", row.ccusto);
    return tx.insertWithNewId(QStringLiteral("ESTFIC"), QStringLiteral("EstFic"), values);
}

int GravarFicha(Database &db, const CardRow &row)
{
    return postingUnit(db, row.codigo, [&](Tx &tx) { return GravarFicha(tx, row); });
}

// For example, 5 in stock at an average of 10 plus 5 bought at 20 gives (10 × 5 + 5 × 20) / 10 =
// 15.
std::optional<double> mediaPonderada(double medio, double saldo, double quantidade, double custo)
{
    const double peso = quantidade + saldo;
    // The weight is also 0 when an entry exactly cancels a negative balance, such as 5 entering
    // over −5, where the division has no meaning.
    if (peso == 0)
        return std::nullopt;
    const double media = (medio * saldo + quantidade * custo) / peso;
    // Keeps an infinity or NaN, from an overflow or a bad operand, out of MEDIO, where it would
    // spoil every later average.
    if (!std::isfinite(media))
        return std::nullopt;
    return media;
}

void AtualizarEntrada(Tx &tx, const QString &codigo, double quantidade, std::optional<double> custo, double saldo,
                      std::optional<double> valorVenda)
{
    const auto product = lockProduct(tx, codigo);
    if (!product)
        productNotFound(codigo);
    applyEntry(tx, *product, quantidade, custo, saldo, valorVenda);
}

void AtualizarSaida(Tx &tx, const QString &codigo, double quantidade)
{
    if (!fits(tx, "PRODUTOS", "CODIGO", codigo))
        productNotFound(codigo);
    // The subtraction is done by the database on the stored value, so no earlier read or lock is
    // needed. Only ESTGERAL changes: an exit leaves MEDIO and CUSTO alone.
    const int changed = tx.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = COALESCE(ESTGERAL, 0) - ? "
                                               "WHERE ID = (SELECT FIRST 1 ID FROM PRODUTOS WHERE CODIGO = ? "
                                               "ORDER BY ID)"),
                                {quantidade, codigo});
    if (changed == 0)
        productNotFound(codigo);
}

// An existing link is left as it is, with its first NOME and DATA. The check and the insert are
// separate statements, so LancarEntrada calls this while it holds the product's row lock, which
// keeps two entries of one product from both finding no link.
bool LigarFornecedor(Tx &tx, const QString &codigo, const SupplierLink &link)
{
    const QVariant linked = tx.scalar(QStringLiteral("SELECT FIRST 1 ID FROM FORNEPROD WHERE PROD = ? AND FORNE = ?"),
                                      {codigo, link.fornecedor});
    if (linked.isValid())
        return false;
    QVariantMap values{{QStringLiteral("ID"), tx.nextId(QStringLiteral("ForProd"))},
                       {QStringLiteral("PROD"), codigo},
                       {QStringLiteral("FORNE"), link.fornecedor},
                       {QStringLiteral("NOME"), link.nome}};
    if (link.data.isValid())
        values.insert(QStringLiteral("DATA"), link.data);
    tx.insert(QStringLiteral("FORNEPROD"), values);
    return true;
}

int LancarEntrada(Tx &tx, const CardRow &row, double quantidade, const EntryValues &values)
{
    // The product row is locked first: the supplier-link check and the average then see
    // what the last posting of this product stored.
    const auto product = lockProduct(tx, row.codigo);
    if (!product)
        productNotFound(row.codigo);
    // Works on a copy so that the quantity argument decides the movement: whatever the caller left
    // in ENTRADA is replaced and SAIDA is cleared.
    CardRow card = row;
    card.entrada = quantidade;
    card.saida.reset();
    // S is read under the lock too: a posting of this product that committed meanwhile is in it.
    const double saldo = values.custo ? priorBalance(tx, row.codigo, values.saldo) : 0.0;
    // Must come after the balance is read; otherwise this entry would be counted in S and weighed
    // twice. Without a cost S is not read, since applyEntry then ignores it.
    const int id = GravarFicha(tx, card);
    applyEntry(tx, *product, quantidade, values.custo, saldo, values.valorVenda);
    if (values.fornecedor)
        LigarFornecedor(tx, row.codigo, *values.fornecedor);
    return id;
}

int LancarEntrada(Database &db, const CardRow &row, double quantidade, const EntryValues &values)
{
    return postingUnit(db, row.codigo, [&](Tx &tx) { return LancarEntrada(tx, row, quantidade, values); });
}

int LancarSaida(Tx &tx, const CardRow &row, double quantidade)
{
    AtualizarSaida(tx, row.codigo, quantidade); // refuses an unknown code before anything is written
    CardRow card = row;
    card.saida = quantidade;
    card.entrada.reset();
    return GravarFicha(tx, card);
}

int LancarSaida(Database &db, const CardRow &row, double quantidade)
{
    return postingUnit(db, row.codigo, [&](Tx &tx) { return LancarSaida(tx, row, quantidade); });
}

QString minimumStockWarning(double minimo, double saldo, double quantidade)
{
    const double resultante = saldo - quantidade;
    // The comparison is strict: with a minimum of 10 and 12 in stock, an exit of 2 leaves 10 and
    // gives no warning, while an exit of 3 leaves 9 and does. The negated form also gives no
    // warning when a figure is NaN.
    if (!(minimo > 0) || !(resultante < minimo))
        return QString();
    return QStringLiteral("Produto com estoque inferior ao menimo. \nmenimo: ") + formatGeneral(minimo) +
           QStringLiteral("   Estoque atual: ") + formatNumber(QStringLiteral("0"), resultante);
}

QString minimumStockWarning(Database &db, const QString &codigo, double saldo, double quantidade)
{
    const QVariant minimo = db.unit([&](Tx &tx) {
        if (!fits(tx, "PRODUTOS", "CODIGO", codigo))
            return QVariant();
        return tx.scalar(QStringLiteral("SELECT FIRST 1 MINIMO FROM PRODUTOS WHERE CODIGO = ? ORDER BY ID"), {codigo});
    });
    return minimumStockWarning(numberOr0(minimo), saldo, quantidade);
}

std::vector<KitComponent> kitComponents(Database &db, const QString &kit, double quantidade)
{
    return db.unit([&](Tx &tx) { return readKit(tx, kit, quantidade); });
}

std::vector<KitComponent> LancarKit(Database &db, const QString &kit, Movimento kind, double quantidade,
                                    const CardRow &base, const std::function<void(const KitComponent &)> &beforeRow)
{
    return postingUnit(db, QString(), [&](Tx &tx) {
        // Read inside the unit so that a rerun starts from a fresh list, without IDs from the
        // abandoned attempt.
        std::vector<KitComponent> parts = readKit(tx, kit, quantidade);
        for (KitComponent &part : parts) {
            // The callback sees the code, name and scaled quantity, but noCatalogo and cardId
            // still hold their defaults. It runs again if the unit is rerun, so its effects should
            // belong to the same transaction.
            if (beforeRow)
                beforeRow(part);
            const auto custo = tx.select(
                QStringLiteral("SELECT FIRST 1 CUSTO FROM PRODUTOS WHERE CODIGO = ? ORDER BY ID"), {part.codigo});
            // Tests whether a product row exists, not whether it has a cost. A component outside
            // the catalogue still gets its card row, with VALOR left empty.
            part.noCatalogo = !custo.empty();
            CardRow card = base;
            card.codigo = part.codigo;
            card.valor = part.noCatalogo ? std::optional<double>(numberOr0(custo.front().value(0))) : std::nullopt;
            if (kind == Movimento::Entrada) {
                card.entrada = part.quantidade;
                card.saida.reset();
                // The base row serves both directions, so the column that belongs to the other one
                // is cleared: the cost centre on an entry, the supplier on an exit.
                card.ccusto.reset();
            } else {
                card.saida = part.quantidade;
                card.entrada.reset();
                card.pedido.reset();
            }
            part.cardId = GravarFicha(tx, card);
        }
        return parts;
    });
}

void DefinirEstoqueInicial(Tx &tx, const QString &codigo, double quantidade, const QDate &data)
{
    // The trimmed code is used for both the product and the card row, so the two agree even when
    // the caller passes padding.
    const QString code = codigo.trimmed();
    if (!fits(tx, "PRODUTOS", "CODIGO", code))
        productNotFound(code);
    // Sets ESTGERAL outright instead of adding to it, and doubles as the existence check: no
    // changed row means no such product, and the card row is not written.
    const int changed = tx.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = ? "
                                               "WHERE ID = (SELECT FIRST 1 ID FROM PRODUTOS WHERE CODIGO = ? "
                                               "ORDER BY ID)"),
                                {quantidade, code});
    if (changed == 0)
        productNotFound(code);
    CardRow card;
    card.codigo = code;
    card.data = data;
    card.historico = QStringLiteral("Estoque Inicial");
    card.entrada = quantidade;
    GravarFicha(tx, card);
}

void DefinirEstoqueInicial(Database &db, const QString &codigo, double quantidade, const QDate &data)
{
    postingUnit(db, codigo, [&](Tx &tx) { DefinirEstoqueInicial(tx, codigo, quantidade, data); });
}

// Holds the day of the first call until someone assigns through the reference; it does not move on
// at midnight. The value is shared by all callers and lasts as long as the program runs.
QDate &initialStockDefaultDate()
{
    static QDate date = QDate::currentDate();
    return date;
}

} // namespace tavrin
