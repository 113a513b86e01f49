#pragma once
#include <QString>

class QWidget;

namespace tavrin {

// Every message, question, input box and file dialog of the program goes through this,
// so that tests can answer them in order.
class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // A plain message box. An empty title uses the application title.
    virtual void message(const QString &text, const QString &title = QString()) = 0;
    // Yes/No question, No preselected. True for Yes.
    virtual bool question(const QString &text, const QString &title) = 0;
    // The same with Yes preselected, for an offer the operator normally takes. Scripted
    // prompts answer it as a question.
    virtual bool questionYesPreselected(const QString &text, const QString &title) { return question(text, title); }
    // Input box; returns false when cancelled.
    virtual bool input(const QString &title, const QString &label, QString &value) = 0;
    // File dialogs; an empty result means cancelled.
    virtual QString openFile(const QString &title, const QString &filter) = 0;
    virtual QString saveFile(const QString &title, const QString &filter, const QString &suggestedName) = 0;
};

// The question every deletion asks: "Deseja Excluir Este Registro ?", title "Excluir", No
// preselected. True for Yes.
inline bool confirmDelete(UserPrompt &prompt)
{
    return prompt.question(QStringLiteral("Deseja Excluir Este Registro ?"), QStringLiteral("Excluir"));
}

} // namespace tavrin
