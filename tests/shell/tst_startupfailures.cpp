// A start that cannot use its database says why in Portuguese, naming the database, before
// anything is written: the file held by another program on this computer, the server's
// password, a server that does not answer, a damaged file. The engine's own words go to the
// log file only, never to a message or a command's output.
#include "AdminRun.h"
#include "FirebirdServer.h"
#include "ShellFixture.h"
#include "TestDatabase.h"

#include "data/DatabaseCreator.h"
#include "data/DemoData.h"
#include "data/EngineErrors.h"
#include "shell/ActivityLog.h"
#include "shell/Session.h"
#include "shell/screens/Startup.h"
#include "stock/CardTotals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Builds one sound database in initTestCase and hands out copies of it to be damaged, so a spoiled
// file never reaches another case. A case points the settings at its file, starts through Session,
// runProgram or the admin command, then examines the text shown, the exit code and what became of
// the data. The server cases share one FirebirdServer, started once and checked through
// requireServer. Page offsets are a page number times this constant, so it must equal the page
// size of the files: page 3 begins at byte 24576.
constexpr int kPageSize = 8192;

// Two digests, one taken before a start and one after it, show whether a single byte of the file
// changed, which row counts alone could not.
QByteArray digestOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Replaces whatever the file held. The QVERIFY returns from this helper, so a failed open is
// recorded against the running case while control goes back to the caller.
void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Words of the engine's English texts that must never reach the operator.
const QRegularExpression
    kEngineWords(QStringLiteral("Database|database file|I/O error|Unable|failed|File size|password|operation|engine"));

// Another program on this computer with the file open: Firebird's own isql, embedded.
class HoldingProgram {
public:
    // Returns once isql has answered a query, since that answer proves the file is attached; a
    // process that has merely started may not have opened it yet, and the start under test would
    // then find the file free.
    explicit HoldingProgram(const QString &file)
    {
        isql_.setProgram(QStringLiteral("isql-fb"));
        isql_.setArguments({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), file});
        isql_.start();
        isql_.write("select 'ATTACHED' from rdb$database;\n");
        // Each pass takes what has arrived and waits up to 20 seconds for more. The loop also ends
        // when the wait fails, by time or because isql is gone, so callers check holds()
        // afterwards.
        while (!isql_.readAllStandardOutput().contains("ATTACHED") && isql_.waitForReadyRead(20000)) {
        }
    }
    ~HoldingProgram()
    {
        // End of input makes isql leave by itself and release the file; killing it is the last
        // resort after 20 seconds. The file is thus held for exactly as long as the object lives,
        // which is why it must be a named variable in the case.
        isql_.closeWriteChannel();
        if (!isql_.waitForFinished(20000))
            isql_.kill();
    }
    // Looks at the process state alone: false when isql could not be started or has already ended.
    bool holds() const { return isql_.state() == QProcess::Running; }

private:
    QProcess isql_;
};

QString readText(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The numbers of the pages of `table`'s rows (data pages name their table at byte 20).
QList<qint64> dataPagesOf(const QString &file, int relationId)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QList<qint64> pages;
    // Page n starts at n * kPageSize, so the loop visits the page starts that lie inside the file,
    // and the numbers it collects can be turned back into offsets by the same product.
    for (qint64 n = 0; n * kPageSize < f.size(); ++n) {
        f.seek(n * kPageSize);
        const QByteArray head = f.read(24);
        // The table's number is stored low byte first: bytes 0x2C and 0x01 give 44 + 256 = 300.
        // The casts matter because char may be signed, and a byte of 0x80 or more would otherwise
        // turn negative and spoil the sum.
        const int relation = static_cast<unsigned char>(head[20]) | (static_cast<unsigned char>(head[21]) << 8);
        // Both conditions are needed: on a page of another kind, bytes 20 and 21 may hold the
        // wanted number by chance, and overwriting that page would be a different damage.
        if (head[0] == 5 && relation == relationId)
            pages << n;
    }
    return pages;
}

// The last page the engine ever wrote: pages past it are the file's unused reserve.
qint64 lastWrittenPage(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    // Starts at the last whole page and walks back while a page's first byte is zero. In a file of
    // 400 pages whose last ten are empty, it begins at 399 and stops at 389. Page 0 is the floor.
    qint64 n = f.size() / kPageSize - 1;
    for (; n > 0; --n) {
        f.seek(n * kPageSize);
        if (f.read(1)[0] != 0)
            break;
    }
    return n;
}

} // namespace

class TestStartupFailures : public QObject {
    Q_OBJECT
    FirebirdServer server;
    // Kept as a flag instead of failing initTestCase, so the cases that work on a local file still
    // run when the server does not start.
    bool serverUp = false;
    QString serverError;
    // Lives as long as the test object, so stockFile stays available to each case and is deleted
    // with the folder at the end.
    QTemporaryDir stock;
    QString stockFile; // a real database of some hundred pages: demo rows and a long card
    // Keyed by table name, the same text the damage rows use, so a row's value leads straight to
    // the number found in the page headers.
    QMap<QString, int> relationIds;
    // These two counts describe the stock file as it was copied; a damaged copy must still give
    // the same numbers after a stopped start.
    int logRows = 0;
    int tokenRows = 0;

    // Gives the path of a fresh copy, or an empty string when copying fails. An earlier copy in
    // the same folder is removed first because QFile::copy does not overwrite.
    QString copyOfStock(const QString &dir)
    {
        const QString file = dir + QStringLiteral("/ESTOQUE.FDB");
        QFile::remove(file);
        if (!QFile::copy(stockFile, file))
            return QString();
        // The copy takes over the source's permissions, so the owner's read and write rights are
        // set outright before a case changes its bytes.
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return file;
    }

    void requireServer()
    {
        // Puts the server's own start error into the failure text, so the cause can be read at the
        // case that needed the server.
        if (!serverUp)
            QFAIL(qPrintable("the test server did not start: " + serverError));
    }

private slots:
    void initTestCase()
    {
        serverUp = server.start(&serverError);
        TestDatabase t;
        buildBenchDatabase(t.db(), 60, 20000, {}, [](Database &d) { d.unit([](Tx &tx) { rebuildCardTotals(tx); }); });
        for (const char *who : {"BRENVIK", "ANA"})
            writeLog(t.db(), QStringLiteral("Entrou no sistema nessa data e hora "), QString::fromLatin1(who));
        // The engine gives out these numbers when the tables are created, and the pages carry the
        // number, not the name, so they are asked for here while the database is still whole.
        for (const char *table : {"BRENVIK", "EMPRESA"})
            relationIds[QString::fromLatin1(table)] =
                t.db()
                    .scalar(QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                            {QString::fromLatin1(table)})
                    .toInt();
        // A token old enough to be pruned by the first unit that commits.
        t.db().exec(QStringLiteral("INSERT INTO GRAVACOES (TOKEN, MOMENTO) "
                                   "VALUES (?, DATEADD(-2 DAY TO CURRENT_TIMESTAMP))"),
                    {QString(32, u'0')});
        // Counted after the last insert; a row added below this point would make the later
        // comparisons fail.
        logRows = t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM LOGS")).toInt();
        tokenRows = t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM GRAVACOES")).toInt();
        // Closed before the file is copied, so the copy is taken from a database at rest that
        // holds the rows just counted.
        t.db().close();
        stockFile = stock.filePath(QStringLiteral("stock.fdb"));
        QVERIFY(QFile::copy(t.path(), stockFile));
        // More than 300 pages means that the cut to half leaves at least 150 whole ones: the copy
        // is still recognisably a database, only incomplete.
        QVERIFY2(QFile(stockFile).size() > 300 * kPageSize, "the database is too small to cut meaningfully");
    }
    void cleanupTestCase() { server.stop(); }

    // Cut or damaged copies of a real database: each start stops at the file-fault message,
    // before the login, and writes nothing; a copy with more room than it uses still opens.
    void damagedFileStopsTheStart_data()
    {
        // The value picks the kind of damage; one that matches none of the fixed words is taken as
        // a table name. A row for a further table therefore also needs that name in the list of
        // initTestCase, where its number is looked up.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("opens");
        QTest::newRow("cut to half its pages") << "half" << false;
        QTest::newRow("cut before its last written page") << "last page" << false;
        QTest::newRow("page inventory overwritten") << "inventory" << false;
        QTest::newRow("users' pages overwritten") << "BRENVIK" << false;
        QTest::newRow("company's pages overwritten") << "EMPRESA" << false;
        QTest::newRow("grown by empty pages") << "grown" << true;
    }
    void damagedFileStopsTheStart()
    {
        TAVRIN_EMBEDDED_ONLY("the start's checks of a local file");
        QFETCH(QString, damage);
        QFETCH(bool, opens);
        ShellFixture f;
        const QString file = copyOfStock(f.t.dir());
        QVERIFY(!file.isEmpty());
        {
            // The block ends the life of this QFile, which flushes and closes it; the digest and
            // the start that follow must see the damage on disk.
            QFile d(file);
            QVERIFY(d.open(QIODevice::ReadWrite));
            if (damage == "half") {
                // Integer division first finds the number of pages to keep: 401 pages become 200,
                // or 1638400 bytes. The cut falls on a page border, so missing pages are the only
                // thing wrong.
                d.resize(d.size() / kPageSize / 2 * kPageSize);
            } else if (damage == "last page") {
                // A size equal to the offset of page n removes page n itself and the reserve
                // behind it: with 389 as the last written page, pages 0 to 388 remain.
                d.resize(lastWrittenPage(file) * kPageSize);
            } else if (damage == "inventory") {
                // The second page, number 1, is overwritten from end to end, while the file keeps
                // its size; a check of the length alone would not notice it.
                d.seek(kPageSize);
                d.write(QByteArray(kPageSize, 'x'));
            } else if (damage == "grown") {
                // Appends 16 zeroed pages, 131072 bytes. The file is longer than the database
                // needs, which must not be mistaken for damage.
                d.seek(d.size());
                d.write(QByteArray(16 * kPageSize, '\0'));
            } else {
                const QList<qint64> pages = dataPagesOf(file, relationIds.value(damage));
                // Without a page to overwrite, the copy would stay sound and the case would test
                // nothing, so an empty list fails here.
                QVERIFY2(!pages.isEmpty(), qPrintable(damage));
                for (const qint64 n : pages) {
                    d.seek(n * kPageSize);
                    d.write(QByteArray(kPageSize, '\0'));
                }
            }
        }
        // Taken after the damage and before the start, so a difference later can come only from
        // the start.
        const QByteArray before = digestOf(file);
        f.t.settings().setValue("Banco/Arquivo", file);
        Database db;
        Session session(f.t.settings(), db);
        if (opens) {
            QCOMPARE(session.open(), Session::Result::Connected);
            // Read through the session's own connection: the rows can be reached, and opening
            // alone added none to the log.
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGS")).toInt(), logRows);
            return;
        }
        // Announced before the run because the message appears while runProgram is at work; done()
        // below then tells whether it came.
        f.prompt.expectMessage();
        // A start stopped by a bad file ends with 1, unlike the operator's own "Abortar" on the
        // failure screen, which ends with 0.
        QCOMPARE(runProgram(f.ctx, session), 1);
        QVERIFY(f.prompt.done());
        const QString shown = f.prompt.messages.value(0);
        QVERIFY2(shown.contains(QDir::toNativeSeparators(file)) && shown.contains("danificado") &&
                     shown.contains("O programa será encerrado."),
                 qPrintable(shown));
        QVERIFY2(!shown.contains(kEngineWords), qPrintable(shown));
        QVERIFY2(f.opener.opened.isEmpty(), qPrintable(f.opener.opened.join(','))); // no login screen
        QVERIFY(!db.isOpen());
        if (damage == "BRENVIK" || damage == "EMPRESA") {
            // The engine opened it (and may have touched its header): no row was written or
            // deleted, not even the old token a unit would prune.
            Database check;
            // Opened directly, because a Session would stop at the same damage and could not be
            // used to count.
            check.open(file, "SYSDBA", QString());
            QCOMPARE(check.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGS")).toInt(), logRows);
            QCOMPARE(check.scalar(QStringLiteral("SELECT COUNT(*) FROM GRAVACOES")).toInt(), tokenRows);
        } else {
            QCOMPARE(digestOf(file), before); // refused before the engine opened it
        }
    }

    // The server answers but its database's first rows cannot be read: the start stops there
    // (no retry on a local file), naming the database on the server.
    void damagedFileOnTheServer()
    {
        requireServer();
        TestDatabase t;
        // Placed in the server's own data folder, where the server can reach it under the same
        // path that goes into the settings.
        const QString file = copyOfStock(server.dataDir());
        QVERIFY(!file.isEmpty());
        {
            QFile d(file);
            QVERIFY(d.open(QIODevice::ReadWrite));
            for (const qint64 n : dataPagesOf(file, relationIds.value("BRENVIK"))) {
                d.seek(n * kPageSize);
                d.write(QByteArray(kPageSize, '\0'));
            }
        }
        t.settings().setValue("Banco/Arquivo", file);
        t.settings().setValue("Banco/Senha", server.password());
        // This file is what sends the start through the server; without it the same Banco/Arquivo
        // is opened directly, as in the local cases.
        writeText(t.settings().filePath("SetupRede.Ini"), server.address() + "\n");
        Database station;
        Session session(t.settings(), station);
        // Ends the whole test program if the failure screen is asked for, so a start that took the
        // wrong route cannot pass as an ordinary result.
        session.onServerFailure = [](const QString &) -> Session::FailureChoice {
            qFatal("the server answered; its failure screen is not for a damaged database");
        };
        try {
            session.open();
            // Reached only if open() returned; the case passes by the exception alone, and only by
            // this type, since no other is caught here.
            QFAIL("a damaged database on the server was opened");
        } catch (const DatabaseFileError &e) {
            // On a server the database is named as address, colon, path, so the operator can see
            // which computer is meant.
            QVERIFY2(e.text().contains(server.address() + ":" + file) && e.text().contains("danificado"),
                     qPrintable(e.text()));
        }
        QVERIFY(!station.isOpen());
    }

    // Another program on this computer holds the file: said as such, locally and through a
    // server on this computer, never "damaged".
    void fileHeldByAnotherProgram()
    {
        requireServer();
        TestDatabase t;
        const QString file = server.dataDir() + QStringLiteral("/held.fdb");
        createDatabase(file, "X");
        // Comes after createDatabase, as isql needs an existing file, and lives to the end of the
        // function, so that both the direct and the server attempt meet the held file.
        HoldingProgram holder(file);
        QVERIFY(holder.holds());
        t.settings().setValue("Banco/Arquivo", file);

        Database local;
        Session direct(t.settings(), local);
        try {
            direct.open();
            QFAIL("a file another program holds was opened");
        } catch (const DatabaseFileError &e) {
            QVERIFY2(e.text().contains(file) &&
                         e.text().contains("O banco está aberto em outro programa neste computador."),
                     qPrintable(e.text()));
            // A held file is sound; calling it damaged could send the operator to a restore that
            // is not needed.
            QVERIFY2(!e.text().contains("danificado") && !e.text().contains(kEngineWords), qPrintable(e.text()));
        }

        writeText(t.settings().filePath("SetupRede.Ini"), server.address() + "\n");
        t.settings().setValue("Banco/Senha", server.password());
        // A fresh connection and session, so nothing of the failed direct attempt carries over
        // into the one through the server.
        Database station;
        Session throughServer(t.settings(), station);
        // Gives up at once, so open() returns Aborted instead of trying again; the cause can still
        // be asked of the session afterwards.
        throughServer.onServerFailure = [](const QString &) { return Session::FailureChoice::Abort; };
        QCOMPARE(throughServer.open(), Session::Result::Aborted);
        QCOMPARE(throughServer.serverFailure(),
                 QString("O banco está aberto diretamente por um programa neste computador; use o endereço do "
                         "servidor também aqui."));
    }

    // The server's refusals, told on the connection failure screen; "Abortar" ends the start.
    void serverFailuresAreShownOnTheFailureScreen_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("wrong password") << "pw"
                                        << "O servidor do banco de dados recusou o usuário ou a senha do banco.";
        QTest::newRow("nothing listens") << "port"
                                         << "Não foi possível falar com o servidor do banco de dados";
    }
    void serverFailuresAreShownOnTheFailureScreen()
    {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        requireServer();
        ShellFixture f;
        // The fault is part of the name, as in refused-pw.fdb, so the rows do not create their
        // databases over each other.
        const QString file = server.dataDir() + QStringLiteral("/refused-%1.fdb").arg(fault);
        createDatabase(file, "X");
        f.t.settings().setValue("Banco/Arquivo", file);
        // One letter added to the true password makes it certainly wrong while the rest of the
        // connection stays right, so the refusal can have no other cause.
        f.t.settings().setValue("Banco/Senha", fault == "pw" ? server.password() + "x" : server.password());
        writeText(f.t.settings().filePath("SetupRede.Ini"),
                  (fault == "port" ? QStringLiteral("127.0.0.1/1") : server.address()) + "\n");
        QString shownCause;
        // Plays the operator while runProgram is running. The text is copied out before the click,
        // because the screen is at hand only inside this call.
        f.opener.answers["TFormErro"] = [&](QDialog &screen) {
            auto *label = screen.findChild<QLabel *>("causa");
            // A label that is absent or hidden gives an empty text, which fails the comparison
            // below: the cause must be on view, not merely set. isVisibleTo asks this relative to
            // the screen, so it does not matter whether the screen itself is displayed.
            shownCause = label && label->isVisibleTo(&screen) ? label->text() : QString();
            screen.findChild<QAbstractButton *>("abortar")->click();
            return screen.result();
        };
        Database db;
        Session session(f.t.settings(), db);
        QCOMPARE(runProgram(f.ctx, session), 0);
        QVERIFY2(shownCause.startsWith(cause), qPrintable(shownCause));
        // The exact list also proves that no login screen followed.
        QCOMPARE(f.opener.opened, QStringList{"TFormErro"});
        QVERIFY(!db.isOpen());
    }

    // tavrin-admin says the same in Portuguese on stderr, naming the database; the engine's
    // words go to the log file of the installation folder, not to its output.
    void adminTellsEachFailure_data()
    {
        // The fault word decides how the file is made and whether the command goes through the
        // server; the text is a fragment that the error output must contain.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("logged"); // the engine was asked, and its words are in the log
        QTest::newRow("file in use") << "verify-stock"
                                     << "held"
                                     << "O banco está aberto em outro programa neste computador." << true;
        QTest::newRow("wrong password") << "verify-stock"
                                        << "pw"
                                        << "recusou o usuário ou a senha do banco" << true;
        QTest::newRow("nothing listens") << "verify-stock"
                                         << "port"
                                         << "Não foi possível falar com o servidor do banco de dados" << true;
        QTest::newRow("backup, nothing listens") << "backup"
                                                 << "port"
                                                 << "Não foi possível falar com o servidor do banco de dados" << true;
        QTest::newRow("cut file") << "verify-stock"
                                  << "cut"
                                  << "o arquivo está danificado: está incompleto (cortado)." << false;
        QTest::newRow("missing file") << "verify-stock"
                                      << "missing"
                                      << "o arquivo não existe." << false;
        QTest::newRow("missing on the server") << "verify-stock"
                                               << "missing there"
                                               << "O arquivo do banco de dados não existe no servidor" << true;
    }
    void adminTellsEachFailure()
    {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        QFETCH(QString, text);
        QFETCH(bool, logged);
        requireServer();
        QTemporaryDir home;
        Settings settings(home.path());
        settings.writeDefaults();
        // The function runs once for each row, and the static counter goes on between runs, giving
        // admin-1.fdb, admin-2.fdb and so on. Rows that then choose another file use up a number
        // too.
        static int runs = 0;
        QString file = server.dataDir() + QStringLiteral("/admin-%1.fdb").arg(++runs);
        // Declared outside the branches so that a holder made below lives until the command has
        // run; it stays empty for the other faults.
        std::unique_ptr<HoldingProgram> holder;
        if (fault == "missing") {
            file = home.filePath("nenhum.fdb");
        } else if (fault == "missing there") {
            file = server.dataDir() + QStringLiteral("/nenhum.fdb");
        } else if (fault == "cut") {
            file = copyOfStock(home.path());
            QFile(file).resize(QFile(file).size() / kPageSize / 2 * kPageSize);
        } else {
            createDatabase(file, "X");
        }
        settings.setValue("Banco/Arquivo", file);
        settings.setValue("Banco/Senha", fault == "pw" ? server.password() + "x" : server.password());
        QString name = file;
        // These three faults exist only with a server between, so the network file is written and
        // the expected name gains the address. The others open the path directly and are named by
        // it alone.
        if (fault == "pw" || fault == "port" || fault == "missing there") {
            const QString address = fault == "port" ? QStringLiteral("127.0.0.1/1") : server.address();
            writeText(settings.filePath("SetupRede.Ini"), address + "\n");
            name = address + ":" + file;
        }
        if (fault == "held") {
            holder = std::make_unique<HoldingProgram>(file);
            QVERIFY(holder->holds());
        }
        const AdminRun r = runAdmin(home.path(), {command});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Não foi possível abrir o banco de dados %1:").arg(name)) &&
                     r.err.contains(text),
                 qPrintable(r.err));
        // Both outputs are joined, since the engine's words must appear in neither.
        QVERIFY2(!(r.out + r.err).contains(kEngineWords), qPrintable(r.out + r.err));
        if (logged) {
            const QString log = readText(settings.filePath("tavrin.log"));
            // The same expression that may not match the output must match here: the engine's
            // words are moved to the log, not lost.
            QVERIFY2(log.contains("SQLCODE") && log.contains(kEngineWords), qPrintable(log));
        }
    }

    // Restore and protect-passwords tell a file another program holds from any other failure
    // by the engine's code, not by its English words (which no longer reach the message).
    void restoreOfAHeldFileSaysItIsInUse()
    {
        QTemporaryDir home;
        Settings settings(home.path());
        settings.writeDefaults();
        QVERIFY(runAdmin(home.path(), {"create-database"}).code == 0);
        const QString copy = home.filePath("copia.fbk");
        QCOMPARE(runAdmin(home.path(), {"backup", "--to", copy}).code, 0);
        // Started after create-database and backup have finished, so that restore is the one
        // command that meets a held file.
        HoldingProgram holder(settings.databaseFile());
        QVERIFY(holder.holds());
        const AdminRun r = runAdmin(home.path(), {"restore", copy});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("O banco de dados %1 está em uso").arg(settings.databaseFile())),
                 qPrintable(r.err));
        // The refusal has to come before anything is set aside next to the held database.
        QVERIFY(!QFile::exists(settings.databaseFile() + ".anterior"));
    }

    // A display that is set but does not answer: one Portuguese line and a failure code, not
    // the toolkit's abort.
    void unreachableDisplay()
    {
        // A local X server numbered N keeps the socket XN in this folder. The first number from
        // 150 without one has no server to answer: if X150 exists, 151 is tried.
        int n = 150;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            ++n;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Either variable could lead Qt to another platform, and the dead DISPLAY would then never
        // be tried.
        for (const char *name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert("DISPLAY", QStringLiteral(":%1").arg(n));
        QTemporaryDir home;
        env.insert("TAVRIN_HOME", home.path());
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("TAVRIN_BIN_DIR") + QStringLiteral("/tavrin"), {});
        QVERIFY(p.waitForFinished(60000));
        // Checked before the code because an abort ends the process by a signal, which counts as a
        // crash; an exit code means something only after a normal end.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Compares the whole of stderr, so an extra line from the toolkit fails the case as well.
        QCOMPARE(err, QStringLiteral("tavrin: não foi possível abrir a tela gráfica (DISPLAY=:%1): ela não responde "
                                     "ou recusou o programa; inicie o programa numa sessão gráfica.\n")
                          .arg(n));
    }
};

QTEST_MAIN(TestStartupFailures)
#include "tst_startupfailures.moc"
