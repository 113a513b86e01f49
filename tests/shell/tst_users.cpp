// The users screen typed into: rights as sums of the ticked bits, the first user current
// after confirming, passwords stored only protected and never read back, deletion.
#include "ShellFixture.h"

#include "data/Helpers.h"
#include "data/TableDataset.h"
#include "shell/Users.h"
#include "shell/screens/TFormManSen.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>

using namespace tavrin;
using namespace tavrin::test;

namespace {
// Works the users screen with simulated clicks and keys, then reads the BRENVIK table to see what
// was really stored; one test calls resetMasterPassword directly instead. Each test makes its own
// fixture, with BRENVIK first, then ANA with rights 1 and BETO with 127, and the row numbers 0, 1
// and 2 rest on that order. The helpers find widgets by object name and treat the rights as a sum
// of the bits 1 to 64, so 127 means seven ticked boxes. The fixture is declared before the screen,
// which uses its context and so must go first.
struct UsersFixture : ShellFixture {
    // Rows are looked up by these ids because the tests change names and delete users.
    int ana, beto;
    UsersFixture()
    {
        ana = addUser(db(), QStringLiteral("ANA"), QStringLiteral("A1"), QStringLiteral("N"), 1);
        beto = addUser(db(), QStringLiteral("BETO"), QStringLiteral("B1"), QStringLiteral("N"), 127);
    }
    // The column name is put into the SQL text, since a parameter can stand only for a value; the
    // id is bound. An invalid result for ID is how the tests see that the row is gone.
    QVariant column(int id, const char *col)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM BRENVIK WHERE ID = ?").arg(QLatin1String(col)), {id});
    }
};

// The name ends in the bit's value, not its position: the seventh box is direito64.
QCheckBox *box(QWidget &w, int bit)
{
    return w.findChild<QCheckBox *>(QStringLiteral("direito%1").arg(bit));
}

int ticked(QWidget &w)
{
    // Adds up the values of the ticked boxes: 2 and 64 ticked give 66, the number expected in
    // CODVEND after confirming.
    int sum = 0;
    for (int bit : {1, 2, 4, 8, 16, 32, 64})
        if (box(w, bit)->isChecked())
            sum += bit;
    return sum;
}

void clickRow(TFormManSen &s, int row)
{
    // The click goes to the viewport because visualRect gives its coordinates, and it is the
    // viewport that receives a table's mouse events.
    auto *grid = s.findChild<QTableView *>(QStringLiteral("grade"));
    const QRect r = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

void setTicks(QWidget &w, int rights)
{
    // A click toggles, so only the boxes that differ are clicked: going from 1 to 2 | 64 clicks 1,
    // 2 and 64 and leaves the rest. The point near the left edge hits the tick mark itself; the
    // middle of a wide box may lie beyond its text, where a click does nothing.
    for (int bit : {1, 2, 4, 8, 16, 32, 64})
        if (box(w, bit)->isChecked() != bool(rights & bit))
            QTest::mouseClick(box(w, bit), Qt::LeftButton, {}, QPoint(5, box(w, bit)->height() / 2));
}
} // namespace

class TestUsers : public QObject {
    Q_OBJECT
private slots:
    void confirmStoresTheTickedSumAndReturnsToTheFirstUser();
    void newUserWithNothingTicked();
    void theLastMasterIsKept();
    void resetPasswordOnlyForAMaster();
    void passwordsAreProtectedAndNeverReadBack();
    void movingToAnotherRowStoresTheTyping();
    void gridKeysMoveTheFieldsAndTheSameRowKeepsTyping();
    void deleteAsks();
    void keys();
};

void TestUsers::confirmStoresTheTickedSumAndReturnsToTheFirstUser()
{
    UsersFixture f;
    TFormManSen s(f.ctx);
    s.show();
    QCOMPARE(s.windowTitle(), QStringLiteral("Manutenção de Senha"));
    QCOMPARE(ticked(s), 127); // BRENVIK, the first user
    clickRow(s, 1);
    QCOMPARE(s.findChild<QLineEdit *>(QStringLiteral("nome"))->text(), QStringLiteral("ANA"));
    QCOMPARE(ticked(s), 1);
    setTicks(s, 2 | 64);
    click(s, "confirmar");
    // 2 + 64 = 66. ANA's earlier 1 is gone, so the sum replaces the stored rights and is not added
    // to them.
    QCOMPARE(f.column(f.ana, "CODVEND").toInt(), 66);
    QCOMPARE(s.users().current(), 0);
    QCOMPARE(s.findChild<QLineEdit *>(QStringLiteral("nome"))->text(), QStringLiteral("BRENVIK"));
    // The boxes follow the first user now current: confirming again must not give it ANA's rights.
    QCOMPARE(ticked(s), 127);
    click(s, "confirmar");
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT CODVEND FROM BRENVIK WHERE NOME = 'BRENVIK'")).toInt(), 127);
    QVERIFY(f.prompt.messages.isEmpty());
}

void TestUsers::newUserWithNothingTicked()
{
    UsersFixture f;
    TFormManSen s(f.ctx);
    s.show();
    click(s, "novo");
    // The boxes are cleared for the new row; otherwise the 127 of the user shown before would be
    // handed to the newcomer.
    QCOMPARE(ticked(s), 0);
    auto *name = s.findChild<QLineEdit *>(QStringLiteral("nome"));
    QVERIFY(name->text().isEmpty());
    QTest::keyClicks(name, QStringLiteral("novato"));
    QTest::keyClicks(s.findChild<QLineEdit *>(QStringLiteral("master")), QStringLiteral("n"));
    // No password typed: refused with a message, nothing stored, the typing kept.
    click(s, "confirmar");
    QCOMPARE(f.prompt.messages, QStringList{kEmptyPasswordRefused});
    QVERIFY(f.db().select(QStringLiteral("SELECT ID FROM BRENVIK WHERE NOME = 'NOVATO'")).empty());
    QCOMPARE(name->text(), QStringLiteral("NOVATO"));
    auto *password = s.findChild<QLineEdit *>(QStringLiteral("senha"));
    QTest::keyClicks(password, QStringLiteral("n1"));
    QCOMPARE(password->displayText(), QStringLiteral("**")); // shown as "*", whatever the style
    click(s, "confirmar");
    const auto rows =
        f.db().select(QStringLiteral("SELECT ID, SENHA, MASTER, CODVEND FROM BRENVIK WHERE NOME = 'NOVATO'"));
    // Exactly one row: the refused attempt left nothing behind that the second confirming could
    // double.
    QCOMPARE(int(rows.size()), 1);
    QVERIFY(rows[0].value(0).toInt() > f.beto); // from the generator
    QCOMPARE(rows[0].value(2).toString(), QStringLiteral("N"));
    QCOMPARE(rows[0].value(3).toInt(), 0);
    QVERIFY(isProtectedPassword(rows[0].value(1).toString()));
    // "n1" was typed, yet "N1" matches: the password is put in upper case before it is protected.
    QVERIFY(passwordMatches(rows[0].value(1).toString(), QStringLiteral("N1")));
    QCOMPARE(s.users().count(), 4);
    QCOMPARE(s.users().current(), 0);
}

void TestUsers::theLastMasterIsKept()
{
    UsersFixture f; // BRENVIK is the only master
    TFormManSen s(f.ctx);
    s.show();
    // Taken while BRENVIK is current and still there, because the last check needs the id after
    // the row is deleted.
    const int brenvik = s.users().value(QStringLiteral("ID")).toInt();
    click(s, "excluir");
    QCOMPARE(f.prompt.messages, QStringList{kLastMasterRefused});
    QVERIFY(f.prompt.questions.isEmpty()); // refused before it is asked
    QVERIFY(f.column(brenvik, "ID").isValid());

    auto *master = s.findChild<QLineEdit *>(QStringLiteral("master"));
    master->selectAll();
    QTest::keyClicks(master, QStringLiteral("n"));
    click(s, "confirmar");
    // A second refusal joins the first: taking the mark away would leave no master, just as
    // deleting would, so the stored "S" stays.
    QCOMPARE(f.prompt.messages.size(), 2);
    QCOMPARE(f.column(brenvik, "MASTER").toString(), QStringLiteral("S"));

    // With ANA made a master, BRENVIK may go.
    f.db().exec(QStringLiteral("UPDATE BRENVIK SET MASTER = 's ' WHERE ID = ?"), {f.ana});
    // Drops the "n" still standing in the screen's row, so the deletion starts from the stored
    // values and not from refused typing.
    s.users().cancel();
    f.prompt.answerYes();
    click(s, "excluir");
    // Deleted although ANA's mark was written as a small letter followed by a blank: such a mark
    // still counts as a master.
    QVERIFY(!f.column(brenvik, "ID").isValid());
    QVERIFY(f.prompt.unexpected.isEmpty());
}

void TestUsers::resetPasswordOnlyForAMaster()
{
    UsersFixture f;
    // The name is found in spite of the blanks and small letters around it, and the password is
    // kept in upper case, as the match with "NOVA1" shows.
    QVERIFY(resetMasterPassword(f.db(), QStringLiteral(" brenvik "), QStringLiteral("nova1")));
    const QString stored = f.db().scalar(QStringLiteral("SELECT SENHA FROM BRENVIK WHERE NOME = 'BRENVIK'")).toString();
    QVERIFY(isProtectedPassword(stored));
    QVERIFY(passwordMatches(stored, QStringLiteral("NOVA1")));
    const auto logs = f.db().select(QStringLiteral("SELECT HISTORICO, USUARIO FROM LOGS"));
    QCOMPARE(logs.size(), size_t(1));
    QCOMPARE(logs[0].value(0).toString(), QStringLiteral("Senha redefinida pelo administrador"));
    QCOMPARE(logs[0].value(1).toString(), QStringLiteral("BRENVIK"));
    const QVariant before = f.column(f.ana, "SENHA");
    // ANA is no master, so the call returns false; the password and the count of one log row
    // checked below show that nothing was written either.
    QVERIFY(!resetMasterPassword(f.db(), QStringLiteral("ANA"), QStringLiteral("X")));
    QCOMPARE(f.column(f.ana, "SENHA"), before);
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM LOGS")).toInt(), 1);
}

void TestUsers::passwordsAreProtectedAndNeverReadBack()
{
    UsersFixture f;
    TFormManSen s(f.ctx);
    s.show();
    auto *password = s.findChild<QLineEdit *>(QStringLiteral("senha"));
    clickRow(s, 2); // BETO
    QVERIFY(password->text().isEmpty());
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    const QString before = f.column(f.beto, "SENHA").toString();

    // Left empty: the stored password stays exactly as it was.
    click(s, "confirmar");
    // Compares the stored text itself, so an empty field that was protected and saved as a new
    // password would be noticed.
    QCOMPARE(f.column(f.beto, "SENHA").toString(), before);

    // Confirming went back to the first user, so BETO has to be chosen again before typing;
    // otherwise the new password would go to BRENVIK.
    clickRow(s, 2);
    QTest::keyClicks(password, QStringLiteral("novasenha123"));
    QCOMPARE(password->text(), QStringLiteral("NOVASENHA1")); // upper case, 10 characters at most
    click(s, "confirmar");
    const QString after = f.column(f.beto, "SENHA").toString();
    QVERIFY(isProtectedPassword(after));
    QVERIFY(passwordMatches(after, QStringLiteral("NOVASENHA1")));
    QVERIFY(!passwordMatches(after, QStringLiteral("B1")));
    QCOMPARE(f.column(f.beto, "CODVEND").toInt(), 127);
    clickRow(s, 2);
    QVERIFY(password->text().isEmpty());
}

void TestUsers::movingToAnotherRowStoresTheTyping()
{
    UsersFixture f;
    TFormManSen s(f.ctx);
    s.show();
    clickRow(s, 1); // ANA, rights 1
    typeInto(s.findChild<QLineEdit *>(QStringLiteral("nome")), QStringLiteral("ANINHA"));
    typeInto(s.findChild<QLineEdit *>(QStringLiteral("senha")), QStringLiteral("X9"));
    // Clicks two boxes, 1 off and 8 on. Name and password are stored by leaving the row, but the
    // sum of the boxes goes in only on confirming, so ANA keeps 1.
    setTicks(s, 8); // not stored by moving
    clickRow(s, 2);
    QCOMPARE(f.column(f.ana, "NOME").toString(), QStringLiteral("ANINHA"));
    QVERIFY(passwordMatches(f.column(f.ana, "SENHA").toString(), QStringLiteral("X9")));
    QCOMPARE(f.column(f.ana, "CODVEND").toInt(), 1);
    QCOMPARE(ticked(s), 127); // BETO's

    // Retornar discards typing not yet stored.
    typeInto(s.findChild<QLineEdit *>(QStringLiteral("nome")), QStringLiteral("ROBERTO"));
    click(s, "retornar");
    QCOMPARE(f.column(f.beto, "NOME").toString(), QStringLiteral("BETO"));
}

void TestUsers::gridKeysMoveTheFieldsAndTheSameRowKeepsTyping()
{
    UsersFixture f;
    TFormManSen s(f.ctx);
    s.show();
    QApplication::setActiveWindow(&s);
    // Focus and key handling depend on an active window; without this wait the keys could be sent
    // before the screen has it.
    QVERIFY(QTest::qWaitForWindowActive(&s));
    auto *grid = s.findChild<QTableView *>(QStringLiteral("grade"));
    auto *name = s.findChild<QLineEdit *>(QStringLiteral("nome"));
    auto *password = s.findChild<QLineEdit *>(QStringLiteral("senha"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(s.users().current(), 1);
    QCOMPARE(name->text(), QStringLiteral("ANA"));
    QCOMPARE(ticked(s), 1);
    typeInto(name, QStringLiteral("ANINHA"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down); // leaving the row stores its typing
    QCOMPARE(f.column(f.ana, "NOME").toString(), QStringLiteral("ANINHA"));
    QCOMPARE(name->text(), QStringLiteral("BETO"));
    QCOMPARE(ticked(s), 127);

    // A click on the row already current keeps the password typed for it.
    typeInto(password, QStringLiteral("NOVA"));
    // The current row does not change, so the fields must not be loaded again: loading empties the
    // password field and the typing would be lost.
    clickRow(s, 2);
    QCOMPARE(password->text(), QStringLiteral("NOVA"));
    click(s, "confirmar");
    QVERIFY(passwordMatches(f.column(f.beto, "SENHA").toString(), QStringLiteral("NOVA")));
    QCOMPARE(f.column(f.beto, "CODVEND").toInt(), 127);
    QVERIFY(f.prompt.messages.isEmpty());
}

void TestUsers::deleteAsks()
{
    UsersFixture f;
    TFormManSen s(f.ctx);
    s.show();
    clickRow(s, 1);
    f.prompt.answerNo();
    // The answer is set before the click because the question is asked while the click is being
    // handled.
    click(s, "excluir");
    QCOMPARE(f.prompt.questions, QStringList{QStringLiteral("Excluir Usuario?")});
    QCOMPARE(f.prompt.titles, QStringList{QStringLiteral("Confirma")});
    QVERIFY(f.column(f.ana, "ID").isValid());
    // The grid moves its own row as the deleted one goes; the screen must still drop the
    // deleted row, not another.
    f.prompt.answerYes();
    s.findChild<QPushButton *>(QStringLiteral("excluir"))->click();
    QCOMPARE(f.prompt.questions.size(), 2);
    QVERIFY(!f.column(f.ana, "ID").isValid());
    QCOMPARE(s.users().count(), 2);
    // The count alone would also be right if the wrong user had gone; the two names show that
    // ANA's row is the one that left.
    QCOMPARE(s.users().valueAt(0, QStringLiteral("NOME")).toString(), QStringLiteral("BRENVIK"));
    QCOMPARE(s.users().valueAt(1, QStringLiteral("NOME")).toString(), QStringLiteral("BETO"));
    // Whichever user is current after the deletion, the name and the boxes must belong to that
    // same row, or the next confirming would write one user's data to another.
    QCOMPARE(s.findChild<QLineEdit *>(QStringLiteral("nome"))->text(),
             s.users().value(QStringLiteral("NOME")).toString());
    QCOMPARE(ticked(s), intOr0(s.users().value(QStringLiteral("CODVEND"))));
    QVERIFY(f.prompt.unexpected.isEmpty());
}

void TestUsers::keys()
{
    UsersFixture f;
    TFormManSen s(f.ctx);
    s.show();
    QApplication::setActiveWindow(&s);
    QVERIFY(QTest::qWaitForWindowActive(&s));
    auto *name = s.findChild<QLineEdit *>(QStringLiteral("nome"));
    auto *password = s.findChild<QLineEdit *>(QStringLiteral("senha"));
    auto *master = s.findChild<QLineEdit *>(QStringLiteral("master"));
    name->setFocus();
    // Return moves on from name to password to master, and each check of the focus is also the
    // starting point for the next key.
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(password->hasFocus());
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(master->hasFocus());
    // A key on "&Novo" sends the operator to the name, without adding a row.
    auto *novo = s.findChild<QWidget *>(QStringLiteral("novo"));
    novo->setFocus();
    QTest::keyClick(novo, Qt::Key_Space);
    QVERIFY(name->hasFocus());
    // Still the fixture's three users: the key moved the focus and did not press the button.
    QCOMPARE(s.users().count(), 3);
}

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
