// Incoming invoices of many items on a large database: posted through the invoice rules
// the screen calls, against the same statements written straight on the connection in one
// transaction (the identifier drawn inside the INSERT), prepared where they run and
// prepared once; and one invoice through a server on loopback.
//
//   tavrin-bench invoice [--database FILE] [--products N] [--rows N] [--items N]
//                        [--invoices N] [--no-server]
//
// A given database is copied first: the benchmark posts into its copy only.
#include "Bench.h"

#if TAVRIN_BENCH_SERVER
#include "FirebirdServer.h"
#endif

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "invoices/Invoice.h"
#include "stock/Posting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <map>

namespace {

using namespace tavrin;
using bench::out;

const QDate kDay = QDate::currentDate();

QStringList productCodes(Database &db)
{
    QStringList codes;
    for (const QSqlRecord &r : db.select(QStringLiteral("SELECT CODIGO FROM PRODUTOS ORDER BY ID ROWS 5000")))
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

[[noreturn]] void failed(const QSqlQuery &q)
{
    throw DbError(q.lastError().text());
}

// The statements of the bare posting, prepared once per transaction (`reuse`) or where
// each one runs, as a loop written without reuse would.
class Statements {
public:
    Statements(const QSqlDatabase &c, bool reuse) : c_(c), reuse_(reuse) {}
    QSqlQuery &run(const QString &sql, const QVariantList &params)
    {
        auto it = cache_.find(sql);
        if (it == cache_.end() || !reuse_) {
            QSqlQuery q(c_);
            q.setForwardOnly(true);
            if (!q.prepare(sql))
                failed(q);
            it = cache_.insert_or_assign(sql, std::move(q)).first;
        }
        QSqlQuery &q = it->second;
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        if (!q.exec())
            failed(q);
        return q;
    }

private:
    QSqlDatabase c_;
    bool reuse_;
    std::map<QString, QSqlQuery> cache_;
};

// The same rows and product changes, written straight on the connection in one transaction.
void postBare(Database &db, int n, const std::vector<InvoiceItem> &items, bool reuse)
{
    QSqlDatabase c = db.connection();
    if (!c.transaction())
        throw DbError(c.lastError().text());
    try {
        Statements st(c, reuse);
        const QString historico = (QStringLiteral("NF:") + QString::number(n) + QStringLiteral(" OBS:BENCH")).left(30);
        for (const InvoiceItem &it : items) {
            QSqlQuery &lock = st.run(QStringLiteral("SELECT ID, MEDIO FROM PRODUTOS WHERE CODIGO = ? "
                                                    "ORDER BY ID ROWS 1 WITH LOCK"),
                                     {it.codigo});
            if (!lock.next())
                continue;
            const int id = lock.value(0).toInt();
            double medio = numberOr0(lock.value(1));
            lock.finish();
            QSqlQuery &sum =
                st.run(QStringLiteral("SELECT SUM(ENTRADA), SUM(SAIDA) FROM ESTFIC WHERE CODIGO = ?"), {it.codigo});
            sum.next();
            const double saldo = roundDecimal(numberOr0(sum.value(0)) - numberOr0(sum.value(1)), 3);
            sum.finish();
            st.run(QStringLiteral("INSERT INTO ESTFIC (ID, CODIGO, DATA, HISTORICO, ENTRADA, NFISCAL, PEDIDO, VALOR) "
                                  "VALUES (GEN_ID(ESTFIC, 1), ?, ?, ?, ?, ?, ?, ?)"),
                   {it.codigo, kDay, historico, it.quantidade, n, 7, it.valor});
            if (it.quantidade + saldo != 0)
                medio = (medio * saldo + it.quantidade * it.valor) / (it.quantidade + saldo);
            st.run(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = COALESCE(ESTGERAL, 0) + ?, MEDIO = ?, CUSTO = ?, "
                                  "VALOR = ? WHERE ID = ?"),
                   {it.quantidade, medio, it.valor, *it.vendedor, id});
        }
    } catch (...) {
        c.rollback();
        throw;
    }
    if (!c.commit())
        throw DbError(c.lastError().text());
}

// The three ways in turn for each invoice, so that none gets the warmer cache. Returns
// rules / bare with each statement prepared where it runs: the same statements as the
// rules issue, without the wrapper and with the identifier drawn inside the INSERT.
double measure(Database &db, const QString &where, const QStringList &codes, int itemCount, int invoices)
{
    const auto warm = invoiceItems(codes, 20, 1); // the statements and the cache
    postByRules(db, 0, warm);
    postBare(db, 0, warm, true);
    qint64 rulesNs = 0, reusedNs = 0, eachNs = 0;
    QElapsedTimer timer;
    for (int n = 1; n <= invoices; ++n) {
        const auto items = invoiceItems(codes, itemCount, 20090102 + n);
        timer.start();
        postByRules(db, n, items);
        rulesNs += timer.nsecsElapsed();
        timer.start();
        postBare(db, n, items, false);
        eachNs += timer.nsecsElapsed();
        timer.start();
        postBare(db, n, items, true);
        reusedNs += timer.nsecsElapsed();
    }
    auto ms = [&](qint64 ns) { return QString::number(ns / 1e6 / invoices, 'f', 1); };
    const double ratio = double(rulesNs) / double(eachNs);
    out() << where << ": " << invoices << " invoices of " << itemCount << " items, ms per invoice: rules "
          << ms(rulesNs) << ", bare SQL " << ms(eachNs) << " (ratio " << QString::number(ratio, 'f', 2)
          << "), bare SQL with its statements prepared once " << ms(reusedNs) << " (ratio "
          << QString::number(double(rulesNs) / double(reusedNs), 'f', 2) << ")" << Qt::endl;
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
            ratio = measure(db, QStringLiteral("embedded"), codes, itemCount, invoices);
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
