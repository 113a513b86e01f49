/*
 * Checks how a session gets from a stored server address to an open database. The address read
 * from SetupRede.Ini is joined with the database file into one name, open() tries that name, and
 * when a server fails the onServerFailure callback chooses between the local file and giving up.
 * Some tests call the address functions directly; others drive Session::open() on temporary
 * databases, with the real connection or a replaced connector. One Firebird server, started before
 * the first test and stopped after the last, serves the two TCP tests. Settings and address files
 * are put in place before open() is called.
 */
#include "FirebirdServer.h"
#include "ShellFixture.h"
#include "TestDatabase.h"

#include "data/DatabaseCreator.h"
#include "shell/ActivityLog.h"
#include "shell/Session.h"
#include "shell/screens/Startup.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>

using namespace tavrin;
using tavrin::test::FirebirdServer;
using tavrin::test::TestDatabase;

namespace {
// Read without the Text flag, so line ends reach the comparisons unchanged on every platform.
QString readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
// Truncate drops what was there, so the file holds exactly the given text afterwards.
void writeAll(const QString &path, const QString &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
}
} // namespace

class TestSession : public QObject {
    Q_OBJECT
    FirebirdServer server;
    // Start-up failure is remembered rather than asserted in initTestCase, where a failure would
    // keep all the tests from running. The tests that need the server check this flag and report
    // serverError.
    bool serverUp = false;
    QString serverError;

private slots:
    void initTestCase() { serverUp = server.start(&serverError); }
    void cleanupTestCase() { server.stop(); }

    // fileAfter is the content expected once the lookup is over. Only a missing file is written,
    // with the default and a newline; a file that exists stays as it was, even when the default is
    // used.
    void serverAddressFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("defaultAddress");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("fileAfter");
        QTest::newRow("missing file, no default") << false << ""
                                                  << ""
                                                  << ""
                                                  << "\n";
        QTest::newRow("missing file, default") << false << ""
                                               << "srv1"
                                               << "srv1"
                                               << "srv1\n";
        QTest::newRow("first line") << true << "10.0.0.5\nignored\n"
                                    << "srv1"
                                    << "10.0.0.5"
                                    << "10.0.0.5\nignored\n";
        // Three blanks count as no address, so "srv1" is returned, yet the file is not rewritten
        // with it.
        QTest::newRow("blank first line keeps default") << true << "   \nx\n"
                                                        << "srv1"
                                                        << "srv1"
                                                        << "   \nx\n";
        // Blanks are only looked at to decide whether the line is empty; a real address comes back
        // untrimmed.
        QTest::newRow("leading blank kept") << true << " 10.0.0.5\n"
                                            << ""
                                            << " 10.0.0.5"
                                            << " 10.0.0.5\n";
        // An empty file is not a missing one: the default is returned but nothing is written into
        // it.
        QTest::newRow("empty file") << true << ""
                                    << "srv1"
                                    << "srv1"
                                    << "";
    }
    void serverAddressFile()
    {
        QFETCH(bool, exists);
        QFETCH(QString, content);
        QFETCH(QString, defaultAddress);
        QFETCH(QString, address);
        QFETCH(QString, fileAfter);
        QTemporaryDir dir;
        const QString file = dir.filePath("SetupRede.Ini");
        if (exists)
            writeAll(file, content);
        QCOMPARE(findServerAddress(file, defaultAddress), address);
        // Read after the lookup, because the lookup itself may create the file.
        QCOMPARE(readAll(file), fileAfter);
    }

    void databaseName()
    {
        QCOMPARE(composeDatabaseName("", "/d/ESTFBBREN12.FDB"), QString("/d/ESTFBBREN12.FDB"));
        QCOMPARE(composeDatabaseName("   ", "/d/ESTFBBREN12.FDB"), QString("/d/ESTFBBREN12.FDB"));
        QCOMPARE(composeDatabaseName(" srv", "/d/ESTFBBREN12.FDB"), QString(" srv:/d/ESTFBBREN12.FDB"));
        QCOMPARE(composeDatabaseName("127.0.0.1/3051", "/d/E.FDB"), QString("127.0.0.1/3051:/d/E.FDB"));
    }

    // Writing replaces the whole file, so "second" must be gone as well as "old".
    void setupScreenWritesOneLineUntrimmed()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("SetupRede.Ini");
        writeAll(file, "old\nsecond\n");
        writeServerAddress(file, " 192.168.0.9 ");
        QCOMPARE(readAll(file), QString(" 192.168.0.9 \n"));
        writeServerAddress(file, "");
        QCOMPARE(readAll(file), QString("\n"));
        // The address shown for editing follows the same rule as the lookup: a blank line gives
        // the default.
        QCOMPARE(shownServerAddress(file, "dflt"), QString("dflt"));
    }

    void blankAddressOpensTheLocalFile()
    {
        TAVRIN_EMBEDDED_ONLY("the start on a local file");
        TestDatabase t;
        Database db;
        Session s(t.settings(), db);
        // The callback answers Connect, so a failed first attempt followed by a good retry would
        // also end as Connected. This flag tells the two apart.
        bool asked = false;
        s.onServerFailure = [&](const QString &) {
            asked = true;
            return Session::FailureChoice::Connect;
        };
        QCOMPARE(s.open(), Session::Result::Connected);
        QVERIFY(!asked);
        QCOMPARE(db.databaseName(), t.path());
    }

    // Every fault of the local database file is named, with the file, and the program ends
    // after showing it (it used to go on unconnected to an empty login).
    void localFileFaults_data()
    {
        // fault selects the damage done in the test; reason is a fragment that the error text must
        // contain.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "não existe";
        QTest::newRow("read-only") << "read-only"
                                   << "somente para leitura";
        QTest::newRow("cut short") << "cut short"
                                   << "incompleto";
        QTest::newRow("cut at a page") << "cut at a page"
                                       << "danificado";
        QTest::newRow("not a database") << "not a database"
                                        << "não é um banco de dados";
        QTest::newRow("empty") << "empty"
                               << "vazio";
        QTest::newRow("a folder") << "a folder"
                                  << "pasta";
    }

    void localFileFaults()
    {
        TAVRIN_EMBEDDED_ONLY("the start on a local file");
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        TestDatabase t;
        // The damage is done to a copy, which leaves the test database itself intact.
        const QString file = t.dir() + "/ESTOQUE.FDB";
        QVERIFY(QFile::copy(t.path(), file));
        QFile f(file);
        const qint64 size = f.size();
        // Adding 100 to half the size makes the cut fall inside a page: 1048576 bytes become
        // 524388. The next case keeps 65536 bytes, whole blocks of 8192. The text file is 20 bytes
        // repeated 500 times, so it is neither empty nor tiny.
        if (fault == "missing")
            QFile::remove(file);
        else if (fault == "read-only")
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        else if (fault == "cut short")
            f.resize(size / 2 + 100);
        else if (fault == "cut at a page")
            f.resize(8192 * 8);
        else if (fault == "not a database")
            writeAll(file, QString("planilha de estoque\n").repeated(500));
        else if (fault == "empty")
            f.resize(0);
        else if (fault == "a folder")
            QFile::remove(file), QDir().mkpath(file);
        t.settings().setValue("Banco/Arquivo", file);
        Database db;
        Session s(t.settings(), db);
        // Only DatabaseFileError is caught, so a fault that surfaces as another kind of exception
        // fails the test too.
        try {
            s.open();
            QFAIL("a faulty database file was opened");
        } catch (const DatabaseFileError &e) {
            QVERIFY2(e.text().contains(file) && e.text().contains(reason), qPrintable(e.text()));
        }
        // A refused file must not leave a half-open connection behind.
        QVERIFY(!db.isOpen());
    }

    // The start-up shows the fault and ends with a failure code, before any login.
    void startupEndsOnAFaultyFile()
    {
        TAVRIN_EMBEDDED_ONLY("the start on a local file");
        test::ShellFixture f;
        f.t.settings().setValue("Banco/Arquivo", f.t.dir() + "/missing.fdb");
        // A separate, unopened Database, because the fixture's own is already open on a good file.
        Database db;
        Session session(f.t.settings(), db);
        // Announced before the run, since the message comes up inside runProgram.
        f.prompt.expectMessage();
        QCOMPARE(runProgram(f.ctx, session), 1);
        QVERIFY(f.prompt.done());
        QVERIFY2(!f.prompt.messages.isEmpty() && f.prompt.messages.last().contains("missing.fdb"),
                 qPrintable(f.prompt.messages.join("|")));
    }

    void connectsToTheServerOverTcp()
    {
        // Without a server this fails instead of skipping, so a broken server setup cannot pass
        // unnoticed.
        if (!serverUp)
            QFAIL(qPrintable("the test server did not start: " + serverError));
        TestDatabase t;
        // The server process opens this path, so the file lives in its data folder rather than in
        // the test database's.
        const QString file = server.dataDir() + "/shared.fdb";
        createDatabase(file, "X");
        t.settings().setValue("Banco/Arquivo", file);
        t.settings().setValue("Banco/Senha", server.password());
        writeAll(t.settings().filePath("SetupRede.Ini"), server.address() + "\n");
        Database a;
        Session s(t.settings(), a);
        // Ends the process at once, because answering Connect would send the session on to a local
        // open and blur a TCP failure. The return type is spelled out since the body returns
        // nothing to deduce it from.
        s.onServerFailure = [](const QString &) -> Session::FailureChoice { qFatal("the failure screen was shown"); };
        QCOMPARE(s.open(), Session::Result::Connected);
        QCOMPARE(a.databaseName(), server.address() + ":" + file);
        // A second station on the same server draws other identifiers and sees committed rows.
        Database b;
        b.open(server.address() + ":" + file, "SYSDBA", server.password());
        const int i1 = a.nextId("PRODUTO");
        const int i2 = b.nextId("PRODUTO");
        // Both connections draw from one sequence on the server. No one else uses this file, so
        // the second number is exactly one higher.
        QCOMPARE(i2, i1 + 1);
        writeLog(a, "Entrou no sistema nessa data e hora ", "BRENVIK");
        // The row is visible from the other connection only if writeLog has committed it. The
        // database is new, so the count is 1.
        QCOMPARE(b.scalar("SELECT COUNT(*) FROM LOGS").toInt(), 1);
    }

    void wrongServerPasswordIsRefused()
    {
        if (!serverUp)
            QFAIL(qPrintable("the test server did not start: " + serverError));
        const QString file = server.dataDir() + "/pw.fdb";
        createDatabase(file, "X");
        Database db;
        try {
            // Goes through the server on purpose: an embedded connection does not check the
            // password.
            db.open(server.address() + ":" + file, "SYSDBA", server.password() + "x");
            QFAIL("a wrong password opened the database");
        } catch (const DbError &e) {
            QVERIFY(!e.text().isEmpty());
        }
        QVERIFY(!db.isOpen());
    }

    void unreachableServerShowsTheFailureScreenThenConnectOpensLocal()
    {
        TAVRIN_EMBEDDED_ONLY("the start on a local file");
        TestDatabase t;
        // A loopback port where nothing listens.
        writeAll(t.settings().filePath("SetupRede.Ini"), "127.0.0.1/1\n");
        Database db;
        Session s(t.settings(), db);
        QStringList shown;
        // The callback gets the address alone, without the database file that was joined to it.
        s.onServerFailure = [&](const QString &address) {
            shown << address;
            return Session::FailureChoice::Connect;
        };
        QCOMPARE(s.open(), Session::Result::Connected);
        // A single entry: the local retry succeeds and the question is not put again.
        QCOMPARE(shown, QStringList{"127.0.0.1/1"});
        QCOMPARE(db.databaseName(), t.path());
    }

    void abortEndsWithoutConnecting()
    {
        TestDatabase t;
        writeAll(t.settings().filePath("SetupRede.Ini"), "REDE\n");
        Database db;
        Session s(t.settings(), db);
        QStringList tried;
        // Fail the network name without asking any resolver.
        s.connector = [&](Database &d, const QString &name) {
            tried << name;
            if (name.startsWith("REDE:"))
                throw DbError("Unable to complete network request to host \"REDE\".");
            // Any name without the prefix would really open, so a retry after Abort would show
            // both in tried and in db.isOpen().
            d.open(name, "SYSDBA", QString());
        };
        s.onServerFailure = [](const QString &address) {
            return address.trimmed() == "REDE" ? Session::FailureChoice::Abort : Session::FailureChoice::Connect;
        };
        QCOMPARE(s.open(), Session::Result::Aborted);
        QCOMPARE(tried, QStringList{"REDE:" + t.path()});
        QVERIFY(!db.isOpen());
    }

    // Both steps fail: nothing listens at the address, and after Connect the local file is
    // missing. The second error has to leave open() as an exception rather than bring the failure
    // question back.
    void localRetryFailureIsReported()
    {
        TestDatabase t;
        t.settings().setValue("Banco/Arquivo", t.dir() + "/missing.fdb");
        writeAll(t.settings().filePath("SetupRede.Ini"), "127.0.0.1/1\n");
        Database db;
        Session s(t.settings(), db);
        s.onServerFailure = [](const QString &) { return Session::FailureChoice::Connect; };
        QVERIFY_THROWS_EXCEPTION(DatabaseFileError, s.open());
    }

    void logRowsAreCutAndOrdered()
    {
        TestDatabase t;
        // A fixed time makes the DATA text predictable.
        const QDateTime when(QDate(2026, 12, 19), QTime(14, 5, 9));
        // The text is 16 characters plus 40 N, 56 in all, and is cut to 40, so 24 N remain. The
        // user name is cut to 15, giving "UM NOME DE USUA".
        writeLog(t.db(), "Alt/Cad Produto " + QString(40, u'N'), "UM NOME DE USUARIO LONGO", when);
        writeLog(t.db(), "segundo", "B", when);
        // Both rows carry the same time, so only ID can show the order in which they were written.
        const auto rows = t.db().select("SELECT DATA, HISTORICO, USUARIO FROM LOGS ORDER BY ID");
        QCOMPARE(int(rows.size()), 2);
        QCOMPARE(rows[0].value(0).toString(), QString("19/12/26 14:05:09"));
        QCOMPARE(rows[0].value(1).toString(), ("Alt/Cad Produto " + QString(40, u'N')).left(40));
        QCOMPARE(rows[0].value(2).toString(), QString("UM NOME DE USUA"));
        QCOMPARE(rows[1].value(1).toString(), QString("segundo"));
    }
};

// Provides no GUI application object, so a test here must not create a widget; the start-up test
// gets by because its message goes to the fixture's prompt.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
