// Invoices on a shared database, through a real Firebird server on loopback: stations
// posting invoices of the same products at once, and a station killed in the middle of one.
#include "FirebirdServer.h"
#include "FixtureRows.h"
#include "Stations.h"
#include "TestDatabase.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "data/NumberFormat.h"
#include "data/Regional.h"
#include "invoices/Invoice.h"
#include "stock/Posting.h"

#include "data/Row.h"
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>

using namespace tavrin;
using namespace tavrin::test;

namespace {

const QStringList kCodes{QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003")};
const char *kPasswordVariable = "TAVRIN_TEST_SERVER_PASSWORD";

InvoiceItem item(const QString &code, double qty, double cost)
{
    InvoiceItem i;
    i.codigo = code;
    i.quantidade = qty;
    i.valor = cost;
    return i;
}

// The invoice a station posts the n-th time: every product once, in an order that turns
// with n, so that stations also meet on their second and third products.
std::vector<InvoiceItem> invoiceOf(int station, int n)
{
    std::vector<InvoiceItem> items;
    for (int k = 0; k < kCodes.size(); ++k)
        items.push_back(item(kCodes[(n + k) % kCodes.size()], 1.0 + (n + k) % 4 * 0.5, 1.0 + station + k * 0.25));
    return items;
}

struct ServedDatabase {
    FirebirdServer server;
    QString name;

    bool start(QString *error)
    {
        if (!server.start(error))
            return false;
        const QString file = server.dataDir() + QStringLiteral("/notas.fdb");
        createDatabase(file, QString::fromLatin1(TestDatabase::kInitialPassword));
        name = server.address() + u':' + file;
        Database db;
        open(db);
        for (const QString &code : kCodes)
            insertProduct(db, code, {{QStringLiteral("MEDIO"), 0.0}, {QStringLiteral("ESTGERAL"), 0.0}});
        return true;
    }
    void open(Database &db) const { db.open(name, server.user(), server.password()); }
};

// Run as a child process: posts one invoice of five items and, before the fourth, says so
// on its output and waits to be killed.
int postAndWait(const QString &name)
{
    try {
        Database db;
        db.open(name, QStringLiteral("SYSDBA"), qEnvironmentVariable(kPasswordVariable));
        InvoiceHeader h{
            QStringLiteral("9"), QStringLiteral("15/01/09"), QStringLiteral("MORTA"), QStringLiteral("0"), {}, {}};
        std::vector<InvoiceItem> items;
        for (int i = 0; i < 5; ++i)
            items.push_back(item(kCodes[i % kCodes.size()], 1, 2));
        postInvoice(db, InvoiceKind::Entrada, h, items, QDate(2009, 1, 20), [](int index) {
            if (index == 3) {
                std::fputs("READY\n", stdout);
                std::fflush(stdout);
                QThread::sleep(120);
            }
        });
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 1; // never reached while the parent kills it
}

} // namespace

class TestInvoiceServer : public QObject {
    Q_OBJECT

private slots:
    void stationsPostingAtOnceLoseNothing()
    {
        ServedDatabase served;
        QString error;
        if (!served.start(&error))
            QFAIL(qPrintable(QStringLiteral("servidor Firebird: ") + error));

        constexpr int kStations = 2;
        constexpr int kInvoices = 60;
        std::atomic<int> stationNumber{0};
        const QStringList failures = runStations(kStations, served.server, served.name, 0, [&](Database &db) {
            const int s = stationNumber++;
            for (int n = 0; n < kInvoices; ++n) {
                InvoiceHeader h{QString::number(n),  QStringLiteral("15/01/09"), QString::number(s),
                                QStringLiteral("7"), QStringLiteral("0"),        {}};
                postInvoice(db, n % 5 == 4 ? InvoiceKind::Saida : InvoiceKind::Entrada, h, invoiceOf(s, n),
                            QDate(2009, 1, 20));
            }
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));

        // Replay every product's card in ID order: the stock and the average must be what
        // the rows, posted one after the other, give.
        Database db;
        served.open(db);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTFIC")).toInt(),
                 kStations * kInvoices * int(kCodes.size()));
        for (const QString &code : kCodes) {
            double saldo = 0, medio = 0;
            for (const Record &r : db.select(
                     QStringLiteral("SELECT ENTRADA, SAIDA, VALOR FROM ESTFIC WHERE CODIGO = ? ORDER BY ID"), {code})) {
                if (!r.value(0).isNull()) {
                    if (const auto m =
                            mediaPonderada(medio, roundDecimal(saldo, 3), r.value(0).toDouble(), r.value(2).toDouble()))
                        medio = *m;
                    saldo += r.value(0).toDouble();
                } else {
                    saldo -= r.value(1).toDouble();
                }
            }
            const Record p =
                db.select(QStringLiteral("SELECT ESTGERAL, MEDIO FROM PRODUTOS WHERE CODIGO = ?"), {code}).front();
            QVERIFY2(qAbs(p.value(0).toDouble() - saldo) < 1e-9, qPrintable(code));
            QVERIFY2(qAbs(p.value(1).toDouble() - medio) < 1e-9 * qMax(1.0, medio), qPrintable(code));
        }
    }

    // The station dies with three of five items written: none of them stays, and the
    // products it had locked take the next invoice.
    void stationKilledInTheMiddleLeavesNothing()
    {
        ServedDatabase served;
        QString error;
        if (!served.start(&error))
            QFAIL(qPrintable(QStringLiteral("servidor Firebird: ") + error));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kPasswordVariable), served.server.password());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--post-and-wait"), served.name});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.contains("READY") && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        QVERIFY2(said.contains("READY"), child.readAllStandardError().constData());
        child.kill();
        QVERIFY(child.waitForFinished());

        Database db;
        served.open(db);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTFIC")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(ESTGERAL) FROM PRODUTOS")).toDouble(), 0.0);
        InvoiceHeader h{QStringLiteral("10"), QStringLiteral("15/01/09"), QString(), QStringLiteral("0"), {}, {}};
        postInvoice(db, InvoiceKind::Entrada, h, invoiceOf(0, 0), QDate(2009, 1, 20));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTFIC")).toInt(), int(kCodes.size()));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Regional::setCurrent(Regional::brazilian());
    if (argc > 2 && qstrcmp(argv[1], "--post-and-wait") == 0)
        return postAndWait(QString::fromLocal8Bit(argv[2]));
    TestInvoiceServer tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_invoiceserver.moc"
