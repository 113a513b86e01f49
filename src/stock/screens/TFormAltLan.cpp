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
    for (QPushButton *b : {btnLocalizar, btnConfirma, btnSair})
        b->setAutoDefault(false);
    btnLocalizar->setFocusPolicy(Qt::NoFocus);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Codigo Produto"), this), 0, 0);
    auto *code = new QHBoxLayout;
    code->addWidget(codigo_);
    code->addWidget(btnLocalizar);
    code->addStretch();
    grid->addLayout(code, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nome"), this), 1, 0);
    grid->addWidget(nome_, 1, 1);
    auto *note = new QLabel(QStringLiteral("Essa operação, necessita de \nsenha MASTER"), this);
    grid->addWidget(note, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nome"), this), 3, 0);
    grid->addWidget(usuario_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Senha"), this), 4, 0);
    grid->addWidget(senha_, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConfirma);
    buttons->addWidget(btnSair);
    grid->addLayout(buttons, 5, 0, 1, 2);
    codigo_->setMaximumWidth(150);
    nome_->setMinimumWidth(300);

    new EnterChain(this, {usuario_, senha_, btnConfirma});
    codigo_->installEventFilter(this);
    connect(codigo_, &CodeField::left, this, [this] {
        const bool byEnter = codigo_->hasFocus();
        guarded(ctx_.prompt, [&] {
            if (leaveCode() && byEnter)
                usuario_->setFocus(Qt::TabFocusReason);
        });
    });
    connect(btnLocalizar, &QPushButton::clicked, this, &TFormAltLan::locateProduct);
    connect(btnConfirma, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { confirmChange(); }); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    codigo_->setFocus(Qt::OtherFocusReason);
}

bool TFormAltLan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == codigo_ && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            usuario_->clear();
            senha_->clear();
        }
    }
    return QDialog::eventFilter(watched, event);
}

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
    codigo_->setFocus(Qt::OtherFocusReason);
    codigo_->search();
}

void TFormAltLan::confirmChange()
{
    if (!masterUserMatches(ctx_.db, usuario_->text(), senha_->text())) {
        ctx_.prompt.message(kNotAuthorised);
        return;
    }
    TFormAltLan2 rows(ctx_, this, codigo_->text());
    ctx_.opener.open(rows);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAltLan)
