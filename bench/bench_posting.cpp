// Postings per second through the posting rules against the same card rows and product
// changes issued as bare SQL in one transaction each, on a large database, embedded and
// through a server on loopback; the share of a posting that goes to keeping the card's sums
// (the same bare postings with their trigger on and off) and, through the server, to the
// units' token (the rules with it and without it); and the card balance of a product with a
// long card, from the sums beside the sum of its card rows.
//
//   tavrin-bench posting [--database FILE] [--products N] [--rows N] [--postings N]
//                        [--long-card N] [--no-server]
//
// A given database is copied first: the benchmark posts into its copy only.
#include "Bench.h"

#if TAVRIN_BENCH_SERVER
#include "FirebirdServer.h"
#endif

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/DemoData.h"
#include "stock/CardTotals.h"
#include "stock/Posting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

using namespace tavrin;
using bench::out;

constexpr const char *kLongCard = "LONGO";

// One posting of the sequence: product, entry or exit, quantity, cost.
struct Move {
    QString codigo;
    bool entry;
    double quantity;
    double cost;
};

std::vector<Move> moves(const QStringList &codes, int count)
{
    QRandomGenerator rng(20090102);
    std::vector<Move> list;
    for (int i = 0; i < count; ++i)
        list.push_back(
            {codes[rng.bounded(codes.size())], i % 2 == 0, 1.0 + rng.bounded(20), 1.0 + rng.bounded(20000) / 100.0});
    return list;
}

CardRow cardRow(const Move &m)
{
    CardRow r;
    r.codigo = m.codigo;
    r.data = QDate::currentDate();
    r.historico = QStringLiteral("BENCH");
    r.nfiscal = 12;
    r.cliente = 12;
    r.valor = m.cost;
    if (m.entry)
        r.pedido = 7;
    else
        r.ccusto = 3;
    return r;
}

void postByRules(Database &db, const Move &m)
{
    if (m.entry) {
        EntryValues v;
        v.custo = m.cost;
        LancarEntrada(db, cardRow(m), m.quantity, v);
    } else {
        LancarSaida(db, cardRow(m), m.quantity);
    }
}

// The same row and product change, written straight: no row lock, the average computed from
// nothing but the typed values.
void postBare(Database &db, const Move &m)
{
    db.unit([&](Tx &tx) {
        const int id = tx.nextId(QStringLiteral("EstFic"));
        if (m.entry) {
            tx.exec(QStringLiteral("INSERT INTO ESTFIC (ID, CODIGO, DATA, HISTORICO, ENTRADA, NFISCAL, PEDIDO, VALOR, "
                                   "CLIENTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, m.codigo, QDate::currentDate(), QStringLiteral("BENCH"), m.quantity, 12, 7, m.cost, 12});
            tx.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = COALESCE(ESTGERAL, 0) + ?, MEDIO = ?, CUSTO = ? "
                                   "WHERE CODIGO = ?"),
                    {m.quantity, m.cost, m.cost, m.codigo});
        } else {
            tx.exec(QStringLiteral("INSERT INTO ESTFIC (ID, CODIGO, DATA, HISTORICO, SAIDA, NFISCAL, VALOR, CLIENTE, "
                                   "CCUSTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, m.codigo, QDate::currentDate(), QStringLiteral("BENCH"), m.quantity, 12, m.cost, 12, 3});
            tx.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = COALESCE(ESTGERAL, 0) - ? WHERE CODIGO = ?"),
                    {m.quantity, m.codigo});
        }
    });
}

// Runs both ways in alternating rounds so that neither gets the warmer cache; returns the
// ratio rules / bare and prints the rates.
double measure(Database &db, const QString &where, const QStringList &codes, int postings)
{
    const auto list = moves(codes, postings);
    for (int i = 0; i < std::min<int>(50, list.size()); ++i) { // warm the statements and the cache
        postByRules(db, list[i]);
        postBare(db, list[i]);
    }
    constexpr int kRounds = 4;
    qint64 rulesNs = 0, bareNs = 0;
    QElapsedTimer timer;
    for (int round = 0; round < kRounds; ++round) {
        const int from = int(list.size()) * round / kRounds, to = int(list.size()) * (round + 1) / kRounds;
        timer.start();
        for (int i = from; i < to; ++i)
            postByRules(db, list[i]);
        rulesNs += timer.nsecsElapsed();
        timer.start();
        for (int i = from; i < to; ++i)
            postBare(db, list[i]);
        bareNs += timer.nsecsElapsed();
    }
    const double rulesRate = postings / (rulesNs / 1e9), bareRate = postings / (bareNs / 1e9);
    const double ratio = double(rulesNs) / double(bareNs);
    out() << where << ": rules " << QString::number(rulesRate, 'f', 0) << " postings/s, bare SQL "
          << QString::number(bareRate, 'f', 0) << " postings/s, ratio " << QString::number(ratio, 'f', 2) << Qt::endl;
    return ratio;
}

void timeLongCard(Database &db, const QString &where)
{
    constexpr int kCalls = 200;
    double balance = 0, summed = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kCalls; ++i)
        balance = SaldoEstoque(db, QString::fromLatin1(kLongCard), QDate::currentDate());
    const double sumsMs = timer.nsecsElapsed() / 1e6 / kCalls;
    // The balance as it was read before the sums: the product's card rows added up.
    timer.start();
    for (int i = 0; i < kCalls; ++i) {
        const auto r = db.select(QStringLiteral("SELECT SUM(ENTRADA), SUM(SAIDA) FROM ESTFIC WHERE CODIGO = ? AND "
                                                "DATA BETWEEN ? AND ?"),
                                 {QString::fromLatin1(kLongCard), QDate(2001, 1, 1), QDate::currentDate()});
        summed = r.front().value(0).toDouble() - r.front().value(1).toDouble();
    }
    const double rowsMs = timer.nsecsElapsed() / 1e6 / kCalls;
    out() << where << ": SaldoEstoque over the long card " << QString::number(sumsMs, 'f', 3)
          << " ms per call (balance " << balance << "); its card rows added up " << QString::number(rowsMs, 'f', 3)
          << " ms (balance " << summed << ")" << Qt::endl;
}

// The bare postings with the card's sums kept and with their trigger off, in alternating
// rounds; the sums are built again afterwards, as the postings without the trigger left
// them behind the card.
void timeTrigger(Database &db, const QString &where, const QStringList &codes, int postings)
{
    const auto list = moves(codes, postings);
    const auto setTrigger = [&db](bool active) {
        db.exec(active ? QStringLiteral("ALTER TRIGGER ESTFIC_SALDOS ACTIVE")
                       : QStringLiteral("ALTER TRIGGER ESTFIC_SALDOS INACTIVE"));
    };
    constexpr int kRounds = 4;
    qint64 onNs = 0, offNs = 0;
    QElapsedTimer timer;
    for (int round = 0; round < kRounds; ++round) {
        const int from = int(list.size()) * round / kRounds, to = int(list.size()) * (round + 1) / kRounds;
        const int middle = (from + to) / 2;
        setTrigger(true);
        timer.start();
        for (int i = from; i < middle; ++i)
            postBare(db, list[i]);
        onNs += timer.nsecsElapsed();
        setTrigger(false);
        timer.start();
        for (int i = middle; i < to; ++i)
            postBare(db, list[i]);
        offNs += timer.nsecsElapsed();
    }
    // The trigger's own work, without the commits that dominate a posting: card rows written
    // in one transaction with the trigger on and off (rolled back).
    const auto rowsNs = [&](bool active) {
        setTrigger(active);
        QElapsedTimer t;
        try {
            db.unit([&](Tx &tx) {
                t.start();
                for (const Move &m : list)
                    GravarFicha(tx, cardRow(m));
                throw Error(QStringLiteral("rolled back"));
            });
        } catch (const Error &) {
        }
        return t.nsecsElapsed();
    };
    const qint64 withRows = std::min(rowsNs(true), rowsNs(true)), withoutRows = std::min(rowsNs(false), rowsNs(false));
    setTrigger(true);
    db.unit([](Tx &tx) { rebuildCardTotals(tx); });
    out() << where << ": the trigger's work per card row "
          << QString::number((withRows - withoutRows) / 1e3 / postings, 'f', 0) << " us (" << postings
          << " rows in one transaction: " << QString::number(withRows / 1e6, 'f', 0) << " ms with it, "
          << QString::number(withoutRows / 1e6, 'f', 0) << " ms without)" << Qt::endl;
    const double half = postings / 2.0;
    out() << where << ": keeping the card's sums costs " << QString::number((onNs - offNs) / 1e6 / half, 'f', 3)
          << " ms per posting (bare SQL " << QString::number(half / (onNs / 1e9), 'f', 0)
          << " postings/s with the trigger, " << QString::number(half / (offNs / 1e9), 'f', 0) << " without)"
          << Qt::endl;
}

// The posting rules with the units' token and without it, alternating on two
// connections: `plain` connects while the tokens' table is missing and so writes none.
void timeToken(Database &db, const std::function<void(Database &)> &connect, const QString &where,
               const QStringList &codes, int postings)
{
    QString createTable;
    for (const QString &statement : schemaStatements())
        if (statement.contains(QLatin1String("CREATE TABLE GRAVACOES")))
            createTable = statement;
    const auto list = moves(codes, postings);
    Database plain;
    db.exec(QStringLiteral("DROP TABLE GRAVACOES"));
    connect(plain);
    db.exec(createTable);
    for (int i = 0; i < std::min<int>(50, list.size()); ++i) // warm the statements of both
        postByRules(plain, list[i]);
    // Short blocks, each way first in turn, so that the load of the machine falls on both.
    constexpr int kBlock = 10;
    qint64 withNs = 0, withoutNs = 0;
    QElapsedTimer timer;
    for (int from = 0; from + 2 * kBlock <= int(list.size()); from += 2 * kBlock) {
        const bool withFirst = (from / (2 * kBlock)) % 2 == 0;
        for (int half = 0; half < 2; ++half) {
            const bool with = (half == 0) == withFirst;
            timer.start();
            for (int i = from + half * kBlock; i < from + (half + 1) * kBlock; ++i)
                postByRules(with ? db : plain, list[i]);
            (with ? withNs : withoutNs) += timer.nsecsElapsed();
        }
    }
    const double each = double(int(list.size()) / (2 * kBlock) * kBlock);
    out() << where << ": the units' token costs " << QString::number((withNs - withoutNs) / 1e6 / each, 'f', 3)
          << " ms per posting (rules " << QString::number(each / (withNs / 1e9), 'f', 0) << " postings/s with it, "
          << QString::number(each / (withoutNs / 1e9), 'f', 0) << " without)" << Qt::endl;
}

QStringList productCodes(Database &db)
{
    QStringList codes;
    db.unit([&](Tx &tx) {
        tx.forEach(QStringLiteral("SELECT CODIGO FROM PRODUTOS WHERE CODIGO <> ? ORDER BY ID ROWS 5000"),
                   {QString::fromLatin1(kLongCard)}, [&](const RowView &q) {
                       codes << q.value(0).toString();
                       return true;
                   });
    });
    return codes;
}

// A product whose card holds `rows` rows spread over the years since the card starts.
void addLongCard(Database &db, int rows)
{
    db.unit([&](Tx &tx) {
        if (!tx.scalar(QStringLiteral("SELECT FIRST 1 ID FROM PRODUTOS WHERE CODIGO = ?"),
                       {QString::fromLatin1(kLongCard)})
                 .isValid())
            tx.insert(QStringLiteral("PRODUTOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Produto"))},
                                                   {QStringLiteral("CODIGO"), QString::fromLatin1(kLongCard)},
                                                   {QStringLiteral("NOME"), QStringLiteral("CARTAO LONGO")}});
        for (int i = 0; i < rows; ++i) {
            CardRow r;
            r.codigo = QString::fromLatin1(kLongCard);
            r.data = QDate(2001, 1, 1).addDays(i % 3000);
            r.historico = QStringLiteral("BENCH");
            (i % 3 ? r.saida : r.entrada) = 1.0 + i % 5;
            GravarFicha(tx, r);
        }
    });
}

int runPosting(const QStringList &args)
{
    const int postings = std::max(8, bench::option(args, QStringLiteral("--postings"), QStringLiteral("2000")).toInt());
    const int longCard = bench::option(args, QStringLiteral("--long-card"), QStringLiteral("5000")).toInt();
    const bool server = !args.contains(QStringLiteral("--no-server"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("posting.fdb"));
    try {
        if (!bench::prepareDatabase(args, file, 20000, 200000))
            return 1;

        double ratio = 0;
        {
            Database db;
            db.open(file, QStringLiteral("SYSDBA"), QString());
            addLongCard(db, longCard);
            const QStringList codes = productCodes(db);
            if (codes.isEmpty()) {
                QTextStream(stderr) << "o banco não tem produtos\n";
                return 1;
            }
            ratio = measure(db, QStringLiteral("embedded"), codes, postings);
            timeTrigger(db, QStringLiteral("embedded"), codes, postings);
            timeLongCard(db, QStringLiteral("embedded"));
        }

#if TAVRIN_BENCH_SERVER
        if (server) {
            test::FirebirdServer fb;
            QString error;
            if (!fb.start(&error)) {
                QTextStream(stderr) << "servidor Firebird: " << error << "\n";
                return 1;
            }
            // The embedded engine has let the file go; the server gets a copy of its own.
            const QString served = fb.dataDir() + QStringLiteral("/posting.fdb");
            QFile::copy(file, served);
            QFile::setPermissions(served, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            Database db;
            db.open(fb.address() + u':' + served, fb.user(), fb.password());
            const QStringList codes = productCodes(db);
            ratio = std::max(ratio, measure(db, QStringLiteral("loopback server"), codes, postings));
            timeTrigger(db, QStringLiteral("loopback server"), codes, postings);
            timeToken(
                db, [&](Database &plain) { plain.open(db.databaseName(), fb.user(), fb.password()); },
                QStringLiteral("loopback server"), codes, postings);
            timeLongCard(db, QStringLiteral("loopback server"));
        }
#else
        if (server)
            out() << "loopback server: not measured (built without test support)" << Qt::endl;
#endif
        // The worse of the two.
        out() << "posting ratio " << QString::number(ratio, 'f', 2) << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

TAVRIN_BENCH("posting", runPosting)
