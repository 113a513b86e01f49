#pragma once
#include "data/Errors.h"
#include "stock/Posting.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavrin {

class Database;
class Tx;

inline const QString kProductNotFound = QStringLiteral("        Produto Nao Localizado          ");
inline const QString kSupplierNotFound = QStringLiteral("        Fornecedor não Localizado          ");
inline const QString kClientNotFound = QStringLiteral("        Cliente não Localizado          ");

// What the movement screen shows of a product once its code is left.
struct MovementProduct {
    QString codigo;
    QString nome;
    double custo = 0;
    QString fornecedor; // PRODUTOS.FORNECEDOR as text, "" when empty
    QString locacao;
    double saldo = 0; // the card balance up to today
};
std::optional<MovementProduct> movementProduct(Database &db, const QString &codigo,
                                               const QDate &today = QDate::currentDate());

// A kit named by "/" and its code.
struct KitHeader {
    QString codigo;
    QString nome;
    double valot = 0;
};
std::optional<KitHeader> findKit(Database &db, const QString &kitCode);
// A typed code names a kit when it starts with "/"; the kit's code is the rest, trimmed.
bool namesKit(const QString &typed);
QString kitCodeOf(const QString &typed);

// The code as the movement screens store it: a kit code keeps its "/", any other code is
// normalised (a whole number gets six digits, anything else is trimmed).
QString normaliseMovementCode(const QString &typed);

// The partner checks of the movement and invoice screens: the name of the row with that
// code, none when there is none (or the text is not a whole number).
std::optional<QString> supplierName(Database &db, const QString &codeText);
std::optional<QString> clientName(Database &db, const QString &codeText);
std::optional<QString> costCentreName(Database &db, const QString &codeText);

// The whole number a box holds, none when it holds something else.
std::optional<int> wholeNumber(const QString &text);
// A code longer than its column matches no row (the database would refuse the parameter).
bool fitsColumn(Database &db, const char *table, const char *column, const QString &code);

// A code box of a partner: its text when it reads as a whole number, else "0".
QString wholeNumberText(const QString &text);
// A box that must hold a number: its text when it reads as one, else "0".
QString numberText(const QString &text);

// The cost-centre list: one line per GENERO row in table order, the code "#0" left-padded
// to 10 characters, " - ", the name. What leaving the list puts in the code box: the first
// 10 characters of the chosen line, trimmed.
QStringList costCentreLines(Database &db);
QString costCentreCodeOfLine(const QString &line);

// One movement as typed on the movement screen. Texts are as the fields hold them.
struct MovementInput {
    QString codigo; // product code, or "/" and a kit code
    QString dataText;
    QString historico;
    QString tipo; // "0" exit, anything else entry; the supplier link only for exactly "1"
    QString quantidadeText;
    QString custoText;
    QString ccustoText;
    QString clienteText;
    QString fornecedorText;
    QString nomeMostrado;     // the name shown ("[KIT] " and the kit's name for a kit)
    double saldoMostrado = 0; // the stock shown (the card balance rounded to one decimal)
};

// A date or quantity box whose text cannot be posted; nothing was stored. The screen shows
// the text and puts the focus on the box.
class PostingInputError : public Error {
public:
    enum class Box { Data, Quantidade };
    PostingInputError(Box box, QString text) : Error(std::move(text)), box_(box) {}
    Box box() const noexcept { return box_; }

private:
    Box box_;
};

// The date a posting takes from its box: "Data inválida: TEXTO" for a text that is not a
// real day (31/02/26, 00/00/00); an empty box is `whenEmpty`, refused when that is null.
QDate postingDate(const QString &text, const QDate &whenEmpty, const QDate &today = QDate::currentDate());
// The quantity of a movement: "Quantidade inválida: TEXTO" for a text that is not a number
// or is 0, and the figure-limit message beyond a billion either way. A negative quantity is a
// movement the other way and is taken.
double postingQuantity(const QString &text);

// What posting did, for the screen and the tests.
struct MovementResult {
    std::vector<int> cardIds;
};

inline const QString kMovementLogPrefix = QStringLiteral("Movimentou Produdo ");
// "Movimentou Produdo Entrada Qt 5 NOME": `quantidade` as its text stands.
QString movementLogText(bool saida, const QString &quantidade, const QString &nome);

// Posts one movement of a single product or a kit in one transaction, with its activity-log
// rows (user `usuario`). A single product's exit first hands the minimum warning, when there
// is one, to `warn` (outside the transaction: the operator reads it while nothing is held).
// The average cost of an entry weighs the old one with the card balance up to today read
// under the product's row lock and rounded to one decimal, as the screen shows it. A date
// or a quantity the posting cannot take throws PostingInputError before anything is done.
// Throws (nothing stored) when the product or kit is not in the catalogue, or when the
// database refuses a write.
MovementResult postMovement(Database &db, const MovementInput &in, const QString &usuario,
                            const std::function<void(const QString &)> &warn = {},
                            const QDate &today = QDate::currentDate());

// Runs `work` as one transaction that other stations posting the same products may make
// start over: a station that has just committed is first in line for the products again, so
// the posting is given many attempts (each after a short random pause) before the conflict
// is reported. Inside a caller's unit it joins that unit.
void postingTransaction(Database &db, const std::function<void(Tx &)> &work);

// Locks the product's row for the rest of the transaction; false when there is no such
// product. Read under this lock, the card balance is the one the posting's average weighs.
bool lockProductRow(Tx &tx, const QString &codigo);

} // namespace tavrin
