/*
 * Keeps a stock count from its first read to its adjustment. Reads are stored as separate rows
 * under the registry's own code for the product; countLines sums them per product and sets the sum
 * beside the card balance at the count's date. adjustCount marks the count, takes those same lines
 * inside one transaction and posts each difference it accepts through LancarEntrada or
 * LancarSaida. Once AJUSTADA is "S", checkOpen refuses further reads and undos, so the reads
 * behind a posted adjustment stay as they were.
 */
#include "stock/Counting.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "shell/ActivityLog.h"
#include "stock/CardBalance.h"
#include "stock/Movement.h"
#include "stock/Posting.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

namespace tavrin {

namespace {

// Differences below this are what doubles leave behind, not goods.
double significant(double value)
{
    // Rounding to 6 places turns the residue of 0.1 + 0.2 - 0.3, about 0.00000000000000006, into
    // exactly 0, so callers can compare with 0 directly.
    return roundDecimal(value, 6);
}

// Both ways of saying "every family", empty and "000000", become the empty string, which
// createCount stores as a null CLASSE.
QString familyOf(const QString &classe)
{
    const QString c = classe.trimmed();
    return c == QLatin1String("000000") ? QString() : c;
}

// Reads by position in the order of kHeaderColumns; the two must change together. A null AJUSTADA
// reads as not adjusted, which agrees with the COALESCE in adjustCount.
CountHeader headerOf(const auto &row)
{
    CountHeader h;
    h.id = row.value(0).toInt();
    h.data = row.value(1).toDate();
    h.descricao = row.value(2).toString();
    h.classe = row.value(3).toString().trimmed();
    h.ajustada = row.value(4).toString() == QLatin1String("S");
    return h;
}

const QString kHeaderColumns = QStringLiteral("SELECT ID, DATA, DESCRICAO, CLASSE, AJUSTADA FROM CONTAGEM");

struct ProductInfo {
    QString nome, classe;
    double medio = 0;
};

// Product rows by code, the first stored (lowest ID) when a code was stored twice.
void readProducts(Tx &tx, const QString &sql, const QVariantList &params, QHash<QString, ProductInfo> &out)
{
    for (const auto &r : tx.select(sql, params)) {
        // The key is built the same way as the keys of `counted` in countLines; a different
        // trimming here would leave counted products without name and cost.
        const QString codigo = PadRight(r.value(0).toString(), 14).trimmed();
        // The first row seen wins, so the SQL passed in has to order by ID. It also lets a second
        // call add products without replacing those already read.
        if (!out.contains(codigo))
            out.insert(codigo,
                       {r.value(1).toString().trimmed(), r.value(2).toString().trimmed(), numberOr0(r.value(3))});
    }
}

// Call it in the same unit as the write it guards, before that write; the exception then leaves
// the unit with nothing stored.
void checkOpen(Tx &tx, int contagem)
{
    const QVariant flag = tx.scalar(QStringLiteral("SELECT AJUSTADA FROM CONTAGEM WHERE ID = ?"), {contagem});
    if (!flag.isValid())
        throw Error(QStringLiteral("Contagem %1 não encontrada.").arg(contagem));
    if (flag.toString() == QLatin1String("S"))
        throw Error(QStringLiteral("A contagem %1 já foi ajustada; inicie uma nova contagem.").arg(contagem));
}

} // namespace

// Positive when more was counted than the card holds, negative when less: 7 counted against a
// balance of 10 gives -3, which adjustCount posts as an exit of 3.
double CountLine::diferenca() const
{
    return significant(contado - saldo);
}

int createCount(Database &db, const QDate &data, const QString &descricao, const QString &classe,
                const QString &usuario)
{
    return db.unit([&](Tx &tx) {
        const int id = tx.nextId(QStringLiteral("CONTAGEM"));
        const QString family = familyOf(classe);
        tx.insert(QStringLiteral("CONTAGEM"), {{QStringLiteral("ID"), id},
                                               {QStringLiteral("DATA"), data},
                                               {QStringLiteral("DESCRICAO"), descricao.trimmed()},
                                               {QStringLiteral("CLASSE"), family.isEmpty() ? QVariant() : family},
                                               {QStringLiteral("AJUSTADA"), QStringLiteral("N")},
                                               {QStringLiteral("USUARIO"), usuario}});
        return id;
    });
}

std::optional<CountHeader> readCount(Database &db, int id)
{
    return db.unit([&](Tx &tx) -> std::optional<CountHeader> {
        for (const auto &r : tx.select(kHeaderColumns + QStringLiteral(" WHERE ID = ?"), {id}))
            return headerOf(r);
        return std::nullopt;
    });
}

std::vector<CountHeader> listCounts(Database &db)
{
    return db.unit([&](Tx &tx) {
        std::vector<CountHeader> out;
        for (const auto &r : tx.select(kHeaderColumns + QStringLiteral(" ORDER BY ID DESC")))
            out.push_back(headerOf(r));
        return out;
    });
}

std::optional<CountedProduct> findReadProduct(Tx &tx, const QString &read)
{
    const QString trimmed = read.trimmed();
    // The code as read is tried first, so a product stored with all 13 digits wins over one stored
    // with 12. Reading "1234567890128" tries that code and then "123456789012".
    QStringList candidates{normaliseProductCode(trimmed)};
    // A reader sends the whole EAN-13; the registry may hold it without its check digit.
    if (trimmed.size() == 13 && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); }))
        candidates << normaliseProductCode(trimmed.left(12));
    const int width = tx.database().columnWidth(QStringLiteral("PRODUTOS"), QStringLiteral("CODIGO"));
    for (const QString &codigo : candidates) {
        // A candidate wider than the column cannot be stored there and is passed over without a
        // query. A width of 0 or less sets no limit.
        if (codigo.isEmpty() || (width > 0 && codigo.size() > width))
            continue;
        for (const auto &r : tx.select(QStringLiteral("SELECT CODIGO, NOME FROM PRODUTOS WHERE CODIGO = ? "
                                                      "ORDER BY ID ROWS 1"),
                                       {codigo}))
            return CountedProduct{PadRight(r.value(0).toString(), 14).trimmed(), r.value(1).toString().trimmed()};
    }
    return std::nullopt;
}

CountRead registerRead(Database &db, int contagem, const QString &read, double quantidade, const QString &usuario)
{
    return db.unit([&](Tx &tx) {
        checkOpen(tx, contagem);
        const std::optional<CountedProduct> p = findReadProduct(tx, read);
        if (!p)
            throw Error(QStringLiteral("Produto não cadastrado: ") + read.trimmed());
        // The stored code is kept, not the one read, so reads of one product with and without the
        // check digit add up under the same CODIGO. The text as read goes to LIDO.
        CountRead r{tx.nextId(QStringLiteral("CONTAGEMITEM")), p->codigo, p->nome, quantidade};
        tx.insert(QStringLiteral("CONTAGEMITEM"), {{QStringLiteral("ID"), r.id},
                                                   {QStringLiteral("CONTAGEM"), contagem},
                                                   {QStringLiteral("CODIGO"), r.codigo},
                                                   {QStringLiteral("QUANT"), quantidade},
                                                   {QStringLiteral("LIDO"), read.trimmed()},
                                                   {QStringLiteral("USUARIO"), usuario},
                                                   {QStringLiteral("MOMENTO"), QDateTime::currentDateTime()}});
        return r;
    });
}

bool undoRead(Database &db, int readId)
{
    return db.unit([&](Tx &tx) {
        // The caller knows only the read, so its count is looked up first; that count decides
        // whether the read may still be removed.
        const QVariant contagem = tx.scalar(QStringLiteral("SELECT CONTAGEM FROM CONTAGEMITEM WHERE ID = ?"), {readId});
        if (!contagem.isValid())
            return false;
        checkOpen(tx, contagem.toInt());
        return tx.exec(QStringLiteral("DELETE FROM CONTAGEMITEM WHERE ID = ?"), {readId}) > 0;
    });
}

std::vector<CountRead> recentReads(Database &db, int contagem, int limit)
{
    return db.unit([&](Tx &tx) {
        std::vector<CountRead> out;
        // The name comes from a subquery and not from a join: a product code stored twice would
        // make a join return the same read twice. The parameters follow the order of the question
        // marks, so the limit comes before the count.
        const auto rows = tx.select(QStringLiteral("SELECT FIRST ? I.ID, I.CODIGO, I.QUANT, "
                                                   "(SELECT FIRST 1 P.NOME FROM PRODUTOS P WHERE P.CODIGO = I.CODIGO "
                                                   "ORDER BY P.ID) FROM CONTAGEMITEM I WHERE I.CONTAGEM = ? "
                                                   "ORDER BY I.ID DESC"),
                                    {limit, contagem});
        for (const auto &r : rows)
            out.push_back({r.value(0).toInt(), r.value(1).toString().trimmed(), r.value(3).toString().trimmed(),
                           numberOr0(r.value(2))});
        return out;
    });
}

// Gathers three maps by product code (counted sums, card balances, registry data) and then joins
// them in memory: first the products with reads, then those with a balance but no read. Run inside
// adjustCount's transaction, it gives the lines that are posted.
std::vector<CountLine> countLines(Tx &tx, const CountHeader &count)
{
    QMap<QString, double> counted; // in code order
    for (const auto &r : tx.select(QStringLiteral("SELECT CODIGO, SUM(QUANT) FROM CONTAGEMITEM WHERE CONTAGEM = ? "
                                                  "GROUP BY CODIGO"),
                                   {count.id}))
        counted.insert(PadRight(r.value(0).toString(), 14).trimmed(), numberOr0(r.value(1)));

    QHash<QString, double> balances;
    for (const CardBalance &b : cardBalances(tx, cardStartDate(), count.data))
        balances.insert(b.codigo, b.saldo());

    QHash<QString, ProductInfo> products;
    const QString columns = QStringLiteral("SELECT CODIGO, NOME, CLASSE, MEDIO FROM PRODUTOS");
    if (count.classe.isEmpty()) {
        readProducts(tx, columns + QStringLiteral(" ORDER BY ID"), {}, products);
    } else {
        readProducts(tx, columns + QStringLiteral(" WHERE CLASSE = ? ORDER BY ID"), {count.classe}, products);
        // Someone may read a product of another family during a family count. This second query
        // brings in its name, class and MEDIO, without which its adjustment would be valued at 0.
        readProducts(tx,
                     columns + QStringLiteral(" WHERE CODIGO IN (SELECT CODIGO FROM CONTAGEMITEM WHERE CONTAGEM = ?) "
                                              "ORDER BY ID"),
                     {count.id}, products);
    }

    QMap<QString, CountLine> lines;
    auto lineOf = [&](const QString &codigo) {
        CountLine l;
        l.codigo = codigo;
        // A code missing from a map gives the default: no card rows means a balance of 0, and a
        // product no longer in the registry gets an empty name and a MEDIO of 0.
        const ProductInfo info = products.value(codigo);
        l.nome = info.nome;
        l.classe = info.classe;
        l.medio = info.medio;
        l.saldo = balances.value(codigo);
        return l;
    };
    for (auto c = counted.cbegin(); c != counted.cend(); ++c) {
        CountLine l = lineOf(c.key());
        l.contado = c.value();
        // Set even when the reads sum to 0: a product read with quantity 0 was counted and found
        // absent, which is not the same as never read.
        l.lido = true;
        lines.insert(c.key(), l);
    }
    for (auto p = products.cbegin(); p != products.cend(); ++p) {
        if (counted.contains(p.key()) || (!count.classe.isEmpty() && p.value().classe != count.classe))
            continue;
        // Products with neither reads nor a balance get no line. The rounding also keeps out those
        // whose balance is just a residue of doubles.
        if (significant(balances.value(p.key())) != 0)
            lines.insert(p.key(), lineOf(p.key()));
    }
    // The map's values are copied in key order, which gives the code order the header promises.
    return {lines.cbegin(), lines.cend()};
}

std::vector<CountLine> countLines(Database &db, const CountHeader &count)
{
    return db.unit([&](Tx &tx) { return countLines(tx, count); });
}

CountLine countLine(Database &db, const CountHeader &count, const QString &codigo)
{
    // Product, reads and balance are fetched in one unit. `codigo` should be the stored code, as
    // registerRead returns it, since it is matched here without normalising.
    return db.unit([&](Tx &tx) {
        CountLine l;
        l.codigo = codigo;
        for (const auto &r : tx.select(QStringLiteral("SELECT NOME, CLASSE, MEDIO FROM PRODUTOS WHERE CODIGO = ? "
                                                      "ORDER BY ID ROWS 1"),
                                       {codigo})) {
            l.nome = r.value(0).toString().trimmed();
            l.classe = r.value(1).toString().trimmed();
            l.medio = numberOr0(r.value(2));
        }
        for (const auto &r : tx.select(QStringLiteral("SELECT SUM(QUANT), COUNT(*) FROM CONTAGEMITEM "
                                                      "WHERE CONTAGEM = ? AND CODIGO = ?"),
                                       {count.id, codigo})) {
            l.contado = numberOr0(r.value(0));
            // COUNT tells a read of 0 from no read at all; SUM alone would give 0 in both cases,
            // the null of an empty set becoming 0 through numberOr0.
            l.lido = r.value(1).toInt() > 0;
        }
        l.saldo = SaldoEstoque(tx, codigo, count.data);
        return l;
    });
}

QString adjustmentHistory(int contagem)
{
    return QStringLiteral("AJUSTE CONTAGEM %1").arg(contagem);
}

AdjustResult adjustCount(Database &db, int contagem, bool zerarNaoContados, const QString &usuario)
{
    return db.unit([&](Tx &tx) {
        AdjustResult result;
        // The header is read through this unit's own Tx, so the date and family used below belong
        // to the same transaction as the mark and the postings.
        const auto header = [&]() -> std::optional<CountHeader> {
            for (const auto &r : tx.select(kHeaderColumns + QStringLiteral(" WHERE ID = ?"), {contagem}))
                return headerOf(r);
            return std::nullopt;
        }();
        if (!header)
            throw Error(QStringLiteral("Contagem %1 não encontrada.").arg(contagem));
        // Marking it first makes a second station adjusting the same count wait here, then
        // find it adjusted.
        if (tx.exec(
                QStringLiteral("UPDATE CONTAGEM SET AJUSTADA = 'S' WHERE ID = ? AND COALESCE(AJUSTADA, 'N') <> 'S'"),
                {contagem}) == 0) {
            result.alreadyAdjusted = true;
            return result;
        }
        // An exception from any posting leaves the unit and undoes the mark as well, so the count
        // stays open and can be adjusted again.
        for (const CountLine &l : countLines(tx, *header)) {
            const double d = l.diferenca();
            // A product read as 0 with a balance of 4 has lido set and d = -4, so it is posted as
            // an exit even without zerarNaoContados. That flag matters just for lines without a
            // read.
            if (d == 0 || (!l.lido && !zerarNaoContados))
                continue;
            CardRow row;
            row.codigo = l.codigo;
            row.data = header->data;
            row.historico = adjustmentHistory(contagem);
            row.valor = l.medio;
            // The sign chooses the direction; log and posting both get the quantity as a positive
            // number. Counted 12 against 10 is an entry of 2, counted 7 against 10 an exit of 3.
            const bool saida = d < 0;
            writeLog(db, movementLogText(saida, formatNumber(QStringLiteral("0.000"), saida ? -d : d), l.nome),
                     usuario);
            if (saida) {
                LancarSaida(tx, row, -d);
                ++result.saidas;
            } else {
                // Valued at MEDIO, the weighted average is MEDIO again; the last cost stays.
                LancarEntrada(tx, row, d, EntryValues{});
                ++result.entradas;
            }
        }
        return result;
    });
}

} // namespace tavrin
