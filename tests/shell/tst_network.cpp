// The connection failure screen, the server address setup, and the start-up that joins
// the session, the failure screen and the main window.
#include "ShellFixture.h"

#include "data/Settings.h"
#include "shell/Session.h"
#include "shell/screens/Startup.h"
#include "shell/screens/TFormErro.h"
#include "shell/screens/TFormSetupRede.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tavrin;
using namespace tavrin::test;

namespace {
// A file that cannot be opened reads as "<missing>", so a comparison can tell it from a file that
// exists and is empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestNetwork : public QObject {
    Q_OBJECT
private slots:
    void failureScreen_data();
    void failureScreen();
    void failureScreenChoices();
    void setupWritesTheFileAndEnds();
    void setupReturnLeavesTheFile();
    void setupEnterWalksAndAFailedWriteIsReported();
    void setupFileThatCannotBeMadeKeepsTheDefault();
    void startupAbortedOnServerFailure();
    void startupFallsBackToTheLocalFile();
};

// The rows fix the rule for the panel: blanks around the word are ignored, so "  REDE " shows it,
// but case counts, so "rede" is treated like an ordinary address.
void TestNetwork::failureScreen_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("panel");
    QTest::newRow("REDE") << "REDE" << true;
    QTest::newRow("REDE with blanks") << "  REDE " << true;
    QTest::newRow("lower case rede") << "rede" << false;
    QTest::newRow("an address") << "192.168.0.10" << false;
}

void TestNetwork::failureScreen()
{
    QFETCH(QString, address);
    QFETCH(bool, panel);
    ShellFixture f;
    TFormErro screen(f.ctx);
    screen.setServerAddress(address);
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral(".: Problema da Conexão :."));
    // The label carries the address exactly as it was set, so the row with blanks expects those
    // blanks here even though the panel rule ignores them.
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("enderecoServidor"))->text(),
             QStringLiteral("IP do servidor : ") + address);
    // geometry() is relative to the parent widget, so the checks below only mean something while
    // the panel and both buttons share one parent. They run for the hidden panel too.
    auto *rede = screen.findChild<QWidget *>(QStringLiteral("painelRede"));
    QCOMPARE(rede->isVisible(), panel);
    auto *abort = screen.findChild<QWidget *>(QStringLiteral("abortar"));
    auto *connect = screen.findChild<QWidget *>(QStringLiteral("conectar"));
    // The panel covers "Abortar" and leaves "Conectar" in view.
    QCOMPARE(rede->geometry().contains(abort->geometry()), true);
    QVERIFY(!rede->geometry().intersects(connect->geometry()));
    if (panel) { // what a click on "Abortar"'s place would reach is the panel
        // childAt() skips hidden widgets and returns the deepest child at the point, which may be
        // something inside the panel; that is why an ancestor test stands beside the equality.
        QWidget *hit = screen.childAt(abort->geometry().center());
        QVERIFY(hit == rede || rede->isAncestorOf(hit));
    }
}

// Each way out gets a fresh screen, so a choice left by one block cannot satisfy the check in the
// next.
void TestNetwork::failureScreenChoices()
{
    ShellFixture f;
    {
        TFormErro screen(f.ctx);
        screen.show();
        click(screen, "abortar");
        QCOMPARE(screen.choice(), Session::FailureChoice::Abort);
    }
    {
        TFormErro screen(f.ctx);
        screen.show();
        click(screen, "conectar");
        QCOMPARE(screen.choice(), Session::FailureChoice::Connect);
    }
    {
        TFormErro screen(f.ctx); // the close box retries on the local file too
        screen.show();
        screen.close();
        QCOMPARE(screen.choice(), Session::FailureChoice::Connect);
    }
}

void TestNetwork::setupWritesTheFileAndEnds()
{
    ShellFixture f;
    const QString file = f.t.settings().filePath(QStringLiteral("SetupRede.Ini"));
    // Stored before the screen is made, so the edit box can be checked to open with the current
    // address.
    writeServerAddress(file, QStringLiteral("servidor1"));
    TFormSetupRede screen(f.ctx);
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("..::  Setup da Rede::.."));
    auto *edit = screen.findChild<QLineEdit *>(QStringLiteral("enderecoIP"));
    QCOMPARE(edit->text(), QStringLiteral("servidor1"));
    typeInto(edit, QStringLiteral(" 10.0.0.5 "));
    click(screen, "confirmar");
    QCOMPARE(readAll(file), QByteArray(" 10.0.0.5 \n")); // untrimmed, the only line
    QCOMPARE(f.prompt.messages,
             QStringList{QStringLiteral("** IP do Servidor Gravado com sucesso...\n"
                                        "** O sistema precisa ser reiniciado para reconhecer o novo IP")});
    // Confirming asks for the program to end, exactly once, because the new address is only used
    // after a restart.
    QCOMPARE(f.endCalls, 1);

    // An empty box gives one empty line; the next start then uses the default address.
    ShellFixture g;
    const QString file2 = g.t.settings().filePath(QStringLiteral("SetupRede.Ini"));
    TFormSetupRede second(g.ctx);
    second.show();
    typeInto(second.findChild<QLineEdit *>(QStringLiteral("enderecoIP")), QString());
    click(second, "confirmar");
    QCOMPARE(readAll(file2), QByteArray("\n"));
    // A blank first line counts as no address, so the lookup hands back the default passed to it,
    // here "padrao".
    QCOMPARE(findServerAddress(file2, QStringLiteral("padrao")), QStringLiteral("padrao"));
}

void TestNetwork::setupReturnLeavesTheFile()
{
    ShellFixture f;
    const QString file = f.t.settings().filePath(QStringLiteral("SetupRede.Ini"));
    writeServerAddress(file, QStringLiteral("servidor1"));
    TFormSetupRede screen(f.ctx);
    screen.show();
    // The typed text differs from the stored "servidor1", so a write on the way out would show up
    // in the file.
    typeInto(screen.findChild<QLineEdit *>(QStringLiteral("enderecoIP")), QStringLiteral("outro"));
    click(screen, "retornar");
    QCOMPARE(readAll(file), QByteArray("servidor1\n"));
    QCOMPARE(f.endCalls, 0);
    QVERIFY(f.prompt.messages.isEmpty());
}

void TestNetwork::setupEnterWalksAndAFailedWriteIsReported()
{
    ShellFixture f;
    const QString file = f.t.settings().filePath(QStringLiteral("SetupRede.Ini"));
    writeServerAddress(file, QStringLiteral("servidor1"));
    TFormSetupRede screen(f.ctx);
    screen.show();
    // hasFocus() is true only inside the active window, so the focus check after Enter depends on
    // this activation and the wait for it.
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto *edit = screen.findChild<QLineEdit *>(QStringLiteral("enderecoIP"));
    edit->setFocus();
    // With the old text selected, the first key replaces "servidor1" instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("10.0"));
    QTest::keyClick(edit, Qt::Key_Return); // half typed: Enter walks on, stores nothing
    QVERIFY(screen.findChild<QWidget *>(QStringLiteral("confirmar"))->hasFocus());
    QCOMPARE(readAll(file), QByteArray("servidor1\n"));
    QCOMPARE(f.endCalls, 0);

    // A file that cannot be written (here a folder stands in its place) is reported, the
    // program goes on, and nothing claims success.
    QFile::remove(file);
    // The file had to be removed first, since a folder cannot take the name of an existing file.
    // Opening a folder for writing fails even for a user whom permission bits would not stop.
    QVERIFY(QDir().mkpath(file));
    click(screen, "confirmar");
    QCOMPARE(f.prompt.messages.size(), 1);
    // Only the opening words are compared, which leaves the rest of the message free to change.
    QVERIFY(f.prompt.messages[0].startsWith(QStringLiteral("Não foi possível gravar o arquivo")));
    QCOMPARE(f.endCalls, 0);
    // The screen stays open after the failure, so the user can try again or go back.
    QVERIFY(screen.isVisible());
}

// The lookup makes a missing file with the default in it when it can, as tst_session checks. Here
// the parent folder is absent as well, so that write has to fail without disturbing the returned
// address.
void TestNetwork::setupFileThatCannotBeMadeKeepsTheDefault()
{
    QTemporaryDir dir;
    // The folder does not exist and cannot be written: the default address serves.
    const QString file = dir.filePath(QStringLiteral("sem-pasta/SetupRede.Ini"));
    QCOMPARE(findServerAddress(file, QStringLiteral("padrao")), QStringLiteral("padrao"));
    QVERIFY(!QFileInfo::exists(file));
}

// The path under test: runProgram opens the session, the connector throws, the opener is asked for
// TFormErro, and the handler's "abortar" ends the run.
void TestNetwork::startupAbortedOnServerFailure()
{
    ShellFixture f;
    // The address must be on disk before runProgram, which is where the session opens and composes
    // the "REDE:" name.
    writeServerAddress(f.t.settings().filePath(QStringLiteral("SetupRede.Ini")), QStringLiteral("REDE"));
    Session session(f.t.settings(), f.db());
    QStringList tried;
    // Stands in for the real connection, so no network is touched. It notes each name tried, and
    // the DbError is what sends the session to the failure screen.
    session.connector = [&](Database &, const QString &name) {
        tried << name;
        throw DbError(QStringLiteral("servidor inacessível"));
    };
    bool panel = false;
    // The handler runs while the dialog is up, so the panel's visibility is copied out here and
    // checked after the run.
    f.opener.answers[QStringLiteral("TFormErro")] = [&](QDialog &d) {
        panel = d.findChild<QWidget *>(QStringLiteral("painelRede"))->isVisible();
        click(d, "abortar");
        return d.result();
    };
    // Giving up at the failure screen is an ordinary end with code 0; a faulty local file gives 1,
    // as tst_session shows.
    QCOMPARE(runProgram(f.ctx, session), 0);
    QVERIFY(panel);
    // One attempt only: after Abort the session must not go on to the local file.
    QCOMPARE(tried.size(), 1);
    QVERIFY(tried[0].startsWith(QStringLiteral("REDE:")));
    QCOMPARE(f.opener.opened, QStringList{QStringLiteral("TFormErro")}); // no login, no main window
    // Leaves a hook that does nothing as the current one before the fixture goes out of scope.
    setProgramEndHook([](int) {});
}

void TestNetwork::startupFallsBackToTheLocalFile()
{
    ShellFixture f;
    writeServerAddress(f.t.settings().filePath(QStringLiteral("SetupRede.Ini")), QStringLiteral("REDE"));
    Session session(f.t.settings(), f.db());
    QStringList tried;
    // Returning without an exception counts as connected, so only names with the "REDE:" prefix
    // fail and the second attempt succeeds.
    session.connector = [&](Database &, const QString &name) {
        tried << name;
        if (name.startsWith(QStringLiteral("REDE:")))
            throw DbError(QStringLiteral("servidor inacessível"));
        // The local file: the fixture's connection is already open on it.
    };
    f.opener.answers[QStringLiteral("TFormErro")] = [](QDialog &d) {
        click(d, "conectar");
        return d.result();
    };
    // Leaving at this screen ends the run before the main window would be opened.
    f.opener.answers[QStringLiteral("TFormProtecao")] = [](QDialog &d) {
        click(d, "sair");
        return d.result();
    };
    QCOMPARE(runProgram(f.ctx, session), 0);
    // The order matters: first the address, a colon and the database file, then the same file with
    // no prefix.
    QCOMPARE(tried,
             (QStringList{QStringLiteral("REDE:") + f.t.settings().databaseFile(), f.t.settings().databaseFile()}));
    QCOMPARE(f.opener.opened, (QStringList{QStringLiteral("TFormErro"), QStringLiteral("TFormProtecao")}));
    QVERIFY(programEnding());
    // Nobody logged in, so the run must leave no row in the log.
    QCOMPARE(logCount(f.db()), 0);
    setProgramEndHook([](int) {});
}

QTEST_MAIN(TestNetwork)
#include "tst_network.moc"
