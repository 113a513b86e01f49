#pragma once
#include "stock/CardBalance.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tavrin {

class Database;
class Tx;

// The stock card (ESTFIC) and the product values the postings keep (PRODUTOS.ESTGERAL,
// CUSTO, MEDIO, VALOR). Every posting here is one transaction: its card row, its product
// change and its supplier link are stored together or not at all. ESTGERAL changes by a
// relative update and MEDIO is computed from the product row read under a row lock, so two
// stations posting the same product at once never lose a change; a conflict reruns the
// whole posting.
//
// The forms taking a Database run a unit of their own (with the data layer's one policy for
// conflicts, locks held elsewhere and lost connections). Inside a unit of the caller's (an
// invoice posting all of its items at once) they join it, as the forms taking the unit's Tx
// do, and the caller's unit reruns the whole. A product another station keeps locked past the
// data layer's wait is refused with a message naming it; nothing is stored.

// Entries minus exits of one product over the rows dated from cardStartDate() to `ate`,
// both included. Rows without a date do not count.
double SaldoEstoque(Database &db, const QString &codigo, const QDate &ate);
double SaldoEstoque(Tx &tx, const QString &codigo, const QDate &ate);
// Entries minus exits over all of the product's rows, whatever their date (the prior
// balance the incoming invoice weighs the average with).
double SaldoFichaTotal(Database &db, const QString &codigo);
double SaldoFichaTotal(Tx &tx, const QString &codigo);

// The values of one card row. An empty optional leaves the column empty (NULL).
struct CardRow {
    QString codigo;
    QDate data;        // a null date leaves DATA empty; such a row never counts in a balance
    QString historico; // cut to the column's width (30)
    std::optional<double> entrada;
    std::optional<double> saida;
    std::optional<int> nfiscal;
    std::optional<int> pedido;   // on entries: the supplier the goods came from
    std::optional<double> valor; // unit cost of the movement
    std::optional<int> cliente;
    std::optional<int> ccusto; // on exits: the cost centre that consumed the goods
};

// Inserts one card row with an ID drawn from the generator EstFic; returns the ID.
int GravarFicha(Tx &tx, const CardRow &row);
int GravarFicha(Database &db, const CardRow &row);

// The new moving average: (medio × S + q × c) / (q + S); none when q + S is 0 (the average
// then stays as it was).
std::optional<double> mediaPonderada(double medio, double saldo, double quantidade, double custo);

// Applies an entry to the product's values: ESTGERAL += q; with a cost, MEDIO by the
// weighted average over `saldo` (the card balance S before the entry, as the caller holds
// it) and CUSTO = cost; with a sale price, VALOR = price. Throws when the product is not in
// the catalogue. Runs inside the caller's transaction.
void AtualizarEntrada(Tx &tx, const QString &codigo, double quantidade, std::optional<double> custo, double saldo,
                      std::optional<double> valorVenda = std::nullopt);
// Applies an exit: ESTGERAL −= q. Throws when the product is not in the catalogue.
void AtualizarSaida(Tx &tx, const QString &codigo, double quantidade);

// Links a supplier to a product the first time goods come from it.
struct SupplierLink {
    int fornecedor = 0; // FORNECEDOR.CODIGO
    QString nome;       // cut to 30 characters
    QDate data;         // the movement date
};
// Inserts the FORNEPROD row unless the product and supplier are already linked; returns
// whether it inserted one.
bool LigarFornecedor(Tx &tx, const QString &codigo, const SupplierLink &link);

// Which card balance weighs the old average (S): read inside the posting, under the same
// row lock as MEDIO, so that two stations entering the same product at once give the
// weighted average of both.
enum class PriorBalance {
    CardToday, // SaldoEstoque up to today, rounded to one decimal as the movement screen shows it
    CardTotal  // SaldoFichaTotal, rounded to three decimals as the incoming invoice holds it
};

// S for an entry: which balance the posting reads under the lock (the default), or a value
// the caller read itself inside the same unit after locking the product.
struct PriorBalanceSource {
    PriorBalanceSource(PriorBalance k = PriorBalance::CardToday) : kind(k) {}
    PriorBalanceSource(double value) : held(value) {}
    PriorBalance kind = PriorBalance::CardToday;
    std::optional<double> held;
};

// What an entry of a single product carries beside its card row.
struct EntryValues {
    std::optional<double> custo; // a valid unit cost: MEDIO and CUSTO follow it
    PriorBalanceSource saldo;
    std::optional<double> valorVenda; // sale price (incoming invoice)
    std::optional<SupplierLink> fornecedor;
};

// S as the posting reads it, inside the caller's transaction.
double priorBalance(Tx &tx, const QString &codigo, const PriorBalanceSource &source);

// A whole posting of a single product: the card row (ENTRADA or SAIDA = quantidade, the
// other one left empty), the product change and, on an entry, the supplier link, in one
// transaction. Returns the card row's ID. Refused (throws, nothing stored) when the product
// is not in the catalogue.
int LancarEntrada(Database &db, const CardRow &row, double quantidade, const EntryValues &values);
int LancarEntrada(Tx &tx, const CardRow &row, double quantidade, const EntryValues &values);
int LancarSaida(Database &db, const CardRow &row, double quantidade);
int LancarSaida(Tx &tx, const CardRow &row, double quantidade);

// The warning shown before an exit, or "" when there is none: only when MINIMO > 0 and
// S − q < MINIMO. It refuses nothing. A code longer than any product code has no minimum.
QString minimumStockWarning(double minimo, double saldo, double quantidade);
QString minimumStockWarning(Database &db, const QString &codigo, double saldo, double quantidade);

enum class Movimento { Saida = 0, Entrada = 1 };

struct KitComponent {
    QString codigo;         // KITPROD.CODPROD
    QString nome;           // KITPROD.NOME
    double quantidade = 0;  // QUANT × q
    bool noCatalogo = true; // false: the card row is written under its code, no product row changes
    int cardId = 0;         // the card row's ID, once written
};

// The components of a kit in the order they are read.
std::vector<KitComponent> kitComponents(Database &db, const QString &kit, double quantidade);

// Posts a kit as one card row per component, in one transaction: ENTRADA or SAIDA =
// QUANT × q, VALOR = the component's CUSTO, the other columns from `base`. No product
// value changes (the kit's value is no unit cost of a component, so CUSTO stays too), no
// supplier link. `beforeRow` runs inside the transaction before each component's row (the
// screen writes its activity-log row there). A kit with no components posts nothing.
std::vector<KitComponent> LancarKit(Database &db, const QString &kit, Movimento kind, double quantidade,
                                    const CardRow &base,
                                    const std::function<void(const KitComponent &)> &beforeRow = {});

// Seeds a product's stock: ESTGERAL = q (replacing what was there) and one card row
// "Estoque Inicial" of ENTRADA q dated `data`, in one transaction. Throws when the product
// is not in the catalogue.
void DefinirEstoqueInicial(Database &db, const QString &codigo, double quantidade, const QDate &data);
void DefinirEstoqueInicial(Tx &tx, const QString &codigo, double quantidade, const QDate &data);

// The program-wide default date of the initial stock dialog: the product registry sets it
// to today when it opens; the dialog replaces it with the date confirmed.
QDate &initialStockDefaultDate();

} // namespace tavrin
