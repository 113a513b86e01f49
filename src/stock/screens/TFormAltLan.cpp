/*
 * Asks for a product code and the credentials of a master user before opening the product's card
 * rows for correction. Leaving the code box runs leaveCode, which normalises the code and shows
 * the product's name or sends the user back. Confirming checks the credentials against the
 * database and only then opens TFormAltLan2 with the code. Entering the code box again empties the
 * credentials, so a change of product asks for them anew.
 */
#include "stock/screens/TFormAltLan.h"

#include "catalogue/Products.h"
#include "data/Helpers.h"
#include "stock/Correction.h"
#include "stock/Movement.h"
#include "stock/screens/TFormAltLan2.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/PasswordField.h"
#include "ui/ScreenRegistry.h"
#include "ui/TextFilter.h"
#include "ui/UserPrompt.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

TFormAltLan::TFormAltLan(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormAltLan"));
    setWindowTitle(QStringLiteral("Altera Lançamento"));
    codigo_ = new CodeField(this, QStringLiteral("EditCodigo"), CodeField::Trimmed);
    codigo_->setToolTip(QStringLiteral("Codigo do Produto"));
    codigo_->setMaxLength(14);
    codigo_->setSearch(ctx_, QStringLiteral("TFormLcPro"));
    nome_ = new QLineEdit(this);
    nome_->setObjectName(QStringLiteral("EditNome"));
    nome_->setToolTip(QStringLiteral("Nome do produto"));
    nome_->setReadOnly(true);
    nome_->setFocusPolicy(Qt::NoFocus);
    usuario_ = new QLineEdit(this);
    usuario_->setObjectName(QStringLiteral("EditUsuario"));
    makeTextField(usuario_, true);
    usuario_->setMaxLength(15);
    senha_ = new QLineEdit(this);
    senha_->setObjectName(QStringLiteral("EditSenha"));
    makeTextField(senha_, true);
    makePasswordField(senha_);
    auto *btnLocalizar =
        commandButton(this, QStringLiteral("&Localizar"), QStringLiteral("BtnLocalizar"), {}, {.enterPresses = true});
    auto *btnConfirma =
        commandButton(this, QStringLiteral("&Confirma"), QStringLiteral("BtnConfirma"), {}, {.enterPresses = true});
    auto *btnSair = commandButton(this, QStringLiteral("&Sair"), QStringLiteral("BtnSair"), {}, {.enterPresses = true});
    btnSair->setToolTip(QStringLiteral("Retorna ao menu Principal"));
    // Buttons in a QDialog are auto-default, so Enter in a text box would otherwise press one of
    // them instead of moving along the fields.
    for (QPushButton *b : {btnLocalizar, btnConfirma, btnSair})
        b->setAutoDefault(false);
    // Without focus of its own, a click on it does not make the code box lose focus, so a
    // half-typed code is not looked up and refused before the search opens.
    btnLocalizar->setFocusPolicy(Qt::NoFocus);

    layOut(btnLocalizar, btnConfirma, btnSair);
    codigo_->setMaximumWidth(150);
    nome_->setMinimumWidth(300);

    // The code box is left out of the chain because its step forward depends on the product being
    // found; the handler below does that.
    new EnterChain(this, {usuario_, senha_, btnConfirma});
    codigo_->installEventFilter(this);
    connect(codigo_, &CodeField::left, this, [this] {
        // If the box still has focus when it reports being left, nothing has moved the focus yet
        // and it must be moved here. Otherwise the user has already gone elsewhere and is left
        // there. It is read before leaveCode, which can show a message and set the focus itself.
        const bool byEnter = codigo_->hasFocus();
        guarded(ctx_.prompt, [&] {
            if (leaveCode() && byEnter)
                usuario_->setFocus(Qt::TabFocusReason);
        });
    });
    connect(btnLocalizar, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormAltLan::locateProduct));
    connect(btnConfirma, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { confirmChange(); }));
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    codigo_->setFocus(Qt::OtherFocusReason);
}

void TFormAltLan::layOut(QPushButton *btnLocalizar, QPushButton *btnConfirma, QPushButton *btnSair)
{
    auto caption = [this](const QString &text) { return new QLabel(text, this); };
    using namespace layout;
    grid(this, {{0, 0, caption(QStringLiteral("Codigo Produto"))},
                {0, 1, row({codigo_, btnLocalizar, stretch()})},
                {1, 0, caption(QStringLiteral("Nome"))},
                {1, 1, nome_},
                {2, 1, caption(QStringLiteral("Essa operação, necessita de \nsenha MASTER"))},
                {3, 0, caption(QStringLiteral("Nome"))},
                {3, 1, usuario_},
                {4, 0, caption(QStringLiteral("Senha"))},
                {4, 1, senha_},
                {5, 0, row({stretch(), btnConfirma, btnSair}), 1, 2}});
}

bool TFormAltLan::eventFilter(QObject *watched, QEvent *event)
{
    // The credentials are dropped when the code box is entered by key, click or code. Returning to
    // the window or closing a popup also sends FocusIn, but the user has not gone back to the code
    // then, so the typed text stays.
    if (watched == codigo_ && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            usuario_->clear();
            senha_->clear();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Rewrites the box with the normalised code before the lookup, so that the text handed on by
// confirmChange is the one looked up. The name is cleared first, so an empty or unknown code does
// not keep the name of the previous product. An empty code returns false without a message, which
// lets the user leave the box blank.
bool TFormAltLan::leaveCode()
{
    codigo_->setCode(normaliseProductCode(codigo_->text()));
    nome_->clear();
    if (codigo_->text().isEmpty())
        return false;
    if (const auto nome = productName(ctx_.db, codigo_->text())) {
        nome_->setText(*nome);
        return true;
    }
    ctx_.prompt.message(kProductNotFound);
    codigo_->setFocus(Qt::OtherFocusReason);
    return false;
}

void TFormAltLan::locateProduct()
{
    // The focus comes first so that the search starts from the code box. If the focus was
    // elsewhere, this also empties the credentials through eventFilter.
    codigo_->setFocus(Qt::OtherFocusReason);
    codigo_->search();
}

void TFormAltLan::confirmChange()
{
    // A refusal leaves the boxes as typed, so the user can correct the name or password and
    // confirm again.
    if (!masterUserMatches(ctx_.db, usuario_->text(), senha_->text())) {
        ctx_.prompt.message(kNotAuthorised);
        return;
    }
    // The dialog is a local object and is destroyed when this method returns, so it must be
    // finished with by the time open returns.
    TFormAltLan2 rows(ctx_, this, codigo_->text());
    ctx_.opener.open(rows);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAltLan)
