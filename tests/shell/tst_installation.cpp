// The program as a new installation meets it: the first start with no database, the command
// line before any window, the icon, F1 and F2 from any screen, the about box, the backup from
// the menu and the help topics that come with a new database.
#include "ShellFixture.h"

#include "data/Settings.h"
#include "maintenance/FirstStart.h"
#include "maintenance/HelpTopics.h"
#include "shell/ProgramInfo.h"
#include "shell/Session.h"
#include "shell/StartupRules.h"
#include "shell/screens/HotKeys.h"
#include "shell/screens/Startup.h"
#include "shell/screens/TAboutBox.h"
#include "shell/screens/TForm1.h"
#include "ui/ProgramIcon.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// A program run on an installation folder of its own, answered by a scripted prompt and opener.
struct FreshInstallation {
    // Declaration order matters: settings is built from home.path(), and ctx from db, settings,
    // prompt and opener, so each stands below what it uses. Destruction runs the other way round,
    // which removes the temporary folder last.
    QTemporaryDir home;
    Settings settings{home.path()};
    ScriptedPrompt prompt;
    TestOpener opener;
    Database db;
    AppContext ctx{db, settings, prompt, opener};

    // The operator session and the end-of-program state belong to the whole process, not to the
    // fixture. They are cleared here so that a login or an endProgram call from an earlier test
    // cannot decide the next one.
    FreshInstallation()
    {
        OperatorSession::current() = OperatorSession{};
        resetProgramEnd();
        setProgramEndHook([](int) {});
        settings.writeDefaults(); // as the program does before anything else
    }
    ~FreshInstallation()
    {
        // Leaves a hook that captures nothing, so a later endProgram cannot reach into a destroyed
        // fixture even when a test had put in a hook of its own.
        setProgramEndHook([](int) {});
    }

    // The Session lives only for this call, while db belongs to the fixture. That lets a test
    // query the tables after the program has returned.
    int run()
    {
        Session session(settings, db);
        return runProgram(ctx, session);
    }
    QString databaseFile() const { return settings.databaseFile(); }
};

} // namespace

// Qt Test runs the private slots in the order declared here. commandLine_data is no test of its
// own: it supplies the rows with which commandLine is called once each.
class TestInstallation : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesTheDatabase();
    void firstStartCanSetUpAServerInstead();
    void aMissingNamedDatabaseIsNoFirstStart();
    void commandLine_data();
    void commandLine();
    void programWithoutDisplay();
    void everyWindowHasTheIcon();
    void f1OpensHelpOnceAndF2SaysWhenNoCalculator();
    void aboutBoxTellsVersions();
    void backupFromTheMenu();
    void helpTopicsAreAddedNeverOverwritten();
};

void TestInstallation::firstStartCreatesTheDatabase()
{
    FreshInstallation f;
    QVERIFY(isFirstStart(f.settings));
    // One scripted answer for one expected question; the checks on unexpected and on the number of
    // questions below hold the run to exactly that.
    f.prompt.answerYes();
    QString password;
    // The login comes after the database was made: the password kept (and shown) opens it.
    f.opener.answers[QStringLiteral("TFormProtecao")] = [&](QDialog &d) {
        // Read inside the callback because there is no password before the run has made the
        // database. The lambda holds f and password by reference, so both must outlive f.run().
        password = f.settings.initialPassword();
        const int rc = typeLogin(d, QStringLiteral("BRENVIK"), password);
        endProgram(0); // leave before the event loop
        return rc;
    };
    f.run();
    QVERIFY(f.prompt.unexpected.isEmpty());
    QCOMPARE(f.prompt.questions.size(), 1);
    QCOMPARE(f.prompt.questions[0], QStringLiteral("Nenhum banco de dados encontrado em %1. Criar um banco novo agora?")
                                        .arg(QDir::toNativeSeparators(f.home.path())));
    QVERIFY(QFileInfo::exists(f.databaseFile()));
    QVERIFY(!password.isEmpty());
    QCOMPARE(f.prompt.messages.size(), 1); // the password, once
    QVERIFY2(f.prompt.messages[0].contains(QStringLiteral("senha inicial: ") + password),
             qPrintable(f.prompt.messages[0]));
    // The operator session outlives the run, so the name found here proves that the login with the
    // generated password was accepted.
    QCOMPARE(OperatorSession::current().operatorName, QStringLiteral("BRENVIK"));
    // A new database carries the complete set of shipped topics, without any step by the operator.
    QCOMPARE(int(helpTopics(f.db).size()), int(shippedHelpTopics().size()));
    QVERIFY(!isFirstStart(f.settings));
}

void TestInstallation::firstStartCanSetUpAServerInstead()
{
    {
        // Each block has its own installation, so the second one starts again with an empty folder
        // and default settings, untouched by the server address saved in the first.
        FreshInstallation f;
        f.prompt.answerNo().answerYes(); // no new database; set up the server
        f.opener.answers[QStringLiteral("TFormSetupRede")] = [](QDialog &d) {
            typeInto(child<QLineEdit>(d, "enderecoIP"), QStringLiteral("192.0.2.10/3051"));
            click(d, "confirmar");
            return d.result();
        };
        // Setting up the server ends this run normally with code 0. No database file is made and
        // no login is shown; the address only serves the next start.
        QCOMPARE(f.run(), 0);
        QVERIFY(f.prompt.unexpected.isEmpty());
        QCOMPARE(f.prompt.questions.size(), 2);
        QVERIFY(f.prompt.questions[1].startsWith(QLatin1String("Configurar servidor?")));
        QVERIFY(!QFileInfo::exists(f.databaseFile()));
        QCOMPARE(stationServerAddress(f.settings), QStringLiteral("192.0.2.10/3051"));
        QVERIFY(!isFirstStart(f.settings)); // the next start goes to the server
        QVERIFY(!f.opener.opened.contains(QStringLiteral("TFormProtecao")));
    }
    {
        FreshInstallation f;
        f.prompt.answerNo().answerNo(); // leave
        // Declining both offers is a choice and not a failure, hence code 0, no message and no
        // screen. Nothing is written that would count as an installation, so the question returns.
        QCOMPARE(f.run(), 0);
        QVERIFY(f.prompt.unexpected.isEmpty());
        QVERIFY(f.opener.opened.isEmpty());
        QVERIFY(f.prompt.messages.isEmpty());
        QVERIFY(!QFileInfo::exists(f.databaseFile()));
        QVERIFY(isFirstStart(f.settings)); // asked again next time
    }
}

void TestInstallation::aMissingNamedDatabaseIsNoFirstStart()
{
    FreshInstallation f;
    // Names a file in a folder that does not exist. The setting alone settles the matter: an
    // installation that names its database is not new, even when the file cannot be found.
    f.settings.setValue(QStringLiteral("Banco/Arquivo"), f.home.filePath(QStringLiteral("outro/ESTOQUE.FDB")));
    QVERIFY(!isFirstStart(f.settings));
    // Unlike the declined offers of a first start, this is an error: code 1, one message and no
    // offer to create a database in place of the one that was named.
    QCOMPARE(f.run(), 1);
    QVERIFY(f.prompt.questions.isEmpty());
    QCOMPARE(f.prompt.messages.size(), 1);
    QVERIFY2(f.prompt.messages[0].endsWith(QStringLiteral("O programa será encerrado.")),
             qPrintable(f.prompt.messages[0]));
}

void TestInstallation::commandLine_data()
{
    // The names must match the QFETCH calls in commandLine. answered tells whether the program
    // stops at the command line, and starts is the beginning of its output, where an empty text
    // means that nothing may be printed.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("starts");
    QTest::newRow("help") << QStringList{"--help"} << QString() << true << 0 << "uso: tavrin [--data-dir PASTA]";
    // The option stands behind another option and its value, so the whole list has to be searched,
    // not just the first argument. The trailing newline pins the version to a line of its own.
    QTest::newRow("version") << QStringList{"--data-dir", "x", "--version"} << ":0" << true << 0
                             << "tavrin " + programVersion() + "\n";
    // With neither arguments nor a display the start is answered at once with code 1, while the
    // same start with a display is left unanswered and goes on to the windows.
    QTest::newRow("no display") << QStringList{} << QString() << true << 1 << "tavrin: nenhuma tela gráfica";
    QTest::newRow("display") << QStringList{"--data-dir", "x"} << ":0" << false << 0 << "";
    QTest::newRow("screenshot needs none")
        << QStringList{"--screenshot", "TFormProd", "a.png"} << QString() << false << 0 << "";
}

void TestInstallation::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, display);
    QFETCH(bool, answered);
    QFETCH(int, code);
    QFETCH(QString, starts);
    // The environment is handed in as a function, so the rows need no change to the real one.
    // Every name other than DISPLAY reads as empty here.
    const CommandLineAnswer a =
        answerCommandLine(args, [&](const char *name) { return qstrcmp(name, "DISPLAY") == 0 ? display : QString(); });
    QCOMPARE(a.answered, answered);
    QCOMPARE(a.exitCode, code);
    // Both streams are joined because the table does not say which one is used. An empty starts
    // must be handled apart, since every text starts with the empty text and the check would
    // otherwise pass for any output.
    QVERIFY2(starts.isEmpty() ? (a.out + a.err).isEmpty() : (a.out + a.err).startsWith(starts),
             qPrintable(a.out + a.err));
    if (args.contains(QStringLiteral("--version"))) {
        QVERIFY(a.out.contains(QLatin1String("Firebird (cliente) ")));
        QVERIFY(a.out.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())));
    }
}

void TestInstallation::programWithoutDisplay()
{
    // Runs the built program as a process of its own, since a missing display can only be met at a
    // real start and not inside a test that already has a QApplication.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three have to go: each can lead Qt to a platform, and a test run without a screen often
    // sets QT_QPA_PLATFORM itself, which the child would inherit.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QTemporaryDir home;
    env.insert(QStringLiteral("TAVRIN_HOME"), home.path());
    p.setProcessEnvironment(env);
    // TAVRIN_BIN_DIR must be set by whoever runs the tests. When it is empty the path becomes
    // /tavrin, and the wait below fails unless a program happens to be there.
    p.start(qEnvironmentVariable("TAVRIN_BIN_DIR") + QStringLiteral("/tavrin"), {});
    QVERIFY(p.waitForFinished(60000));
    // Qt aborts the process when it finds no usable platform, which would show here as a crash
    // exit. The program has to notice the missing display before it creates its QApplication.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit); // no abort
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.startsWith(QStringLiteral("tavrin: nenhuma tela gráfica disponível")), qPrintable(err));
    QCOMPARE(err.count(u'\n'), 1);
}

void TestInstallation::everyWindowHasTheIcon()
{
    installProgramIcon();
    // A plain dialog that sets no icon: Qt then gives it the application's icon, which is how one
    // call covers all windows without an icon of their own.
    QDialog screen;
    const QList<QSize> sizes = screen.windowIcon().availableSizes();
    for (const int s : {16, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(s, s)), qPrintable(QString::number(s)));
    const QImage small = screen.windowIcon().pixmap(QSize(16, 16)).toImage();
    QCOMPARE(small.size(), QSize(16, 16));
    QVERIFY(small.pixelColor(8, 8).alpha() > 0); // drawn, not an empty picture
}

void TestInstallation::f1OpensHelpOnceAndF2SaysWhenNoCalculator()
{
    ShellFixture f;
    // The answer has to be in place before TForm1 is built, because its constructor runs the
    // login.
    answerLogin(f.opener, QStringLiteral("BRENVIK"), QString::fromLatin1(TestDatabase::kInitialPassword));
    addShippedHelpTopics(f.db());
    TForm1 w(f.ctx);
    w.show();
    int helpShown = 0;
    bool flaggedOpen = false;
    f.opener.answers[QStringLiteral("FormAjuda")] = [&](QDialog &d) {
        ++helpShown;
        // Noted while help is showing, because the flag is false again by the time the key press
        // has returned to the test.
        flaggedOpen = w.hotKeys()->helpOpen();
        QTest::keyClick(&d, Qt::Key_F1); // a second F1 while help is open does nothing
        QApplication::processEvents();
        return 0;
    };
    // From a screen opened above the main window, too.
    f.opener.answers[QStringLiteral("TFormCalender")] = [&](QDialog &d) {
        QTest::keyClick(&d, Qt::Key_F1);
        QApplication::processEvents();
        return 0;
    };
    // The path is nested: F3 opens the calendar, its answer presses F1, and the help answer
    // presses F1 once more. A repeated opening would make helpShown 2.
    QTest::keyClick(&w, Qt::Key_F3);
    QApplication::processEvents();
    QCOMPARE(helpShown, 1);
    QVERIFY(flaggedOpen);
    QVERIFY(!w.hotKeys()->helpOpen());

    // A command that cannot be found, so that F2 takes its failure path; the message has to repeat
    // the command and name the setting to change.
    f.t.settings().setValue(QStringLiteral("Sistema/Calculadora"), QStringLiteral("calculadora-que-nao-existe"));
    QTest::keyClick(&w, Qt::Key_F2);
    QApplication::processEvents();
    QCOMPARE(f.prompt.messages.last(), QStringLiteral("Calculadora não encontrada: calculadora-que-nao-existe. "
                                                      "Ajuste Sistema/Calculadora em Tavrin.ini."));
}

void TestInstallation::aboutBoxTellsVersions()
{
    ShellFixture f;
    TAboutBox box(f.ctx);
    const QString version = child<QLabel>(box, "versao")->text();
    QVERIFY2(version.contains(programVersion()) && version.contains(QLatin1String("MIT")), qPrintable(version));
    const QString libraries = child<QLabel>(box, "bibliotecas")->text();
    // Qt is compared with the full version of the library loaded at run time. The database server
    // and zint are held only to their major version, so a minor update does not break the test.
    for (const QString &part : {QStringLiteral("Firebird (cliente) "), QStringLiteral("Firebird (banco) 3."),
                                QStringLiteral("Qt ") + QString::fromLatin1(qVersion()), QStringLiteral("libsodium "),
                                QStringLiteral("libxlsxwriter "), QStringLiteral("zint 2.")})
        QVERIFY2(libraries.contains(part), qPrintable(part + u'\n' + libraries));
}

void TestInstallation::backupFromTheMenu()
{
    ShellFixture f;
    answerLogin(f.opener, QStringLiteral("BRENVIK"), QString::fromLatin1(TestDatabase::kInitialPassword));
    TForm1 w(f.ctx);
    w.show();
    // Counted after the login, which writes a row of its own. Comparing with this number shows
    // that a backup, done or failed, adds nothing to the log.
    const int logs = logCount(f.db());
    menuEntry(w, QStringLiteral("&6-Setup"), QStringLiteral("&S-Cópia de segurança"))->trigger();
    QVERIFY(f.prompt.unexpected.isEmpty());
    const QString said = f.prompt.messages.last();
    QVERIFY2(said.startsWith(QStringLiteral("Cópia de segurança conferida:\n")), qPrintable(said));
    const QStringList copies = QDir(f.t.dir() + QStringLiteral("/backups")).entryList({QStringLiteral("*.fbk")});
    QCOMPARE(copies.size(), 1);
    QVERIFY(said.contains(QDir::toNativeSeparators(f.t.dir() + QStringLiteral("/backups/") + copies[0])));
    // The program works on with its database.
    QVERIFY(f.db().isOpen());
    QCOMPARE(logCount(f.db()), logs);

    // A failure says why, and the program still has its database.
    QVERIFY(QDir(f.t.dir() + QStringLiteral("/backups")).removeRecursively());
    QFile blocker(f.t.dir() + QStringLiteral("/backups"));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    // The earlier backup has already left its message, so the failure is measured as exactly one
    // more and not by the total.
    const int before = f.prompt.messages.size();
    menuEntry(w, QStringLiteral("&6-Setup"), QStringLiteral("&S-Cópia de segurança"))->trigger();
    QCOMPARE(f.prompt.messages.size(), before + 1);
    QVERIFY(!f.prompt.messages.last().startsWith(QStringLiteral("Cópia de segurança conferida")));
    QVERIFY(f.db().isOpen());
    QCOMPARE(logCount(f.db()), logs);
}

void TestInstallation::helpTopicsAreAddedNeverOverwritten()
{
    ShellFixture f;
    const HelpTopic &first = shippedHelpTopics().front();
    // Takes the name of the first shipped topic, with a text of the company's own that must
    // survive.
    f.db().exec(QStringLiteral("INSERT INTO AJUDA (PRODUTO, LINHA, TOPICO, HISTORICO) VALUES ('ESTOQUE', 1, ?, ?)"),
                {first.topico, QStringLiteral("Texto da própria empresa.")});
    // The last shipped topic exists too, but under another PRODUTO. It must neither count as
    // present nor turn up in the list read back.
    f.db().exec(QStringLiteral("INSERT INTO AJUDA (PRODUTO, LINHA, TOPICO, HISTORICO) VALUES ('OUTRO', 1, ?, ?)"),
                {shippedHelpTopics().back().topico, QStringLiteral("De outro programa.")});
    const int shipped = int(shippedHelpTopics().size());
    // Only the topic the company already has is left out: with 10 shipped topics this would add 9,
    // and the call after it, finding all 10, adds 0.
    QCOMPARE(addShippedHelpTopics(f.db()), shipped - 1);
    QCOMPARE(addShippedHelpTopics(f.db()), 0);
    const std::vector<HelpTopic> topics = helpTopics(f.db());
    QCOMPARE(int(topics.size()), shipped);
    QCOMPARE(topics.front().historico, QStringLiteral("Texto da própria empresa."));
    for (const HelpTopic &t : shippedHelpTopics()) {
        QVERIFY2(t.topico.size() <= 25, qPrintable(t.topico)); // the column's width
        // Keeps an empty or one-line placeholder from being shipped as a help text.
        QVERIFY(t.historico.size() > 100);
    }
}

QTEST_MAIN(TestInstallation)
#include "tst_installation.moc"
