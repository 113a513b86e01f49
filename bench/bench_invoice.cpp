// Incoming invoices of many items on a large database: posted through the invoice rules
// the screen calls, against the same statements written straight on the connection in one
// transaction through the engine's API, prepared once (and for reference the same with the
// card row's identifier drawn inside the INSERT); and one invoice through a server on loopback.
//
//   tavrin-bench invoice [--database FILE] [--products N] [--rows N] [--items N]
//                        [--invoices N] [--no-server]
//
// A given database is copied first: the benchmark posts into its copy only.
#include "BareFirebird.h"
#include "Bench.h"

#if TAVRIN_BENCH_SERVER
#include "FirebirdServer.h"
#endif

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "invoices/Invoice.h"
#include "stock/CardQueries.h"
#include "stock/Posting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <map>

namespace {

using namespace tavrin;
using bench::BareConnection;
using bench::BareRow;
using bench::BareStatement;
using bench::out;

const QDate kDay = QDate::currentDate();

QStringList productCodes(Database &db)
{
    QStringList codes;
    for (const Record &r : db.select(QStringLiteral("SELECT CODIGO FROM PRODUTOS ORDER BY ID ROWS 5000")))
        codes << r.value(0).toString();
    return codes;
}

std::vector<InvoiceItem> invoiceItems(const QStringList &codes, int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<InvoiceItem> items;
    for (int i = 0; i < count; ++i) {
        InvoiceItem it;
        it.codigo = codes[rng.bounded(codes.size())];
        it.nome = QStringLiteral("BENCH");
        it.quantidade = 1 + rng.bounded(20);
        it.valor = 1 + rng.bounded(20000) / 100.0;
        it.vendedor = it.valor * 1.5;
        items.push_back(it);
    }
    return items;
}

InvoiceHeader header(int n)
{
    return {QString::number(n), formatDate(kDay), QStringLiteral("BENCH"), QStringLiteral("7"), {},
            QStringLiteral("0")};
}

void postByRules(Database &db, int n, const std::vector<InvoiceItem> &items)
{
    InvoiceHeader h = header(n);
    postInvoice(db, InvoiceKind::Entrada, h, items, kDay);
}

// The same statements the rules issue (the products locked in code order first, the balance
// read the way the rules read it on this database), written straight through the engine's API
// in one transaction, each statement prepared once on its connection.
void postBare(BareConnection &c, int n, const std::vector<InvoiceItem> &items, const QString &balanceSql,
              bool idInInsert)
{
    c.begin();
    try {
        const QString historico = (QStringLiteral("NF:") + QString::number(n) + QStringLiteral(" OBS:BENCH")).left(30);
        QStringList codes;
        for (const InvoiceItem &it : items)
            codes << it.codigo;
        codes.sort();
        codes.removeDuplicates();
        constexpr int kBatch = 200;
        for (int from = 0; from < codes.size(); from += kBatch) {
            const QStringList batch = codes.mid(from, kBatch);
            QVariantList params;
            for (const QString &code : batch)
                params << code;
            const QString marks = QStringLiteral(",?").repeated(int(batch.size())).mid(1);
            c.run(c.statement(QStringLiteral("SELECT CODIGO FROM PRODUTOS WHERE CODIGO IN (") + marks +
                              QStringLiteral(") ORDER BY CODIGO, ID WITH LOCK")),
                  params, [](const BareRow &) {});
        }
        BareStatement &lock = c.statement(QStringLiteral("SELECT ID, MEDIO FROM PRODUTOS WHERE CODIGO = ? "
                                                         "ORDER BY ID ROWS 1 WITH LOCK"));
        BareStatement &sum = c.statement(balanceSql);
        // The identifier drawn from GeraId in a statement of its own, as the system draws it, or
        // inside the INSERT.
        BareStatement &nextId = c.statement(QStringLiteral("SELECT GEN_ID(EstFic,1) AS teste FROM GeraID"));
        BareStatement &insert = c.statement(
            idInInsert ? QStringLiteral("INSERT INTO ESTFIC (ID, CODIGO, DATA, HISTORICO, ENTRADA, NFISCAL, "
                                        "PEDIDO, VALOR) VALUES (GEN_ID(ESTFIC, 1), ?, ?, ?, ?, ?, ?, ?)")
                       : QStringLiteral("INSERT INTO ESTFIC (ID, CODIGO, DATA, HISTORICO, ENTRADA, NFISCAL, "
                                        "PEDIDO, VALOR) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        BareStatement &update =
            c.statement(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = COALESCE(ESTGERAL, 0) + ?, MEDIO = ?, "
                                       "CUSTO = ?, VALOR = ? WHERE ID = ?"));
        for (const InvoiceItem &it : items) {
            int id = 0;
            double medio = 0;
            c.run(lock, {it.codigo}, [&](const BareRow &r) {
                id = static_cast<int>(r.number(0));
                medio = r.isNull(1) ? 0 : r.number(1);
            });
            if (id == 0)
                continue;
            double entradas = 0, saidas = 0;
            c.run(sum, {it.codigo}, [&](const BareRow &r) {
                entradas = r.isNull(0) ? 0 : r.number(0);
                saidas = r.isNull(1) ? 0 : r.number(1);
            });
            const double saldo = roundDecimal(entradas - saidas, 3);
            if (idInInsert) {
                c.run(insert, {it.codigo, kDay, historico, it.quantidade, n, 7, it.valor});
            } else {
                double cardId = 0;
                c.run(nextId, {}, [&](const BareRow &r) { cardId = r.number(0); });
                c.run(insert, {cardId, it.codigo, kDay, historico, it.quantidade, n, 7, it.valor});
            }
            if (it.quantidade + saldo != 0)
                medio = (medio * saldo + it.quantidade * it.valor) / (it.quantidade + saldo);
            c.run(update, {it.quantidade, medio, it.valor, *it.vendedor, id});
        }
    } catch (...) {
        c.rollback();
        throw;
    }
    c.commit();
}

// The ways in turn for each invoice, each first as often as the others. Returns rules /
// bare: the same statements as the rules issue, without the data layer, prepared once.
double measure(Database &db, BareConnection &bare, const QString &where, const QStringList &codes, int itemCount,
               int invoices)
{
    // The whole-card balance of one product, as the rules read it on this database.
    const QString balanceSql = db.unit([](Tx &tx) { return cardq::productWholeCard(tx, QStringLiteral("0")).sql; });
    const auto warm = invoiceItems(codes, 20, 1); // the statements and the cache
    postByRules(db, 0, warm);
    postBare(bare, 0, warm, balanceSql, false);
    postBare(bare, 0, warm, balanceSql, true);
    qint64 rulesNs = 0, bareNs = 0, idInInsertNs = 0;
    QElapsedTimer timer;
    const std::function<void(int, const std::vector<InvoiceItem> &)> ways[] = {
        [&](int n, const std::vector<InvoiceItem> &items) { postByRules(db, n, items); },
        [&](int n, const std::vector<InvoiceItem> &items) { postBare(bare, n, items, balanceSql, false); },
        [&](int n, const std::vector<InvoiceItem> &items) { postBare(bare, n, items, balanceSql, true); }};
    qint64 *spent[] = {&rulesNs, &bareNs, &idInInsertNs};
    for (int n = 1; n <= invoices; ++n) {
        // The same items each way; the first way reads the pages the others then find warm, so
        // the order turns from one invoice to the next.
        const auto items = invoiceItems(codes, itemCount, 20090102 + n);
        for (int k = 0; k < 3; ++k) {
            const int way = (n + k) % 3;
            timer.start();
            ways[way](n, items);
            *spent[way] += timer.nsecsElapsed();
        }
    }
    auto ms = [&](qint64 ns) { return QString::number(ns / 1e6 / invoices, 'f', 1); };
    const double ratio = double(rulesNs) / double(bareNs);
    out() << where << ": " << invoices << " invoices of " << itemCount << " items, ms per invoice: rules "
          << ms(rulesNs) << ", bare SQL with its statements prepared once " << ms(bareNs) << " (ratio "
          << QString::number(ratio, 'f', 2) << "), the same with the identifier drawn inside the INSERT "
          << ms(idInInsertNs) << Qt::endl;
    return ratio;
}

int runInvoice(const QStringList &args)
{
    const int itemCount = std::max(1, bench::option(args, QStringLiteral("--items"), QStringLiteral("500")).toInt());
    const int invoices = std::max(1, bench::option(args, QStringLiteral("--invoices"), QStringLiteral("6")).toInt());
    const bool server = !args.contains(QStringLiteral("--no-server"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("invoice.fdb"));
    try {
        if (!bench::prepareDatabase(args, file, 20000, 1000000))
            return 1;
        double ratio = 0;
        {
            Database db;
            db.open(file, QStringLiteral("SYSDBA"), QString());
            const QStringList codes = productCodes(db);
            if (codes.isEmpty()) {
                QTextStream(stderr) << "o banco não tem produtos\n";
                return 1;
            }
            BareConnection bare(file, QStringLiteral("SYSDBA"), QString());
            ratio = measure(db, bare, QStringLiteral("embedded"), codes, itemCount, invoices);
        }
#if TAVRIN_BENCH_SERVER
        if (server) {
            test::FirebirdServer fb;
            QString error;
            if (!fb.start(&error)) {
                QTextStream(stderr) << "servidor Firebird: " << error << "\n";
                return 1;
            }
            const QString served = fb.dataDir() + QStringLiteral("/invoice.fdb");
            QFile::copy(file, served);
            QFile::setPermissions(served, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            Database db;
            db.open(fb.address() + u':' + served, fb.user(), fb.password());
            const QStringList codes = productCodes(db);
            postByRules(db, 0, invoiceItems(codes, 20, 1));
            QElapsedTimer timer;
            timer.start();
            postByRules(db, 1, invoiceItems(codes, itemCount, 7));
            out() << "loopback server: one invoice of " << itemCount << " items through the rules "
                  << QString::number(timer.nsecsElapsed() / 1e6, 'f', 0) << " ms" << Qt::endl;
        }
#else
        if (server)
            out() << "loopback server: not measured (built without test support)" << Qt::endl;
#endif
        out() << "invoice ratio " << QString::number(ratio, 'f', 2) << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

TAVRIN_BENCH("invoice", runInvoice)
