// The login screen typed into as an operator would: matching rules, attempts, the log
// rows, the upgrade of passwords kept in the clear, the first-access help.
#include "ShellFixture.h"

#include "shell/Login.h"
#include "shell/screens/TForm1.h"
#include "shell/screens/TFormAjuAcesso.h"
#include "shell/screens/TFormProtecao.h"

#include <QLabel>
#include <QToolButton>

using namespace tavrin;
using namespace tavrin::test;

// The tests share no members. Each builds its own ShellFixture and counts refusals from zero, so
// none depends on what another typed.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void matching_data();
    void matching();
    void enterChainAndTabOrder();
    void attemptsEndTheProgram();
    void enterAfterARefusalCountsNoSecondAttempt();
    void clearPasswordIsProtectedOnFirstLogin();
    void leavingEndsWithoutLogRow();
    void companyLoaded();
    void firstAccessHelp();
    void helpButtonHiddenWhenFirstUserIsNotBrenvik();
};

// Users: ANA/SEGREDO rights 5, DUP twice with PW (rights 1 then 2), VAZIO with an empty password.
void TestLogin::matching_data()
{
    // operatorName and rights are what the session must hold afterwards. logRows is the total in
    // LOGS, which a refusal must leave at 0.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<int>("rights");
    QTest::addColumn<int>("logRows");

    QTest::newRow("exact") << "ANA"
                           << "SEGREDO" << true << "ANA" << 5 << 1;
    QTest::newRow("lower case name and password") << "ana"
                                                  << "segredo" << true << "ANA" << 5 << 1;
    // Blanks around the name and the password are dropped before the comparison, so this row must
    // end just like the exact one.
    QTest::newRow("padded password and name") << " ANA "
                                              << "  SEGREDO  " << true << "ANA" << 5 << 1;
    // A stored empty password is a real one: it opens with nothing typed, and the next row shows
    // that it does not open with something typed.
    QTest::newRow("empty password") << "VAZIO"
                                    << "" << true << "VAZIO" << 0 << 1;
    QTest::newRow("empty password refused with text") << "VAZIO"
                                                      << "X" << false << "" << 0 << 0;
    // Both rows match and neither ends the search. Each match writes its log row, and the second
    // replaces the rights of the first, so rights go from 1 to 2 with two rows logged.
    QTest::newRow("two equal rows: later wins, two log rows") << "DUP"
                                                              << "PW" << true << "DUP" << 2 << 2;
    // The password is right for ANA. Name and password have to match in the same row, not each in
    // some row.
    QTest::newRow("unknown name with another user's password") << "ZECA"
                                                               << "SEGREDO" << false << "" << 0 << 0;
    // The typed text begins with the right password, so a comparison of beginnings alone would let
    // it in.
    QTest::newRow("right name, wrong password") << "ANA"
                                                << "SEGREDO1" << false << "" << 0 << 0;
}

void TestLogin::matching()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, ok);
    QFETCH(QString, operatorName);
    QFETCH(int, rights);
    QFETCH(int, logRows);

    ShellFixture f;
    addUser(f.db(), QStringLiteral("ANA"), QStringLiteral("SEGREDO"), QStringLiteral("N"), 5);
    // The order of these two inserts decides which DUP row is the later one, and with it the
    // rights of 2 expected in the table.
    addUser(f.db(), QStringLiteral("DUP"), QStringLiteral("PW"), QStringLiteral("N"), 1);
    addUser(f.db(), QStringLiteral("DUP"), QStringLiteral("PW"), QStringLiteral("N"), 2);
    addUser(f.db(), QStringLiteral("VAZIO"), QString(), QStringLiteral("N"), 0);

    TFormProtecao login(f.ctx);
    login.show();
    const int rc = typeLogin(login, name, password);

    QCOMPARE(rc == QDialog::Accepted, ok);
    QCOMPARE(login.operatorName(), operatorName);
    QCOMPARE(logCount(f.db()), logRows);
    if (ok) {
        QCOMPARE(OperatorSession::current().operatorRights, rights);
        // Both fields of the session start from the user's own rights at login.
        QCOMPARE(OperatorSession::current().authorisedRights, rights);
        // With DUP this reads two rows, and both must carry the same text and the operator's name.
        const auto rows = f.db().select(QStringLiteral("SELECT HISTORICO, USUARIO FROM LOGS ORDER BY ID"));
        for (const Record &r : rows) {
            QCOMPARE(r.value(0).toString(), QStringLiteral("Entrou no sistema nessa data e hora "));
            QCOMPARE(r.value(1).toString(), operatorName);
        }
        QVERIFY(f.prompt.messages.isEmpty());
    } else {
        QCOMPARE(f.prompt.messages, QStringList{QStringLiteral("Usuário ou Senha -> Está Incorreta")});
        // The session was cleared for this row of the table, so one refusal gives exactly 1.
        QCOMPARE(OperatorSession::current().failedLogins, 1);
        QVERIFY(login.isVisible()); // stays open with what was typed
        // The field turns letters into capitals while they are typed, so a password typed small is
        // found here in capitals.
        QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("senha"))->text(), password.toUpper());
    }
    // Nothing typed as a password ever reaches the log.
    const auto all = f.db().select(QStringLiteral("SELECT DATA, HISTORICO, USUARIO FROM LOGS"));
    // The search uses capitals because that is the form the field holds. A blank password is
    // skipped, since every text contains the empty text and the check would fail without cause.
    for (const Record &r : all)
        for (int i = 0; i < 3; ++i)
            QVERIFY(password.trimmed().isEmpty() || !r.value(i).toString().contains(password.trimmed().toUpper()));
    // Neither a success nor a first refusal may end the program.
    QCOMPARE(f.endCalls, 0);
}

void TestLogin::enterChainAndTabOrder()
{
    ShellFixture f;
    TFormProtecao login(f.ctx);
    login.show();
    // Keyboard focus is only given within an active window, so the focus checks below would fail
    // without this and the wait after it.
    QApplication::setActiveWindow(&login);
    QVERIFY(QTest::qWaitForWindowActive(&login));
    auto *users = login.findChild<QComboBox *>(QStringLiteral("usuarios"));
    auto *password = login.findChild<QLineEdit *>(QStringLiteral("senha"));
    auto *confirm = login.findChild<QWidget *>(QStringLiteral("confirmar"));
    QCOMPARE(users->currentText(), QStringLiteral("BRENVIK")); // the first user preselected
    users->setFocus();
    // The list can be edited, so the keys go to its inner line edit, the widget that takes the
    // typing.
    QTest::keyClick(users->lineEdit(), Qt::Key_Tab); // Tab reaches the hidden name field
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("nomeUsuario"));
    users->setFocus();
    QTest::keyClick(users->lineEdit(), Qt::Key_Return);
    QVERIFY(password->hasFocus());
    // Typed in small letters on purpose: the field has to hold the capitals in which the constant
    // is written.
    QTest::keyClicks(password, QString::fromLatin1(TestDatabase::kInitialPassword).toLower());
    QCOMPARE(password->text(), QString::fromLatin1(TestDatabase::kInitialPassword));
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(confirm->hasFocus());
    QCOMPARE(login.result(), 0); // Enter only moved the focus
    QTest::keyClick(confirm, Qt::Key_Return);
    QCOMPARE(login.result(), int(QDialog::Accepted));

    // Tab order: list, hidden name, password, Confirmar, Sair, help.
    QStringList order;
    QWidget *w = users;
    for (int i = 0; i < 5; ++i) {
        // Qt's focus chain is a ring of all the widgets in the window, including those Tab passes
        // over. The inner loop skips widgets without Tab focus and the inner parts of the list,
        // leaving the five stops an operator meets.
        w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || w->parentWidget() == users)
            w = w->nextInFocusChain();
        order << w->objectName();
    }
    QCOMPARE(order, (QStringList{"nomeUsuario", "senha", "confirmar", "sair", "ajudaAcesso"}));
}

void TestLogin::attemptsEndTheProgram()
{
    ShellFixture f;
    TFormProtecao login(f.ctx);
    login.show();
    // Three refusals are borne with the screen open and one message each; the program ends on the
    // fourth.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        typeLogin(login, QStringLiteral("BRENVIK"), QStringLiteral("ERRADA"));
        QCOMPARE(f.endCalls, 0);
        QVERIFY(login.isVisible());
    }
    QCOMPARE(f.prompt.messages.size(), 3);
    typeLogin(login, QStringLiteral("BRENVIK"), QStringLiteral("ERRADA"));
    QCOMPARE(f.endCalls, 1);
    QVERIFY(programEnding());
    // The first three messages are cut off. What is left shows that the last refusal is reported
    // like the others before the notice that the attempts are used up.
    QCOMPARE(f.prompt.messages.mid(3), (QStringList{QStringLiteral("Usuário ou Senha -> Está Incorreta"),
                                                    QStringLiteral("Número de tentativas esgotadas.")}));
    QCOMPARE(login.result(), int(QDialog::Rejected));
    QVERIFY(login.operatorName().isEmpty());
    // Refused attempts leave no trace in the log, not even the one that ends the program.
    QCOMPARE(logCount(f.db()), 0);
}

void TestLogin::enterAfterARefusalCountsNoSecondAttempt()
{
    ShellFixture f;
    TFormProtecao login(f.ctx);
    login.show();
    QApplication::setActiveWindow(&login);
    QVERIFY(QTest::qWaitForWindowActive(&login));
    // The refusal moves the focus, so the next Enter goes to another widget than Confirmar. An
    // Enter taken there as a new attempt would raise failedLogins to 2.
    typeLogin(login, QStringLiteral("BRENVIK"), QStringLiteral("ERRADA"));
    QCOMPARE(OperatorSession::current().failedLogins, 1);
    // The focus is back in the user list the operator sees; Enter there walks to the
    // password and counts nothing.
    auto *users = login.findChild<QComboBox *>(QStringLiteral("usuarios"));
    QVERIFY(users->isVisible());
    QVERIFY(users->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(login.findChild<QLineEdit *>(QStringLiteral("senha"))->hasFocus());
    QCOMPARE(OperatorSession::current().failedLogins, 1);
    QCOMPARE(f.prompt.messages.size(), 1);
    // The hidden name field, reached by Tab, walks on too.
    auto *hidden = login.findChild<QLineEdit *>(QStringLiteral("nomeUsuario"));
    hidden->setFocus();
    QTest::keyClick(hidden, Qt::Key_Return);
    QCOMPARE(OperatorSession::current().failedLogins, 1);
    // Six asterisks for the six letters of ERRADA: the refused password is still in the field, and
    // it is shown masked.
    QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("senha"))->displayText(), QStringLiteral("******"));
}

void TestLogin::clearPasswordIsProtectedOnFirstLogin()
{
    ShellFixture f;
    // Stored in the clear, with blanks and mixed case. The login below still has to match, so the
    // stored side is trimmed and compared without regard to case, just like the typed one.
    const int id = addUser(f.db(), QStringLiteral("VELHO"), QStringLiteral(" Antiga "), QStringLiteral("N"), 3, true);
    TFormProtecao login(f.ctx);
    login.show();
    QCOMPARE(typeLogin(login, QStringLiteral("velho"), QStringLiteral("antiga")), int(QDialog::Accepted));
    // Read from the table by ID, because the change has to be in the database and not only in the
    // session.
    const QString stored = f.db().scalar(QStringLiteral("SELECT SENHA FROM BRENVIK WHERE ID = ?"), {id}).toString();
    QVERIFY(isProtectedPassword(stored));
    QVERIFY(!stored.contains(QLatin1String("ANTIGA")));
    // What is protected is the trimmed text in capitals, not the text as it was stored, so later
    // logins compare against one form only.
    QVERIFY(passwordMatches(stored, QStringLiteral("ANTIGA")));
    // The protected form opens just the same the next time.
    OperatorSession::current() = OperatorSession{};
    // Called without the screen and after the session was emptied, so the result rests on the
    // protected value alone.
    QCOMPARE(checkLogin(f.db(), QStringLiteral("VELHO"), QStringLiteral("antiga")), LoginResult::LoggedIn);
}

void TestLogin::leavingEndsWithoutLogRow()
{
    ShellFixture f;
    f.opener.answers[QStringLiteral("TFormProtecao")] = [](QDialog &d) {
        click(d, "sair");
        return d.result();
    };
    // The constructor runs the login through the opener, so the answer above has already pressed
    // Sair when the next line is reached.
    TForm1 main(f.ctx);
    QVERIFY(!main.loggedIn());
    QCOMPARE(f.endCalls, 1);
    QVERIFY(OperatorSession::current().operatorName.isEmpty());
    main.close(); // the program is ending: no reminder, no exit record
    QCOMPARE(logCount(f.db()), 0);
    QVERIFY(f.prompt.messages.isEmpty());
}

void TestLogin::companyLoaded()
{
    ShellFixture f;
    // The UPDATE has no WHERE and relies on the company row being there already in the test
    // database.
    f.db().exec(
        QStringLiteral("UPDATE EMPRESA SET EMPRESA = ?, ENDERECO = ?, CIDADE = ?, ESTADO = ?, CNPJ = ?, IESTADUAL = ?"),
        {"LOJA DO ZE", "RUA 1", "CURITIBA", "PR", "11.222.333/0001-44", "123"});
    TFormProtecao login(f.ctx);
    login.show();
    typeLogin(login, QStringLiteral("NINGUEM"), QStringLiteral("X")); // loaded even when refused
    const OperatorSession &s = OperatorSession::current();
    QCOMPARE(s.companyName, QStringLiteral("LOJA DO ZE"));
    QCOMPARE(s.companyAddress, QStringLiteral("RUA 1"));
    QCOMPARE(s.companyCity, QStringLiteral("CURITIBA"));
    QCOMPARE(s.companyState, QStringLiteral("PR"));
    QCOMPARE(s.companyCnpj, QStringLiteral("11.222.333/0001-44"));
    QCOMPARE(s.companyStateRegistration, QStringLiteral("123"));
}

void TestLogin::firstAccessHelp()
{
    ShellFixture f;
    QString shown;
    // The answer stays in place for all three openings and overwrites shown each time, so each
    // comparison sees the text of the latest click.
    f.opener.answers[QStringLiteral("TFormAjuAcesso")] = [&](QDialog &d) {
        shown = d.findChild<QLabel *>(QStringLiteral("senhaInicial"))->text();
        click(d, "fechar");
        return d.result();
    };
    TFormProtecao login(f.ctx);
    login.show();
    click(login, "ajudaAcesso");
    QCOMPARE(shown, QStringLiteral("Senha  ") + QString::fromLatin1(TestDatabase::kInitialPassword));

    // Once the first user's password was changed, the old one is no longer handed out.
    f.db().exec(QStringLiteral("UPDATE BRENVIK SET SENHA = ? WHERE NOME = 'BRENVIK'"), {protectPassword("OUTRA")});
    // The setting still holds the initial password, but it no longer fits the first user. The
    // screen therefore checks it against the stored value before showing it.
    click(login, "ajudaAcesso");
    QVERIFY(!shown.contains(QString::fromLatin1(TestDatabase::kInitialPassword)));
    QCOMPARE(shown, QStringLiteral("Senha  (já foi trocada; peça ao usuário MASTER)"));
    // A station that did not create the database does not know the password: it does not
    // claim it was changed.
    f.t.settings().setValue(QStringLiteral("Sistema/SenhaInicial"), QString());
    // The password is still the changed one from the step before, so this also shows which text
    // wins: with nothing kept in the settings, the station says so and makes no statement about a
    // change.
    click(login, "ajudaAcesso");
    QCOMPARE(shown, QStringLiteral("Senha  (mostrada no computador que criou o banco; peça ao usuário MASTER)"));
    QCOMPARE(f.opener.opened.count(QStringLiteral("TFormAjuAcesso")), 3);
}

void TestLogin::helpButtonHiddenWhenFirstUserIsNotBrenvik()
{
    // Runs the same steps with and without the renamed user, so hiding the button in both cases,
    // or in neither, fails.
    for (const bool renamed : {false, true}) {
        ShellFixture f;
        if (renamed)
            f.db().exec(QStringLiteral("UPDATE BRENVIK SET NOME = 'GERENTE'"));
        TFormProtecao login(f.ctx);
        login.show();
        auto *help = login.findChild<QToolButton *>(QStringLiteral("ajudaAcesso"));
        QVERIFY(help->isVisible()); // visible on opening in either case
        if (renamed) {
            // Tab from the list into the hidden name field applies the rule.
            QApplication::setActiveWindow(&login);
            QVERIFY(QTest::qWaitForWindowActive(&login));
            auto *users = login.findChild<QComboBox *>(QStringLiteral("usuarios"));
            users->setFocus();
            QTest::keyClick(users->lineEdit(), Qt::Key_Tab);
            QVERIFY(!help->isVisible());
        }
        // A refused login applies the rule as well. With the first user's name unchanged the
        // button must still be there afterwards.
        typeLogin(login, QStringLiteral("X"), QStringLiteral("Y"));
        QCOMPARE(help->isVisible(), !renamed);
    }
}

// Supplies main with a QApplication and runs all the slots. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
