#pragma once
// What the shell's screen tests share: a fresh database, a scripted prompt, an opener
// that answers child screens by their object name, and small helpers that type into the
// real widgets.
#include "support/ScreenFixture.h"

#include "data/Database.h"
#include "data/Passwords.h"
#include "shell/OperatorSession.h"
#include "shell/ProgramEnd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <functional>

namespace tavrin::test {

struct ShellFixture : ScreenFixture<TestData, ScriptedPrompt, TestOpener> {
    int endCalls = 0;

    ShellFixture()
    {
        OperatorSession::current() = OperatorSession{};
        resetProgramEnd();
        setProgramEndHook([this](int) { ++endCalls; });
    }
    ~ShellFixture()
    {
        setProgramEndHook([](int) {});
    }
};

// A user row; `password` is stored protected unless `clear` is set (an older database).
inline int addUser(Database &db, const QString &name, const QString &password, const QString &master, int rights,
                   bool clear = false)
{
    return db.unit([&](Tx &tx) {
        QVariantMap row;
        const int id = tx.nextId(QStringLiteral("SENHA"));
        row.insert(QStringLiteral("ID"), id);
        row.insert(QStringLiteral("NOME"), name);
        row.insert(QStringLiteral("SENHA"), clear ? password : protectPassword(password));
        row.insert(QStringLiteral("MASTER"), master);
        row.insert(QStringLiteral("CODVEND"), rights);
        tx.insert(QStringLiteral("BRENVIK"), row);
        return id;
    });
}

inline int logCount(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGS")).toInt();
}

template <typename W = QWidget> W *child(QWidget &parent, const char *name)
{
    W *w = parent.findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no child %s in %s", name, qPrintable(parent.objectName()));
    return w;
}

inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

inline void click(QWidget &parent, const char *button)
{
    if (auto *b = child<QAbstractButton>(parent, button))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Types a name into the login's user list and a password, then confirms.
inline int typeLogin(QDialog &login, const QString &name, const QString &password)
{
    auto *users = child<QComboBox>(login, "usuarios");
    typeInto(users->lineEdit(), name);
    typeInto(child<QLineEdit>(login, "senha"), password);
    click(login, "confirmar");
    return login.result();
}

// Answers the login screen with a name and password.
inline void answerLogin(TestOpener &opener, const QString &name, const QString &password)
{
    opener.answers[QStringLiteral("TFormProtecao")] = [name, password](QDialog &d) {
        return typeLogin(d, name, password);
    };
}

// Answers the restricted-operation box: a name and password, or Cancela when name is null.
inline void answerBox(TestOpener &opener, const QString &name, const QString &password)
{
    opener.answers[QStringLiteral("TFormAcessos")] = [name, password](QDialog &d) {
        if (name.isNull()) {
            click(d, "cancela");
            return d.result();
        }
        typeInto(child<QLineEdit>(d, "nome"), name);
        typeInto(child<QLineEdit>(d, "senha"), password);
        click(d, "ok");
        return d.result();
    };
}

// The entry of a main-window menu, by their captions; null when there is none.
inline QAction *menuEntry(QMainWindow &w, const QString &menu, const QString &entry)
{
    for (QAction *m : w.menuBar()->actions())
        if (m->text() == menu && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == entry)
                    return a;
    return nullptr;
}

} // namespace tavrin::test
