#pragma once
#include "ui/UserPrompt.h"

#include <QStringList>

#include <deque>

namespace tavrin {

// A prompt for tests: answers in the order given and records every text it was shown.
// Anything not expected (a question with no answer queued, a message when none was
// expected) is recorded in `unexpected`, which a test checks to be empty.
class ScriptedPrompt : public UserPrompt {
public:
    struct Step {
        enum Kind { Message, Question, Input, OpenFile, SaveFile } kind;
        QString answer;   // input text or file path
        bool yes = false; // question answer; input accepted
    };

    ScriptedPrompt &expectMessage()
    {
        steps_.push_back({Step::Message, {}, false});
        return *this;
    }
    ScriptedPrompt &answerYes()
    {
        steps_.push_back({Step::Question, {}, true});
        return *this;
    }
    ScriptedPrompt &answerNo()
    {
        steps_.push_back({Step::Question, {}, false});
        return *this;
    }
    ScriptedPrompt &answerInput(const QString &text, bool ok = true)
    {
        steps_.push_back({Step::Input, text, ok});
        return *this;
    }
    ScriptedPrompt &answerOpenFile(const QString &path)
    {
        steps_.push_back({Step::OpenFile, path, true});
        return *this;
    }
    ScriptedPrompt &answerSaveFile(const QString &path)
    {
        steps_.push_back({Step::SaveFile, path, true});
        return *this;
    }
    // When true (the default), a message box that was not announced is recorded and accepted.
    bool allowMessages = true;

    void message(const QString &text, const QString &title) override;
    bool question(const QString &text, const QString &title) override;
    bool input(const QString &title, const QString &label, QString &value) override;
    QString openFile(const QString &title, const QString &filter) override;
    QString saveFile(const QString &title, const QString &filter, const QString &suggestedName) override;

    bool done() const { return steps_.empty(); }

    QStringList messages;  // every message text shown, in order
    QStringList titles;    // the title of every message and question, in order
    QStringList questions; // every question text asked, in order
    QStringList unexpected;

private:
    bool take(Step::Kind kind, Step &out, const QString &what);
    std::deque<Step> steps_;
};

} // namespace tavrin
