// The shared-database guide followed on a private server on loopback: the database made
// through the server, two stations connecting with the address and password the guide tells
// them to write, a posting seen by both, and a backup and restore through the server.
#include "AdminRun.h"
#include "FirebirdServer.h"
#include "FixtureRows.h"

#include "data/Database.h"
#include "data/Regional.h"
#include "data/Settings.h"
#include "maintenance/Backup.h"
#include "shell/Session.h"
#include "stock/Posting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// What the guide has every computer write in its Tavrin.ini.
void writeIni(Settings &s, const FirebirdServer &server, const QString &file)
{
    // The defaults are written first so that the three values set below are the ones that stand,
    // whatever the defaults contain.
    s.writeDefaults();
    s.setValue(QStringLiteral("Banco/Usuario"), QStringLiteral("SYSDBA"));
    s.setValue(QStringLiteral("Banco/Senha"), server.password());
    s.setValue(QStringLiteral("Banco/Arquivo"), file);
}

// A card row with fixed details, dated today so that balances asked for as of today include it.
// The quantity is not part of it but goes to the posting call, and the same row serves for goods
// going out as well as coming in.
CardRow entry(const QString &code)
{
    CardRow r;
    r.codigo = code;
    r.data = QDate::currentDate();
    r.historico = QStringLiteral("NOTA 12");
    r.pedido = 3;
    return r;
}

} // namespace

// Each test starts its own server and uses temporary home folders, so neither depends on what the
// other left behind.
class TestSharedDatabase : public QObject {
    Q_OBJECT
private slots:
    void guideEndToEnd()
    {
        Regional::setCurrent(Regional::brazilian());
        FirebirdServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // The path as the server sees it. Server and test share this computer, so the test can
        // also look at the file directly.
        const QString file = server.dataDir() + QStringLiteral("/ESTFBBREN12.FDB");

        // On the server's computer: the database made through the server.
        QTemporaryDir serverHome;
        Settings serverSettings(serverHome.path());
        writeIni(serverSettings, server, file);
        // Blanks just the password in otherwise complete settings, so the refusal below can be put
        // down to that alone. The second writeIni() call puts it back.
        serverSettings.setValue(QStringLiteral("Banco/Senha"), QString());
        AdminRun made = runAdmin(serverHome.path(),
                                 {QStringLiteral("create-database"), QStringLiteral("--server"), server.address(),
                                  QStringLiteral("--initial-password"), QStringLiteral("MESTRE1")});
        QCOMPARE(made.code, 1); // without the SYSDBA password the guide's step is refused, clearly
        QVERIFY2(made.output().contains(QLatin1String("Banco/Senha")), qPrintable(made.output()));
        writeIni(serverSettings, server, file);
        made = runAdmin(serverHome.path(),
                        {QStringLiteral("create-database"), QStringLiteral("--server"), server.address(),
                         QStringLiteral("--initial-password"), QStringLiteral("MESTRE1")});
        QVERIFY2(made.code == 0, qPrintable(made.output()));
        QVERIFY(QFileInfo::exists(file));
        // A third run with everything in order must still fail, now because the database exists.
        // The first two runs differ only in the password setting, this one in finding the file
        // there.
        made =
            runAdmin(serverHome.path(), {QStringLiteral("create-database"), QStringLiteral("--server"),
                                         server.address(), QStringLiteral("--initial-password"), QStringLiteral("X")});
        QVERIFY2(made.code != 0, "an existing database was made again");

        // Two stations: the address in SetupRede.Ini, the password in Tavrin.ini.
        QTemporaryDir homeA, homeB;
        // Separate home folders stand in for two computers. Both get the same database settings
        // and the same server address.
        Settings a(homeA.path()), b(homeB.path());
        writeIni(a, server, file);
        writeIni(b, server, file);
        writeServerAddress(a.filePath(QStringLiteral("SetupRede.Ini")), server.address());
        writeServerAddress(b.filePath(QStringLiteral("SetupRede.Ini")), server.address());
        Database dbA, dbB;
        Session sessionA(a, dbA), sessionB(b, dbB);
        bool fellBack = false;
        // Any trouble reaching the server is recorded and answered with Abort. Without the flag, a
        // session that met a failure on the way could go unnoticed.
        sessionA.onServerFailure = [&](const QString &) {
            fellBack = true;
            return Session::FailureChoice::Abort;
        };
        // The copied handler captures the same flag by reference, so fellBack covers both
        // stations.
        sessionB.onServerFailure = sessionA.onServerFailure;
        QCOMPARE(sessionA.open(), Session::Result::Connected);
        QCOMPARE(sessionB.open(), Session::Result::Connected);
        QVERIFY(!fellBack);
        // Firebird's remote form, "address:path", shows that the connection goes through the
        // server and not straight to the file.
        QCOMPARE(dbA.databaseName(), server.address() + u':' + file);

        insertProduct(dbA, QStringLiteral("000001"), {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO")}});
        // Station A brings in 12 and station B takes out 2.5, leaving 9.5. The balance is then
        // read through B and the total in the product's row through A, so each station has to see
        // the other's posting.
        LancarEntrada(dbA, entry(QStringLiteral("000001")), 12, {});
        LancarSaida(dbB, entry(QStringLiteral("000001")), 2.5);
        QCOMPARE(SaldoEstoque(dbB, QStringLiteral("000001"), QDate::currentDate()), 9.5);
        QCOMPARE(dbA.scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000001'")).toDouble(), 9.5);

        // Backup from a station, through the server; restore refused while a station works.
        const QString fbk = homeA.filePath(QStringLiteral("copia.fbk"));
        const AdminRun backup = runAdmin(homeA.path(), {QStringLiteral("backup"), QStringLiteral("--to"), fbk});
        QVERIFY2(backup.code == 0, qPrintable(backup.output()));
        QVERIFY(backup.output().contains(QStringLiteral("Cópia de segurança conferida")));
        const DatabaseTarget target{dbA.databaseName(), QStringLiteral("SYSDBA"), server.password()};
        // The two are dbA and dbB. The backup has finished and must not have left a connection of
        // its own behind.
        QCOMPARE(attachmentsOfOthers(target), 2);
        // Refused because both stations are still attached; the message has to say that the
        // database is in use.
        AdminRun restore = runAdmin(homeA.path(), {QStringLiteral("restore"), fbk});
        QVERIFY2(restore.code != 0 && restore.output().contains(QLatin1String("em uso")), qPrintable(restore.output()));

        // Takes the live balance to 8.5 while the backup holds 9.5, so the checks below can tell
        // the restored database from the one it replaced.
        LancarSaida(dbB, entry(QStringLiteral("000001")), 1); // after the backup
        // Both connections have to go before the restore, which was refused above while they were
        // open.
        dbA.close();
        dbB.close();
        restore = runAdmin(homeA.path(), {QStringLiteral("restore"), fbk});
        QVERIFY2(restore.code == 0, qPrintable(restore.output()));
        // The replaced database is kept beside the new one under this suffix. It is opened below
        // to show that it still has the later posting: 8.5 there against 9.5 in the restored one.
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".anterior")));
        QCOMPARE(sessionA.open(), Session::Result::Connected);
        QCOMPARE(SaldoEstoque(dbA, QStringLiteral("000001"), QDate::currentDate()), 9.5);
        Database previous;
        previous.open(server.address() + u':' + file + QStringLiteral(".anterior"), QStringLiteral("SYSDBA"),
                      server.password());
        QCOMPARE(SaldoEstoque(previous, QStringLiteral("000001"), QDate::currentDate()), 8.5);
        previous.close();

        // A station that attaches while the server's database is being replaced: the restore
        // does not happen and the database is as it was.
        LancarSaida(dbA, entry(QStringLiteral("000001")), 0.5);
        // The posting just above left 9.5 - 0.5 = 9.0, a figure the backup does not have. Closing
        // dbA leaves nobody attached, so the restore can get past its check for other users.
        dbA.close();
        Database station;
        QString failure;
        try {
            // The callback receives the restore's progress lines as it works. Connecting at the
            // line that announces the replacement puts the new station in at the critical moment,
            // after the restore has already begun.
            restoreDatabase(fbk, target, [&](const QString &line) {
                if (line.startsWith(QLatin1String("Substituindo")))
                    station.open(target.name, target.user, target.password);
            });
        } catch (const Error &e) {
            failure = e.text();
        }
        // Had the restore gone through without an error, failure would still be empty and this
        // check would fail.
        QVERIFY2(failure.startsWith(QStringLiteral("A restauração não foi feita")), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("está como estava")), qPrintable(failure));
        // Read through the connection that got in the way: 9.0 means the live data survived, 9.5
        // would mean the backup had taken its place.
        QCOMPARE(SaldoEstoque(station, QStringLiteral("000001"), QDate::currentDate()), 9.0);
    }

    // A station keeps no database of its own: every maintenance command goes to the server
    // its SetupRede.Ini (or, without one, Banco/ServidorPadrao) names, as the program does.
    void everyCommandFollowsTheStationsServer()
    {
        Regional::setCurrent(Regional::brazilian());
        FirebirdServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString file = server.dataDir() + QStringLiteral("/ESTFBBREN12.FDB");
        // One pass for each place the server's address can come from. Only one of the two is set
        // by the test in each pass, so neither can cover for the other.
        for (const bool setupFile : {true, false}) {
            QTemporaryDir home;
            Settings station(home.path());
            writeIni(station, server, file);
            if (setupFile)
                writeServerAddress(station.filePath(QStringLiteral("SetupRede.Ini")), server.address());
            else
                station.setValue(QStringLiteral("Banco/ServidorPadrao"), server.address());
            // Clears away the first pass's database, since create-database refuses to make one
            // that exists. On the first pass there is nothing to remove and the result is ignored.
            QFile::remove(file);
            // The order counts: the database has to be created before the others can work on it,
            // and the demo data comes next. None of them is given --server, so the address must
            // come from the station's settings.
            const QList<QStringList> commands = {
                {QStringLiteral("create-database")},
                {QStringLiteral("seed-demo")},
                {QStringLiteral("verify-stock")},
                {QStringLiteral("upgrade-database")},
                {QStringLiteral("reset-password"), QStringLiteral("--user"), QStringLiteral("BRENVIK")},
                {QStringLiteral("protect-passwords")},
            };
            for (const QStringList &command : commands) {
                const AdminRun r = runAdmin(home.path(), command);
                QVERIFY2(r.code == 0, qPrintable(command.first() + u'\n' + r.output()));
            }
            QVERIFY(QFileInfo::exists(file));
            // A command that ignored the server would have worked on a file in the home folder, so
            // there must be none.
            QVERIFY2(!QFileInfo::exists(station.filePath(QStringLiteral("ESTFBBREN12.FDB"))), "a local database");
            Database db;
            // Connects with the address spelled out, independently of the station's settings, to
            // see what really reached the server. It stays open during the commands below.
            db.open(server.address() + u':' + file, QStringLiteral("SYSDBA"), server.password());
            QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")).toInt() > 0); // seed-demo went there
            QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AJUDA")).toInt() > 0);

            // The commands that read or write business data, while the server holds the file
            // (so the file itself cannot be opened on this computer).
            const QString sheet = home.filePath(QStringLiteral("lista.csv"));
            QFile csv(sheet);
            QVERIFY(csv.open(QIODevice::WriteOnly));
            csv.write("Código;Nome\nIMP-1;Importado\n");
            csv.close();
            const QString inventory = home.filePath(QStringLiteral("inventario.txt"));
            // The dry run only has to end with code 0; the other two commands have their results
            // checked after the loop.
            for (const QStringList &command :
                 {QStringList{QStringLiteral("import-products"), sheet},
                  QStringList{QStringLiteral("sped-inventory"), QStringLiteral("--date"), QStringLiteral("31/12/2025"),
                              QStringLiteral("--to"), inventory},
                  QStringList{QStringLiteral("import-nfe"), QStringLiteral("--dry-run"), home.path()}}) {
                const AdminRun r = runAdmin(home.path(), command);
                QVERIFY2(r.code == 0, qPrintable(command.first() + u'\n' + r.output()));
            }
            // The sheet says "Importado" and the import stores names in capitals. Finding the row
            // through db shows that it was written to the server's database.
            QCOMPARE(db.scalar(QStringLiteral("SELECT NOME FROM PRODUTOS WHERE CODIGO = 'IMP-1'")).toString(),
                     QStringLiteral("IMPORTADO"));
            // A file that was never written has size 0 as well, so this covers both a missing and
            // an empty inventory.
            QVERIFY(QFileInfo(inventory).size() > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestSharedDatabase)
#include "tst_shareddatabase.moc"
