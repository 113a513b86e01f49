/*
 * Plays back a queue of scripted answers: a call takes the step at the head when the kinds match,
 * and otherwise gets the refusing result, false or an empty string. Message and question texts are
 * recorded before the queue is looked at, so they are kept even when nothing was queued for them.
 */
#include "support/ScriptedPrompt.h"

namespace tavrin {

bool ScriptedPrompt::take(Step::Kind kind, Step &out, const QString &what)
{
    // A step of another kind stays at the head, so a question queued behind an expected message is
    // not answered until that message comes.
    if (steps_.empty() || steps_.front().kind != kind) {
        if (!(kind == Step::Message && allowMessages))
            unexpected << what;
        return false;
    }
    out = steps_.front();
    steps_.pop_front();
    return true;
}

void ScriptedPrompt::message(const QString &text, const QString &title)
{
    messages << text;
    titles << title;
    Step s{};
    take(Step::Message, s, QStringLiteral("mensagem: ") + text);
}

bool ScriptedPrompt::question(const QString &text, const QString &title)
{
    questions << text;
    titles << title;
    Step s{};
    if (!take(Step::Question, s, QStringLiteral("pergunta: ") + text))
        return false;
    return s.yes;
}

bool ScriptedPrompt::input(const QString &title, const QString &label, QString &value)
{
    Step s{};
    if (!take(Step::Input, s, QStringLiteral("entrada: ") + title + u' ' + label))
        return false;
    // A refused input leaves the caller's value untouched.
    if (s.yes)
        value = s.answer;
    return s.yes;
}

QString ScriptedPrompt::openFile(const QString &title, const QString &)
{
    Step s{};
    if (!take(Step::OpenFile, s, QStringLiteral("abrir arquivo: ") + title))
        return QString();
    return s.answer;
}

QString ScriptedPrompt::saveFile(const QString &title, const QString &, const QString &)
{
    Step s{};
    if (!take(Step::SaveFile, s, QStringLiteral("salvar arquivo: ") + title))
        return QString();
    return s.answer;
}

} // namespace tavrin
