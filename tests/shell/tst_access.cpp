// Rights: the bit test, the guards through the real restricted-operation box, and the
// commands of the main window that always ask for it.
#include "ShellFixture.h"

#include "shell/Guard.h"
#include "shell/screens/TForm1.h"
#include "shell/screens/TFormAcessos.h"
#include "ui/ScreenRegistry.h"

#include <QMenuBar>

using namespace tavrin;
using namespace tavrin::test;

namespace {
const QString kDenied = QStringLiteral("       Acesso não autorizado         ");

// A screen of this test only, so that the guard's way to a screen is seen without
// depending on which real screens are built.
const bool registeredTestScreen = registerScreen(QStringLiteral("TelaDeTeste"), [](AppContext &, QWidget *parent) {
    auto *d = new QDialog(parent);
    d->setObjectName(QStringLiteral("TelaDeTeste"));
    return d;
});

struct AccessFixture : ShellFixture {
    AccessFixture()
    {
        addUser(db(), QStringLiteral("CAIXA"), QStringLiteral("C1"), QStringLiteral("N"), 0);
        addUser(db(), QStringLiteral("ESTOQUE"), QStringLiteral("E1"), QStringLiteral("N"), 1 | 2);
        addUser(db(), QStringLiteral("CHEFE"), QStringLiteral("M1"), QStringLiteral("S"), 0);
    }
    // The operator as the login leaves it.
    void operatorIs(int rights)
    {
        OperatorSession::current().operatorName = QStringLiteral("CAIXA");
        OperatorSession::current().operatorRights = rights;
        OperatorSession::current().authorisedRights = rights;
    }
    bool pass(const GuardRule &rule)
    {
        AcessosBox box(ctx, nullptr);
        return passGuard(rule, box);
    }
    int boxes() const { return opener.opened.count(QStringLiteral("TFormAcessos")); }
};
} // namespace

class TestAccess : public QObject {
    Q_OBJECT
private slots:
    void hasRight_data();
    void hasRight();
    void bitGuard();
    void zeroingAlwaysAsks();
    void usersMaintenanceNeedsAMasterConfirmation();
    void boxRetriesWithoutLimit();
    void commandsThroughTheMainWindow();
};

void TestAccess::hasRight_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("96 and 32") << 96 << 32 << "S";
    QTest::newRow("96 and 16") << 96 << 16 << "N";
    QTest::newRow("127 and 128") << 127 << 128 << "N";
    QTest::newRow("255 and 128") << 255 << 128 << "S";
    QTest::newRow("127 and 1") << 127 << 1 << "S";
    QTest::newRow("0 and 1") << 0 << 1 << "N";
    QTest::newRow("bit not a power of two") << 3 << 3 << "N";
    QTest::newRow("negative value") << -1 << 1 << "N";
    QTest::newRow("bit 0") << 255 << 0 << "N";
}

void TestAccess::hasRight()
{
    QFETCH(int, rights);
    QFETCH(int, bit);
    QFETCH(QString, expected);
    QCOMPARE(HasRight(rights, bit), expected);
}

void TestAccess::bitGuard()
{
    AccessFixture f;
    f.operatorIs(0);
    answerBox(f.opener, QStringLiteral("estoque"), QStringLiteral("e1"));
    QVERIFY(f.pass(GuardRule::right(1)));
    QCOMPARE(f.boxes(), 1);
    // The permission covered one opening: the next command asks again.
    answerBox(f.opener, QString(), QString());
    QVERIFY(!f.pass(GuardRule::right(1)));
    QCOMPARE(f.boxes(), 2);
    QCOMPARE(OperatorSession::current().authorisedRights, 0); // reset before the box, left by Cancela

    // A user lacking the bit confirms: refused.
    answerBox(f.opener, QStringLiteral("ESTOQUE"), QStringLiteral("E1"));
    QVERIFY(!f.pass(GuardRule::right(4)));

    // A master with rights 0 is stopped by a bit guard all the same.
    answerBox(f.opener, QStringLiteral("CHEFE"), QStringLiteral("M1"));
    QVERIFY(!f.pass(GuardRule::right(1)));

    // The operator's own bit: no box.
    f.operatorIs(2);
    QVERIFY(f.pass(GuardRule::right(2)));
    QCOMPARE(f.boxes(), 4);
    QVERIFY(f.prompt.unexpected.isEmpty());
}

void TestAccess::zeroingAlwaysAsks()
{
    AccessFixture f;
    f.operatorIs(127);
    answerBox(f.opener, QString(), QString());
    QVERIFY(!f.pass(GuardRule::zeroing()));
    QCOMPARE(f.boxes(), 1);
    answerBox(f.opener, QStringLiteral("CAIXA"), QStringLiteral("C1")); // no bit 1
    QVERIFY(!f.pass(GuardRule::zeroing()));
    answerBox(f.opener, QStringLiteral("BRENVIK"), QString::fromLatin1(TestDatabase::kInitialPassword)); // 127
    QVERIFY(f.pass(GuardRule::zeroing()));
    QCOMPARE(f.boxes(), 3);
}

void TestAccess::usersMaintenanceNeedsAMasterConfirmation()
{
    AccessFixture f;
    f.operatorIs(127);
    // A non-master lets the product registry through; that does not open the users screen.
    answerBox(f.opener, QStringLiteral("ESTOQUE"), QStringLiteral("E1"));
    f.operatorIs(0);
    QVERIFY(f.pass(GuardRule::right(1)));
    QVERIFY(!f.pass(GuardRule::master()));
    QCOMPARE(OperatorSession::current().authorisedMaster, QStringLiteral("N"));
    answerBox(f.opener, QString(), QString());
    QVERIFY(!f.pass(GuardRule::master()));
    answerBox(f.opener, QStringLiteral("CHEFE"), QStringLiteral("M1"));
    QVERIFY(f.pass(GuardRule::master()));
    QCOMPARE(OperatorSession::current().authorisedMaster, QStringLiteral("S"));
    // A master confirmation does not outlive its box.
    answerBox(f.opener, QString(), QString());
    QVERIFY(!f.pass(GuardRule::master()));
    QCOMPARE(f.boxes(), 5);
}

void TestAccess::boxRetriesWithoutLimit()
{
    AccessFixture f;
    f.operatorIs(0);
    int tries = 0;
    f.opener.answers[QStringLiteral("TFormAcessos")] = [&](QDialog &d) {
        for (; tries < 5; ++tries) {
            typeInto(d.findChild<QLineEdit *>(QStringLiteral("nome")), QStringLiteral("ESTOQUE"));
            typeInto(d.findChild<QLineEdit *>(QStringLiteral("senha")), QStringLiteral("ERRADA"));
            click(d, "ok");
            if (d.result() != 0 || !d.isVisible())
                return d.result();
        }
        typeInto(d.findChild<QLineEdit *>(QStringLiteral("senha")), QStringLiteral("e1"));
        click(d, "ok");
        return d.result();
    };
    QVERIFY(f.pass(GuardRule::right(2)));
    QCOMPARE(tries, 5);
    QCOMPARE(f.prompt.messages, QStringList(5, QStringLiteral("Usuário ou Senha -> Está Incorreta")));
    QCOMPARE(f.endCalls, 0);
    QCOMPARE(logCount(f.db()), 0); // the box writes nothing
}

void TestAccess::commandsThroughTheMainWindow()
{
    AccessFixture f;
    // The operator BRENVIK is a master with every right: the users entry asks all the same.
    answerLogin(f.opener, QStringLiteral("BRENVIK"), QString::fromLatin1(TestDatabase::kInitialPassword));
    TForm1 main(f.ctx);
    QVERIFY(main.loggedIn());
    QAction *users = menuEntry(main, QStringLiteral("&3-Cadastros"), QStringLiteral("&G-Manutenção de Senha"));
    QVERIFY(users && users->isEnabled());

    answerBox(f.opener, QString(), QString());
    users->trigger();
    QCOMPARE(f.prompt.messages, QStringList{kDenied});
    QVERIFY(!f.opener.opened.contains(QStringLiteral("TFormManSen")));

    answerBox(f.opener, QStringLiteral("CHEFE"), QStringLiteral("M1"));
    users->trigger();
    QCOMPARE(f.opener.opened.count(QStringLiteral("TFormManSen")), 1);
    QCOMPARE(f.prompt.messages.size(), 1);

    // A bit guard on a command: rights 0 operator, confirmed by a user with the bit.
    OperatorSession::current().operatorRights = 0;
    answerBox(f.opener, QStringLiteral("ESTOQUE"), QStringLiteral("E1"));
    main.runCommand(QStringLiteral("TelaDeTeste"), GuardRule::right(2));
    QCOMPARE(f.opener.opened.count(QStringLiteral("TelaDeTeste")), 1);
    answerBox(f.opener, QString(), QString());
    main.runCommand(QStringLiteral("TelaDeTeste"), GuardRule::right(2));
    QCOMPARE(f.opener.opened.count(QStringLiteral("TelaDeTeste")), 1);
    QCOMPARE(f.prompt.messages.last(), kDenied);
    QVERIFY(f.prompt.unexpected.isEmpty());
    QVERIFY(registeredTestScreen);
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
