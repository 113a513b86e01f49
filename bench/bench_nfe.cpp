// An NF-e of 990 items (the layout's most) from a supplier whose codes are all linked: read,
// matched and posted with its key, against posting the same items through the invoice rules
// alone, on the same database, alternately.
//
//   tavrin-bench nfe [--database FILE] [--products N] [--rows N] [--runs N]
//
// A given database is copied first: the benchmark posts into its copy only.
#include "Bench.h"

#if TAVRIN_BENCH_SERVER
#include "NfeFixture.h"
#endif

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "invoices/nfe/NfeImport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

using namespace tavrin;
using bench::out;

#if TAVRIN_BENCH_SERVER
// The query for product codes below repeats this number in its ROWS clause, so the two have to
// change together.
constexpr int kItems = 990;
constexpr int kSupplier = 990001;

// Each number gives a different document: numero also goes into cNF, which stays eight digits long
// (1 gives 10000001). The codes F-0 to F-989 must match the CPROD values that nfeBench links, or
// the items would not be found by their links.
test::NfeFixture documentOf(int numero)
{
    test::NfeFixture f;
    f.numero = numero;
    f.dhEmi = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("T09:00:00-03:00"); // arrived today
    f.cNF = QString::number(10000000 + numero);
    for (int i = 0; i < kItems; ++i) {
        test::NfeFixtureItem it;
        it.cProd = QStringLiteral("F-%1").arg(i);
        it.xProd = QStringLiteral("ITEM DE TESTE %1").arg(i);
        // Quantities cycle from 1 to 7: item 0 has 1.0000, item 6 has 7.0000 and item 7 has 1.0000
        // again.
        it.qCom = QStringLiteral("%1.0000").arg(1 + i % 7);
        it.vUnCom = QStringLiteral("2.5000000000");
        it.vProd = QStringLiteral("%1.50").arg((1 + i % 7) * 2);
        // Every third item carries IPI, 330 of the 990; the others leave the field empty.
        it.vIPI = i % 3 == 0 ? QStringLiteral("0.25") : QString();
        f.items.push_back(it);
    }
    return f;
}

int nfeBench(const QStringList &args)
{
    // Declared before db, so it is destroyed after it: the connection is gone before the directory
    // and the database in it are removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nfe.fdb"));
    if (!bench::prepareDatabase(args, file, 5000, 100000))
        return 1;
    const int runs = bench::option(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt();
    Database db;
    db.open(file, QStringLiteral("SYSDBA"), QString());

    QStringList codes;
    for (const auto &r : db.select(QStringLiteral("SELECT CODIGO FROM PRODUTOS ORDER BY ID ROWS 990")))
        codes << r.value(0).toString();
    if (codes.size() < kItems) {
        out() << "nfe: the database needs " << kItems << " products\n";
        return 1;
    }
    // The supplier and its links are written in one unit, before any timing. The CNPJ must be that
    // of the document's issuer, because supplierByDocument looks the supplier up by it in each
    // run.
    db.unit([&](Tx &tx) {
        tx.insert(QStringLiteral("FORNECEDOR"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Forne"))},
                                                 {QStringLiteral("CODIGO"), kSupplier},
                                                 {QStringLiteral("NOME"), QStringLiteral("FORNECEDOR DE TESTE")},
                                                 {QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81")}});
        for (int i = 0; i < kItems; ++i)
            tx.insert(QStringLiteral("NFEVINCULO"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("NFEVINCULO"))},
                                                     {QStringLiteral("FORNE"), kSupplier},
                                                     {QStringLiteral("CPROD"), QStringLiteral("F-%1").arg(i)},
                                                     {QStringLiteral("PROD"), codes[i]},
                                                     {QStringLiteral("FATOR"), 1.0}});
    });

    // Alternately, so that both see a card of the same length: the document read, matched
    // and posted with its key; then its items posted through the invoice rules alone.
    const QDate today = QDate::currentDate();
    // Best times start at a huge value so that the first run replaces them.
    double readMs = 1e300, matchMs = 1e300, importMs = 1e300, postMs = 1e300;
    for (int run = 0; run < runs; ++run) {
        // The XML is built before the timer starts, so writing the document is not counted as
        // reading it.
        const QByteArray xml = documentOf(run + 1).xml();
        QElapsedTimer t;
        t.start();
        const NfeDocument doc = readNfe(xml);
        // The timer runs on through all three stages, so read and matched are both counted from
        // the same start. With read at 40 ms, matched at 100 ms and the end at 900 ms, matching
        // took 60 ms and importMs is the whole 900 ms.
        const double read = t.nsecsElapsed() / 1e6;
        const int fornecedor = supplierByDocument(db, doc.emitente.document()).value_or(0);
        const std::vector<ItemMatch> matches = matchIncoming(db, fornecedor, doc);
        const std::vector<InvoiceItem> items = invoiceItemsOf(InvoiceKind::Entrada, doc, matches);
        const double matched = t.nsecsElapsed() / 1e6;
        InvoiceHeader h{
            QString::number(doc.numero), formatDate(doc.emissao), QString(), QString::number(fornecedor), {},
            QStringLiteral("0")};
        postImportedInvoice(db, InvoiceKind::Entrada, h, items,
                            {doc.chave, doc.numero, doc.serie, doc.emissao, QStringLiteral("BENCH")}, {}, today);
        // Each minimum is kept on its own, so the printed times can come from different runs.
        importMs = std::min(importMs, t.nsecsElapsed() / 1e6);
        readMs = std::min(readMs, read);
        matchMs = std::min(matchMs, matched - read);

        t.restart();
        // Numbers from 100000 keep these invoices apart from the imported ones, which count up
        // from 1. The items are those matched above, so both ways post the same list.
        InvoiceHeader plain{QString::number(100000 + run),
                            formatDate(today),
                            QString(),
                            QString::number(kSupplier),
                            {},
                            QStringLiteral("0")};
        postInvoice(db, InvoiceKind::Entrada, plain, items, today);
        postMs = std::min(postMs, t.nsecsElapsed() / 1e6);
    }
    out() << "nfe: " << kItems << " items, best of " << runs << " runs\n";
    out() << "nfe: read " << formatNumber(QStringLiteral("0.0"), readMs) << " ms, match "
          << formatNumber(QStringLiteral("0.0"), matchMs) << " ms, import+post "
          << formatNumber(QStringLiteral("0.0"), importMs) << " ms, postInvoice alone "
          << formatNumber(QStringLiteral("0.0"), postMs) << " ms\n";
    // The import side includes reading and matching: 900 ms against 600 ms prints 1.50.
    out() << "nfe ratio " << formatNumber(QStringLiteral("0.00"), importMs / postMs) << "\n";
    return 0;
}
#else
// Same name and signature as the full version, so the registration below serves both builds; it
// returns 1 because nothing was measured.
int nfeBench(const QStringList &)
{
    out() << "nfe: built without the test support that writes its NF-e\n";
    return 1;
}
#endif

} // namespace

TAVRIN_BENCH("nfe", nfeBench)
