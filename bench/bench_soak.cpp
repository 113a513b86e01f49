// Soak run: several station processes against a private Firebird server on loopback for N
// minutes, each doing entries and exits of single products, product edits and report reads,
// and logging every posting it tried and every one that was acknowledged. At the end: each
// acknowledged posting is on the card exactly once, nothing unacknowledged is there at all,
// and each product's ESTGERAL changed by exactly the sum of its acknowledged postings.
//
//   tavrin-bench soak [--minutes N] [--stations S] [--products P]
//
// The last line is "soak: P postings, E errors, D differences"; the exit code is 0 only
// when E and D are 0. Each station is this program again ("soak-station"), with the
// server's password in its environment, never on its command line.
#include "Bench.h"

#if TAVRIN_BENCH_SERVER
#include "FirebirdServer.h"
#endif

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/NumberFormat.h"
#include "stock/CardBalance.h"
#include "stock/Posting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

using namespace tavrin;

// The parent run sets this variable in the environment of its station processes and soakStation
// reads it back, so both sides must go on using this one constant.
constexpr const char *kPasswordVariable = "TAVRIN_SOAK_PASSWORD";

// Maps a zero-based index to a six-digit code: 0 gives "000001" and 39 gives "000040". soakBench
// creates its products with it and the stations draw from it, so a station given the same
// --products value hits only codes that exist.
QString productCode(int i)
{
    return QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
}

// One station: works until the deadline, one log line per event, flushed as written.
//   T station seq code kind qty   (about to post)
//   A station seq                 (acknowledged: the posting returned)
//   E station seq|- text          (refused or failed after its retries)
int soakStation(const QStringList &args)
{
    const QString name = bench::option(args, QStringLiteral("--database"));
    const int station = bench::option(args, QStringLiteral("--station")).toInt();
    const int products = bench::option(args, QStringLiteral("--products"), QStringLiteral("40")).toInt();
    const qint64 seconds = bench::option(args, QStringLiteral("--seconds"), QStringLiteral("60")).toLongLong();
    QFile logFile(bench::option(args, QStringLiteral("--log")));
    // The log is the only account of what the station tried, so without it the station ends before
    // it touches the database.
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 1;
    QTextStream log(&logFile);
    // The flush after each line hands it to the system at once, so the lines written before a
    // sudden end of the process can still be read by the parent.
    auto line = [&](const QString &text) {
        log << text << '\n';
        log.flush();
    };
    Database db;
    try {
        db.open(name, QStringLiteral("SYSDBA"), qEnvironmentVariable(kPasswordVariable));
    } catch (const Error &e) {
        // The parent splits the log at newlines, so a message of several lines has to be folded
        // into one; otherwise its tail would be parsed as separate events.
        line(QStringLiteral("E %1 - %2").arg(station).arg(QString(e.text()).replace(u'\n', u' ')));
        return 1;
    }
    // The seed depends only on the station number, so each station draws its own sequence and
    // draws it again in another run: station 1 starts from 7936, station 2 from 15855.
    QRandomGenerator rng(quint32(station) * 7919u + 17u);
    const QDeadlineTimer deadline(seconds * 1000);
    int seq = 0;
    // The deadline is looked at only between actions. One that has begun runs to its end, so a
    // station can finish somewhat after its time.
    while (!deadline.hasExpired()) {
        // Out of 100 draws, 0-44 are entries, 45-79 exits, 80-89 product edits, 90-98 the balance
        // and card of one product, and 99 the balances over the whole card.
        const int action = int(rng.bounded(100));
        const QString code = productCode(int(rng.bounded(products)));
        try {
            if (action < 80) {
                const bool entry = action < 45;
                // The quantity runs from 1 to 10.75 in steps of 0.25; a draw of 5 gives 2.25. Such
                // values also pass through the text of the log unchanged.
                const double qty = 1 + rng.bounded(40) / 4.0; // quarters: sums stay exact
                // The number goes up before the attempt and is not reused after a failure, so
                // station and number together name a single attempt.
                ++seq;
                CardRow row;
                row.codigo = code;
                row.data = QDate::currentDate();
                // This text is the link between a card row and the log: the final check takes
                // "station seq" back out of it, so its form must stay in step with the query and
                // the key parsing in soakBench.
                row.historico = QStringLiteral("SOAK %1 %2").arg(station).arg(seq);
                row.valor = 2.5;
                // Written before the posting starts, so that a row which reaches the card without
                // an acknowledgement can still be matched to its attempt and reported.
                line(QStringLiteral("T %1 %2 %3 %4 %5").arg(station).arg(seq).arg(code, entry ? "E" : "S").arg(qty));
                // The inner handler keeps the sequence number in the error line. In the outer one
                // the failure could no longer be told from that of an edit or a read.
                try {
                    if (entry) {
                        EntryValues v;
                        v.custo = 1 + rng.bounded(1000) / 100.0;
                        v.saldo = SaldoEstoque(db, code, QDate::currentDate());
                        LancarEntrada(db, row, qty, v);
                    } else {
                        LancarSaida(db, row, qty);
                    }
                    // Reached only when the posting call has returned without throwing. From here
                    // on the final check demands exactly one card row for it.
                    line(QStringLiteral("A %1 %2").arg(station).arg(seq));
                } catch (const Error &e) {
                    line(
                        QStringLiteral("E %1 %2 %3").arg(station).arg(seq).arg(QString(e.text()).replace(u'\n', u' ')));
                }
            } else if (action < 90) {
                // The edit competes with the postings for the same product rows but leaves
                // ESTGERAL out of its columns, so the expected stock needs no correction for it.
                db.unit([&](Tx &tx) {
                    tx.update(QStringLiteral("PRODUTOS"),
                              {{QStringLiteral("NOME"), QStringLiteral("PRODUTO %1 EDITADO %2").arg(code).arg(station)},
                               {QStringLiteral("VALOR"), 10 + rng.bounded(5000) / 100.0}},
                              QStringLiteral("CODIGO"), code);
                });
            } else if (action < 99) {
                (void)SaldoEstoque(db, code, QDate::currentDate());
                (void)db.select(QStringLiteral("SELECT DATA, HISTORICO, ENTRADA, SAIDA FROM ESTFIC WHERE CODIGO = ? "
                                               "ORDER BY DATA, ID"),
                                {code});
            } else {
                (void)cardBalancesAt(db, QDate::currentDate());
            }
        } catch (const Error &e) {
            // The "-" stands where the sequence number would be, as this error belongs to no
            // posting. The loop goes on, and the parent still counts the line as an error.
            line(QStringLiteral("E %1 - %2").arg(station).arg(QString(e.text()).replace(u'\n', u' ')));
        }
    }
    return 0;
}

// One attempt as read back from a station log. The quantity is positive for an entry and negative
// for an exit, so it can be added straight to the expected stock. It stays unacknowledged until an
// A line with the same key is met.
struct Posting {
    QString code;
    double signedQty = 0;
    bool acknowledged = false;
};

// Runs the whole soak in order: start the server, create the products, note their stock, run the
// stations side by side, then compare their logs with the database. The comparison starts after
// the waits on the stations, because it reads logs and tables that they write.
int soakBench(const QStringList &args)
{
#if !TAVRIN_BENCH_SERVER
    Q_UNUSED(args);
    QTextStream(stderr) << "soak precisa do servidor de teste (compile com os testes)\n";
    return 1;
#else
    QTextStream out(stdout);
    const double minutes = bench::option(args, QStringLiteral("--minutes"), QStringLiteral("10")).toDouble();
    const int stations = std::max(1, bench::option(args, QStringLiteral("--stations"), QStringLiteral("8")).toInt());
    const int products = std::max(1, bench::option(args, QStringLiteral("--products"), QStringLiteral("40")).toInt());

    test::FirebirdServer server;
    QString error;
    if (!server.start(&error)) {
        QTextStream(stderr) << "servidor Firebird: " << error << "\n";
        return 1;
    }
    // The database is created through its plain path, while this process and the stations connect
    // through address and path, so that their work goes over the server.
    const QString file = server.dataDir() + QStringLiteral("/soak.fdb");
    const QString name = server.address() + u':' + file;
    QHash<QString, double> startStock;
    try {
        createDatabase(file, QStringLiteral("SOAK1"));
        Database db;
        db.open(name, server.user(), server.password());
        // Each product starts from a different stock, 100 times its index: index 3 has code
        // "000004" and starts at 300.
        db.unit([&](Tx &tx) {
            for (int i = 0; i < products; ++i)
                tx.insert(QStringLiteral("PRODUTOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("PRODUTO"))},
                                                       {QStringLiteral("CODIGO"), productCode(i)},
                                                       {QStringLiteral("NOME"), QStringLiteral("PRODUTO %1").arg(i)},
                                                       {QStringLiteral("ESTGERAL"), 100.0 * i}});
        });
        // The starting stock is read back from the table instead of being computed again. Codes
        // are trimmed here and in the final check, so padding cannot keep two equal codes apart.
        for (const Record &r : db.select(QStringLiteral("SELECT CODIGO, ESTGERAL FROM PRODUTOS")))
            startStock.insert(r.value(0).toString().trimmed(), r.value(1).toDouble());
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }

    // The directory is removed with its logs when this object goes out of scope, so it has to
    // outlive both the stations and the reading of their logs.
    QTemporaryDir logs;
    // A fraction of a minute is allowed: 0.5 gives 30 seconds. Zero or a very small value still
    // gives one second.
    const qint64 seconds = qMax<qint64>(1, qint64(minutes * 60));
    out << "soak: " << stations << " stations, " << products << " products, " << seconds << " s on " << server.address()
        << Qt::endl;
    std::vector<std::unique_ptr<QProcess>> running;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPasswordVariable), server.password());
    for (int s = 1; s <= stations; ++s) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The first argument takes the child through main to soakStation. Numbering from 1 gives
        // each station its own seed, log file and posting keys.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("soak-station"), QStringLiteral("--database"), name, QStringLiteral("--station"),
                  QString::number(s), QStringLiteral("--products"), QString::number(products),
                  QStringLiteral("--seconds"), QString::number(seconds), QStringLiteral("--log"),
                  logs.filePath(QStringLiteral("station%1.log").arg(s))});
        running.push_back(std::move(p));
    }
    int crashed = 0;
    // The stations run at the same time, so the first wait takes up most of the run and the later
    // ones are usually short. The extra 300 seconds leave room for actions begun just before the
    // deadline.
    for (auto &p : running) {
        p->waitForFinished(int((seconds + 300) * 1000));
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            ++crashed;
    }

    // What the stations say happened.
    QHash<QString, Posting> postings; // "station seq"
    // Starts from the stations that ended badly, and the E lines are added to it. A station that
    // cannot connect therefore counts twice, once for its exit code and once for its line.
    int errors = crashed;
    QStringList errorSamples;
    for (int s = 1; s <= stations; ++s) {
        QFile f(logs.filePath(QStringLiteral("station%1.log").arg(s)));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // Empty parts are dropped, so each line has at least a first word and w[0] is valid below.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &l : lines) {
            const QStringList w = l.split(u' ');
            // "T 3 17 000005 S 2.25" is stored under "3 17" with code "000005" and quantity -2.25.
            // The size test passes over a line cut off before its last field.
            if (w.size() >= 6 && w[0] == u"T") {
                Posting p;
                p.code = w[3];
                p.signedQty = (w[4] == u"E" ? 1 : -1) * w[5].toDouble();
                postings.insert(w[1] + u' ' + w[2], p);
            } else if (w.size() >= 3 && w[0] == u"A") {
                // The index operator would create an empty posting for an unknown key, but a
                // station writes the T line before the A line in the same log, so the entry is
                // already there.
                postings[w[1] + u' ' + w[2]].acknowledged = true;
            } else if (w[0] == u"E") {
                ++errors;
                if (errorSamples.size() < 5)
                    errorSamples << l;
            }
        }
    }

    // What the database holds.
    int differences = 0;
    int acknowledged = 0;
    QStringList differenceSamples;
    // Counts every difference but keeps the text of the first ten, so a badly failed run still
    // prints a short report.
    auto differ = [&](const QString &what) {
        ++differences;
        if (differenceSamples.size() < 10)
            differenceSamples << what;
    };
    try {
        Database db;
        db.open(name, server.user(), server.password());
        QHash<QString, int> onCard;
        QHash<QString, double> cardQty;
        for (const Record &r : db.select(QStringLiteral("SELECT HISTORICO, CODIGO, ENTRADA, SAIDA FROM ESTFIC "
                                                        "WHERE HISTORICO STARTING WITH 'SOAK '"))) {
            // Drops the five characters of "SOAK ", so "SOAK 3 17" becomes "3 17", the key used
            // for the logs.
            const QString key = r.value(0).toString().mid(5).trimmed();
            onCard[key] += 1;
            // Entry minus exit gives the same sign as signedQty. With several rows under one key
            // the last one wins, which does no harm because the quantity is compared only when the
            // count is 1.
            cardQty[key] = r.value(2).toDouble() - r.value(3).toDouble();
            if (!postings.contains(key) || postings.value(key).code != r.value(1).toString().trimmed())
                differ(QStringLiteral("card row %1 of %2 that no station posted").arg(key, r.value(1).toString()));
        }
        // Begins as the starting stock and takes in acknowledged postings only. From 300, an entry
        // of 2.5 and an exit of 1.25 give 301.25.
        QHash<QString, double> expected = startStock;
        for (auto it = postings.cbegin(); it != postings.cend(); ++it) {
            // A key with no card row gives 0 here, which is how a lost posting shows up.
            const int n = onCard.value(it.key());
            if (it->acknowledged) {
                ++acknowledged;
                expected[it->code] += it->signedQty;
                if (n != 1)
                    differ(QStringLiteral("acknowledged %1 is on the card %2 times").arg(it.key()).arg(n));
                else if (roundDecimal(cardQty.value(it.key()), 6) != roundDecimal(it->signedQty, 6))
                    differ(QStringLiteral("acknowledged %1 has another quantity on the card").arg(it.key()));
            } else if (n != 0) {
                // This also catches a posting that reported an error and was stored all the same.
                // If it moved the counter too, the product check below reports a second
                // difference.
                differ(QStringLiteral("unacknowledged %1 is on the card").arg(it.key()));
            }
        }
        for (const Record &r : db.select(QStringLiteral("SELECT CODIGO, ESTGERAL FROM PRODUTOS"))) {
            const QString code = r.value(0).toString().trimmed();
            // Rounding both sides to six places keeps tiny floating-point residue from counting as
            // a difference. Products without postings are compared too and must still have their
            // starting stock.
            if (roundDecimal(r.value(1).toDouble(), 6) != roundDecimal(expected.value(code), 6))
                differ(QStringLiteral("%1: ESTGERAL %2, expected %3")
                           .arg(code)
                           .arg(r.value(1).toDouble())
                           .arg(expected.value(code)));
        }
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        // A check that breaks off part way has proved nothing, so it counts as an error and the
        // run cannot end with 0.
        ++errors;
    }
    for (const QString &s : errorSamples)
        out << "  error: " << s << Qt::endl;
    for (const QString &s : differenceSamples)
        out << "  difference: " << s << Qt::endl;
    if (crashed)
        out << "  " << crashed << " station process(es) did not end cleanly" << Qt::endl;
    // The postings figure counts acknowledged ones only; refused attempts appear among the errors.
    out << "soak: " << acknowledged << " postings, " << errors << " errors, " << differences << " differences"
        << Qt::endl;
    return errors == 0 && differences == 0 ? 0 : 1;
#endif
}

} // namespace

// The station needs a registered name as well, because the child process is dispatched by main
// like any other benchmark.
TAVRIN_BENCH("soak", soakBench)
TAVRIN_BENCH("soak-station", soakStation)
