/*
 * Asks for a name and password and has authorise check them against the database. A guarded
 * command reaches it through AcessosBox: passGuard is given the box, and its ask() runs this
 * dialog through the screen opener. ask() returns nothing, so the guard has to learn the outcome
 * from the authorised values and not from the dialog.
 */
#include "shell/screens/TFormAcessos.h"

#include "shell/Login.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/PasswordField.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

TFormAcessos::TFormAcessos(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("TFormAcessos"));
    setWindowTitle(QStringLiteral("Operação Restrita"));
    setFixedSize(300, 170);

    auto *text = new QLabel(QStringLiteral("Essa operação precisa de uma senha"), this);
    text->setGeometry(10, 10, 280, 20);
    auto *l1 = new QLabel(QStringLiteral("Nome:"), this);
    l1->setGeometry(10, 45, 60, 22);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("nome"));
    name_->setGeometry(75, 45, 200, 24);
    makeUpperCase(name_);
    auto *l2 = new QLabel(QStringLiteral("Senha:"), this);
    l2->setGeometry(10, 80, 60, 22);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("senha"));
    password_->setGeometry(75, 80, 200, 24);
    makePasswordField(password_);
    makeUpperCase(password_);

    auto *ok = commandButton(this, QStringLiteral("&Ok"), QStringLiteral("ok"), {}, {.enterPresses = true});
    ok->setGeometry(75, 125, 95, 30);
    auto *cancel =
        commandButton(this, QStringLiteral("Cancela"), QStringLiteral("cancela"), {}, {.enterPresses = true});
    cancel->setGeometry(180, 125, 95, 30);
    new EnterChain(this, {name_, password_, ok});
    connect(ok, &QPushButton::clicked, this, &TFormAcessos::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Closes the box only on a match. When guarded reports a failure, the box stays open with the
// typed text kept and no word about a wrong login. A pair that does not match gets the message,
// and the focus returns to the name for another try.
void TFormAcessos::confirm()
{
    bool matched = false;
    if (!guarded(ctx_.prompt, [&] { matched = authorise(ctx_.db, name_->text(), password_->text()); }))
        return;
    if (matched) {
        accept();
        return;
    }
    ctx_.prompt.message(kWrongLogin);
    name_->setFocus();
}

// The dialog lives for this call alone, and whether it was accepted or cancelled is not passed on.
void AcessosBox::ask()
{
    TFormAcessos box(ctx_, parent_);
    ctx_.opener.open(box);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAcessos)
