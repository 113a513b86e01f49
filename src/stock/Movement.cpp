/*
 * Turns the texts of a movement form into posted card rows. The small functions look up names,
 * products and kits and normalise what was typed; postingDate and postingQuantity throw a
 * PostingInputError naming the box at fault. postMovement reads and checks those inputs before it
 * opens a transaction, then posts either a kit, component by component, or a single product whose
 * row it locks first. Both paths go through postingTransaction, whose work can run again after a
 * failed attempt and so must rebuild its result each time.
 */
#include "stock/Movement.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/Regional.h"
#include "shell/ActivityLog.h"

#include <algorithm>

namespace tavrin {

namespace {

// `sql` must take one integer and return the name in its first column. A code that is not a whole
// number gives none without a query; a row with a null name gives an empty text, which is not the
// same as none.
std::optional<QString> nameByCode(Database &db, const QString &sql, const QString &codeText)
{
    const auto code = wholeNumber(codeText);
    if (!code)
        return std::nullopt;
    const auto rows = db.select(sql, {*code});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(0).toString();
}

QString textOrEmpty(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

bool fitsColumn(Database &db, const char *table, const char *column, const QString &code)
{
    const int width = db.columnWidth(QString::fromLatin1(table), QString::fromLatin1(column));
    // A width of 0 sets no limit, so the code is let through to the query.
    return width == 0 || code.size() <= width;
}

// Accepts digits with an optional sign and blanks around them. "12,5", an empty text and a number
// beyond the range of int all give none, so callers choose their own fallback.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<MovementProduct> movementProduct(Database &db, const QString &codigo, const QDate &today)
{
    if (codigo.isEmpty() || !fitsColumn(db, "PRODUTOS", "CODIGO", codigo))
        return std::nullopt;
    return db.unit([&](Tx &tx) -> std::optional<MovementProduct> {
        const auto rows = tx.select(QStringLiteral("SELECT FIRST 1 CODIGO, NOME, CUSTO, FORNECEDOR, LOCACAO "
                                                   "FROM PRODUTOS WHERE CODIGO = ? ORDER BY ID"),
                                    {codigo});
        if (rows.empty())
            return std::nullopt;
        const Record &r = rows.front();
        MovementProduct p;
        p.codigo = r.value(0).toString();
        p.nome = r.value(1).toString();
        p.custo = numberOr0(r.value(2));
        p.fornecedor = textOrEmpty(r.value(3));
        p.locacao = r.value(4).toString();
        // Read in the same unit as the product row, so name, cost and balance shown together come
        // from one transaction.
        p.saldo = SaldoEstoque(tx, codigo, today);
        return p;
    });
}

bool namesKit(const QString &typed)
{
    return typed.trimmed().startsWith(u'/');
}

// Drops the first character without looking at it, so ask namesKit first. " / 12 " becomes "12".
QString kitCodeOf(const QString &typed)
{
    return typed.trimmed().mid(1).trimmed();
}

QString normaliseMovementCode(const QString &typed)
{
    // A kit keeps its slash, because postMovement calls namesKit again on the result to choose its
    // path.
    return namesKit(typed) ? typed.trimmed() : normaliseProductCode(typed);
}

std::optional<KitHeader> findKit(Database &db, const QString &kitCode)
{
    if (!fitsColumn(db, "KITMASTER", "CODIGO", kitCode))
        return std::nullopt;
    const auto rows = db.select(
        QStringLiteral("SELECT FIRST 1 CODIGO, NOME, VALOT FROM KITMASTER WHERE CODIGO = ? ORDER BY ID"), {kitCode});
    if (rows.empty())
        return std::nullopt;
    return KitHeader{rows.front().value(0).toString(), rows.front().value(1).toString(),
                     numberOr0(rows.front().value(2))};
}

std::optional<QString> supplierName(Database &db, const QString &codeText)
{
    return nameByCode(db, QStringLiteral("SELECT FIRST 1 NOME FROM FORNECEDOR WHERE CODIGO = ? ORDER BY ID"), codeText);
}

std::optional<QString> clientName(Database &db, const QString &codeText)
{
    return nameByCode(db, QStringLiteral("SELECT FIRST 1 NOME FROM CLIENTES WHERE CODIGO = ? ORDER BY ID"), codeText);
}

std::optional<QString> costCentreName(Database &db, const QString &codeText)
{
    return nameByCode(db, QStringLiteral("SELECT FIRST 1 GENERO FROM GENERO WHERE CODIGO = ? ORDER BY ID"), codeText);
}

QString wholeNumberText(const QString &text)
{
    return wholeNumber(text) ? text.trimmed() : QStringLiteral("0");
}

QString numberText(const QString &text)
{
    return parseNumber(text) ? text : QStringLiteral("0");
}

QStringList costCentreLines(Database &db)
{
    QStringList lines;
    // The code fills the first 10 characters, and costCentreCodeOfLine cuts exactly those off
    // again: code 12 is padded to 10 characters and comes back as "12". Change the width in both
    // places or the code read back is wrong.
    for (const Record &r : db.select(QStringLiteral("SELECT CODIGO, GENERO FROM GENERO ORDER BY ID")))
        lines << FormatRight(QStringLiteral("#0"), 10, numberOr0(r.value(0))) + QStringLiteral(" - ") +
                     r.value(1).toString();
    return lines;
}

QString costCentreCodeOfLine(const QString &line)
{
    return line.left(10).trimmed();
}

QString movementLogText(bool saida, const QString &quantidade, const QString &nome)
{
    return kMovementLogPrefix + (saida ? QStringLiteral("Saida Qt ") : QStringLiteral("Entrada Qt ")) + quantidade +
           u' ' + nome;
}

QDate postingDate(const QString &text, const QDate &whenEmpty, const QDate &today)
{
    const QString typed = text.trimmed();
    // A date box left as its mask shows it ("  /  /  ") holds no date.
    if (QString(typed).remove(Regional::current().dateSeparator).remove(u'_').trimmed().isEmpty()) {
        // A null `whenEmpty` makes the date compulsory, which is how postMovement calls it; any
        // other value stands in for the empty box.
        if (whenEmpty.isNull())
            throw PostingInputError(PostingInputError::Box::Data, QStringLiteral("Informe a data."));
        return whenEmpty;
    }
    const auto date = parseDate(typed, today);
    if (!date)
        throw PostingInputError(PostingInputError::Box::Data, QStringLiteral("Data inválida: ") + typed);
    return *date;
}

double postingQuantity(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        throw PostingInputError(PostingInputError::Box::Quantidade, QStringLiteral("Informe a quantidade."));
    const auto q = parseNumber(typed);
    // Zero is refused along with text that does not parse, since a movement of 0 would add a card
    // row that moves nothing.
    if (!q || *q == 0)
        throw PostingInputError(PostingInputError::Box::Quantidade, QStringLiteral("Quantidade inválida: ") + typed);
    if (!withinFigureLimit(*q))
        throw PostingInputError(PostingInputError::Box::Quantidade,
                                figureTooLargeMessage(QStringLiteral("Quantidade")));
    return *q;
}

// Raises the attempts to at least 400 for this one unit, so that stations posting the same product
// at once keep trying instead of failing early. A higher setting already in force is kept.
void postingTransaction(Database &db, const std::function<void(Tx &)> &work)
{
    constexpr int kAttempts = 400;
    // The destructor puts the old setting back even when the work throws; the value is saved here,
    // before the line that raises it.
    struct Restore {
        Database &db;
        int saved;
        ~Restore() { db.maxAttempts = saved; }
    } restore{db, db.maxAttempts};
    db.maxAttempts = std::max(db.maxAttempts, kAttempts);
    db.unit(work);
}

// Holds the first stored row of the product until the transaction ends, so a second posting of the
// same product cannot read its balance in between. Returns false when there is no such product,
// and then nothing is locked.
bool lockProductRow(Tx &tx, const QString &codigo)
{
    if (!fitsColumn(tx.database(), "PRODUTOS", "CODIGO", codigo))
        return false;
    return !tx.select(QStringLiteral("SELECT ID FROM PRODUTOS WHERE CODIGO = ? ORDER BY ID ROWS 1 WITH LOCK"), {codigo})
                .empty();
}

MovementResult postMovement(Database &db, const MovementInput &in, const QString &usuario,
                            const std::function<void(const QString &)> &warn, const QDate &today)
{
    const QString codigo = normaliseMovementCode(in.codigo);
    // Just "0" is an exit; any other type is posted as an entry, and type "1" can also link the
    // supplier further down.
    const bool saida = in.tipo == QLatin1String("0");
    // Date and quantity are checked first: a refusal here throws before anything is locked, logged
    // or posted.
    const QDate data = postingDate(in.dataText, QDate(), today);
    const double quantidade = postingQuantity(in.quantidadeText);
    const QString quantidadeText = in.quantidadeText.trimmed();
    const double custo = toNumberOr0(in.custoText);
    const int ccusto = wholeNumber(in.ccustoText).value_or(0);
    const int cliente = wholeNumber(in.clienteText).value_or(0);
    const int fornecedor = wholeNumber(in.fornecedorText).value_or(0);

    CardRow base;
    base.codigo = codigo;
    base.data = data;
    base.historico = in.historico;
    base.nfiscal = cliente;
    base.cliente = cliente;
    base.valor = custo;
    // The cost centre belongs to exits alone; an entry carries the supplier's number in pedido
    // instead.
    if (saida)
        base.ccusto = ccusto;
    else
        base.pedido = fornecedor;

    MovementResult result;
    if (namesKit(codigo)) {
        const QString kit = kitCodeOf(codigo);
        if (!findKit(db, kit))
            throw Error(kProductNotFound.trimmed());
        postingTransaction(db, [&](Tx &) {
            // Each attempt starts from an empty result; otherwise card ids of an abandoned attempt
            // would stay in the list beside the real ones.
            result = MovementResult{};
            const auto parts = LancarKit(
                db, kit, saida ? Movimento::Saida : Movimento::Entrada, quantidade, base, [&](const KitComponent &c) {
                    // Logs the component's own quantity, as LancarKit hands it over, and not the
                    // number of kits typed.
                    writeLog(
                        db,
                        movementLogText(saida, formatNumber(QStringLiteral("0.000"), c.quantidade), in.nomeMostrado),
                        usuario);
                });
            for (const KitComponent &c : parts)
                result.cardIds.push_back(c.cardId);
        });
        return result;
    }

    // Asked before the transaction opens, so no lock is held while `warn` runs and a repeated
    // attempt does not warn twice. It informs only: the posting goes on whatever was shown.
    if (saida && warn) {
        const QString aviso = minimumStockWarning(db, codigo, in.saldoMostrado, quantidade);
        if (!aviso.isEmpty())
            warn(aviso);
    }
    // An unknown supplier leaves this empty, and the entry is then posted without a supplier link.
    const std::optional<QString> nomeFornecedor =
        !saida && in.tipo == QLatin1String("1") ? supplierName(db, QString::number(fornecedor)) : std::nullopt;
    postingTransaction(db, [&](Tx &tx) {
        result = MovementResult{};
        // The lock comes before the log row and the posting, because the entry reads the prior
        // balance (PriorBalance::CardToday) and must not see one that another station is about to
        // change.
        if (!lockProductRow(tx, codigo))
            throw Error(kProductNotFound.trimmed());
        writeLog(db, movementLogText(saida, quantidadeText, in.nomeMostrado), usuario);
        if (saida) {
            result.cardIds.push_back(LancarSaida(tx, base, quantidade));
            return;
        }
        EntryValues values;
        values.custo = custo;
        values.saldo = PriorBalance::CardToday; // read by the posting under the product's lock
        if (nomeFornecedor)
            values.fornecedor = SupplierLink{fornecedor, *nomeFornecedor, base.data};
        result.cardIds.push_back(LancarEntrada(tx, base, quantidade, values));
    });
    return result;
}

} // namespace tavrin
