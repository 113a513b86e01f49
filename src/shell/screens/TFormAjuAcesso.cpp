#include "shell/screens/TFormAjuAcesso.h"

#include "data/Settings.h"
#include "shell/Login.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/ScreenRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

TFormAjuAcesso::TFormAjuAcesso(AppContext &ctx, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormAjuAcesso"));
    setWindowTitle(QStringLiteral("Ajuda ao Primeiro acesso."));
    auto *v = new QVBoxLayout(this);
    auto add = [&](const QString &text, const QString &name = QString()) {
        auto *l = new QLabel(text, this);
        if (!name.isEmpty())
            l->setObjectName(name);
        v->addWidget(l);
        return l;
    };
    add(QStringLiteral("Senha padrão"));
    add(QStringLiteral("Nome  BRENVIK"));
    // The initial password is shown only while it still opens the first user: once it was
    // changed, showing it would hand out a dead password and hint at the old one.
    // The database keeps only the password's protected form: the clear one is known on the
    // computer that created the database. Elsewhere, say so instead of calling it changed.
    const QString kept = ctx.settings.initialPassword();
    std::optional<QString> initial;
    if (!kept.isEmpty())
        guarded(ctx.prompt, [&] { initial = initialPasswordStillValid(ctx.db, kept); });
    if (initial)
        add(QStringLiteral("Senha  ") + *initial, QStringLiteral("senhaInicial"));
    else if (kept.isEmpty())
        add(QStringLiteral("Senha  (mostrada no computador que criou o banco; peça ao usuário MASTER)"),
            QStringLiteral("senhaInicial"));
    else
        add(QStringLiteral("Senha  (já foi trocada; peça ao usuário MASTER)"), QStringLiteral("senhaInicial"));
    add(QStringLiteral("Apos o primeiro acesso,  essa senha pode ser"));
    add(QStringLiteral("trocada por outra, utilizando no memu, "));
    add(QStringLiteral("Manutenção de Senha"));
    add(ctx.settings.makerWebSite());
    add(ctx.settings.makerEmail());
    auto *close = commandButton(this, QStringLiteral("Fechar"), QStringLiteral("fechar"), {}, {.enterPresses = true});
    v->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAjuAcesso)
