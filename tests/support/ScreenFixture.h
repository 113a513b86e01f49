#pragma once
// What every screen test stands on: a fresh database (or a fixture that holds one as `t`),
// a scripted prompt, an opener that answers child screens instead of showing them, and the
// context a screen is given.
//
//     struct Fixture : ScreenFixture<> { ... };                      // the common case
//     ScreenFixture<ReportFixture> f;                                // a rule fixture's rows, on screens
//     ScreenFixture<TestData, WindowedPrompt, TestOpener> f;         // another prompt or opener
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include "data/Database.h"
#include "ui/AppContext.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <functional>

namespace tavrin::test {

// Records which screens were opened and lets the test answer them; nothing is shown.
class AnsweringOpener : public ScreenOpener {
public:
    std::function<int(QDialog &)> answer;
    QStringList opened;
    int open(QDialog &screen) override
    {
        opened << screen.objectName();
        return answer ? answer(screen) : QDialog::Rejected;
    }
};

// Shows the child screens it has an answer for, by object name, while the answer types into
// them; a screen with no answer is closed at once.
class TestOpener : public ScreenOpener {
public:
    QMap<QString, std::function<int(QDialog &)>> answers;
    QStringList opened;

    int open(QDialog &screen) override
    {
        opened << screen.objectName();
        const auto it = answers.constFind(screen.objectName());
        if (it == answers.constEnd())
            return QDialog::Rejected;
        screen.show();
        const int rc = (*it)(screen);
        screen.hide();
        return rc;
    }
};

// Only the database.
struct TestData {
    TestDatabase t;
    Database &db() { return t.db(); }
};

template <class Data = TestData, class Prompt = ScriptedPrompt, class Opener = AnsweringOpener>
struct ScreenFixture : Data {
    Prompt prompt;
    Opener opener;
    AppContext ctx{this->t.db(), this->t.settings(), prompt, opener};
};

} // namespace tavrin::test
