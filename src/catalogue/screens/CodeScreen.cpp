#include "catalogue/screens/CodeScreen.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/TableDataset.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldBinding.h"
#include "ui/Fields.h"
#include "ui/RecordNavigator.h"
#include "ui/UserPrompt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tavrin {

CodeScreen::CodeScreen(AppContext &ctx, QWidget *parent, CodeTable table, const QString &title,
                       const QString &nameHeader)
    : QDialog(parent), ctx_(ctx), table_(std::move(table))
{
    setWindowTitle(title);
    resize(520, 440);
    ds_ = new TableDataset(ctx_.db, table_.table, table_.generator, QStringLiteral("CODIGO"), this);
    ds_->setDisplayColumns({QStringLiteral("CODIGO"), table_.nameColumn}, {QStringLiteral("CODIGO"), nameHeader});

    auto *lay = new QVBoxLayout(this);
    auto *panel = new QGroupBox(QStringLiteral("| Grupos / Famílias |"), this);
    auto *pl = new QGridLayout(panel);
    // The code is typed as text: one that is not a whole number is shown as "0" on confirm.
    fields_ = new FieldBinding(ctx_.db, table_.table, panel);
    fields_->layOut(
        pl, {{QStringLiteral("Codigo"), QStringLiteral("EditCodigo"), QStringLiteral("CODIGO"), FieldKind::Text, 18},
             {QStringLiteral("SubIten"), QStringLiteral("EditNome"), table_.nameColumn}});
    editCodigo_ = fields_->edit(QStringLiteral("EditCodigo"));
    auto *confirme = commandButton(panel, QStringLiteral("Confirme"), QStringLiteral("BtnConfirme"));
    pl->addWidget(confirme, 1, 2);
    lay->addWidget(panel);

    auto *grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("GridCodigos"));
    makeReadOnlyGrid(grid);
    lay->addWidget(grid, 1);
    nav_ = new RecordNavigator(ctx_.prompt, *ds_, grid, this);
    // The buttons show the code formatted; the list shows it as stored.
    nav_->arrived = [this](RecordNavigator::Via via) { showRow(via == RecordNavigator::Via::Button); };

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(nav_->buttons());
    buttons->addStretch();
    auto *novo = commandButton(this, QStringLiteral("Novo"), QStringLiteral("BtnNovo"));
    auto *excluir = commandButton(this, QStringLiteral("Excluir"), QStringLiteral("BtnExcluir"));
    auto *retornar = commandButton(this, QStringLiteral("Retornar"), QStringLiteral("BtnRetornar"));
    for (QPushButton *b : {novo, excluir, retornar})
        buttons->addWidget(b);
    lay->addLayout(buttons);

    new EnterChain(this, fields_->chain() << confirme);

    connect(confirme, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { onConfirm(); }); });
    connect(novo, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { onNew(); }); });
    connect(excluir, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { onDelete(); }); });
    connect(retornar, &QPushButton::clicked, this, &QDialog::reject);

    guarded(ctx_.prompt, [this] {
        nav_->change([this] { ds_->open(); });
        showRow(table_.padded);
    });
}

void CodeScreen::showRow(bool formatted)
{
    fields_->show(*ds_);
    const QVariant code = ds_->value(QStringLiteral("CODIGO"));
    if (!code.isNull())
        editCodigo_->setText(formatted ? showCode(table_, intOr0(code)) : QString::number(intOr0(code)));
}

void CodeScreen::onNew()
{
    nav_->change([this] { ds_->open(); });
    fields_->clear();
    editCodigo_->setText(proposeCode(table_, *ds_));
    editCodigo_->setFocus();
}

void CodeScreen::onConfirm()
{
    const QString code = editCodigo_->text();
    if (typedCode(code) == 0) {
        // Not a whole number: it reads as 0, which saves nothing.
        editCodigo_->setText(QStringLiteral("0"));
        return;
    }
    QLineEdit *nome = fields_->edit(QStringLiteral("EditNome"));
    if (const QString why = codeEntryError(code, nome->text()); !why.isEmpty()) {
        // Refused before anything changes: the typing stays, the cursor in the field named.
        ctx_.prompt.message(why);
        (typedCode(code) < 0 ? editCodigo_ : nome)->setFocus(Qt::OtherFocusReason);
        return;
    }
    nav_->change([&] {
        try {
            if (!saveCode(ctx_.db, table_, *ds_, code, fields_->edit(QStringLiteral("EditNome"))->text()))
                return;
        } catch (...) {
            nav_->sync();
            throw;
        }
        // Families are listed in code order again at once; cost centres keep their places
        // until the screen opens again.
        if (table_.padded) {
            ds_->open();
            ds_->locate(QStringLiteral("CODIGO"), typedCode(code));
        }
    });
    fields_->markShown();
}

void CodeScreen::onDelete()
{
    if (ds_->current() < 0 || !confirmDelete(ctx_.prompt))
        return;
    if (table_.padded) {
        // A family products still name: the products keep their CLASSE (reports show "-").
        const int users = productsInFamily(ctx_.db, intOr0(ds_->value(QStringLiteral("CODIGO"))));
        if (users > 0 &&
            !ctx_.prompt.question(QStringLiteral("%1 produtos usam esta família. Excluir assim mesmo?").arg(users),
                                  QStringLiteral("Excluir")))
            return;
    }
    nav_->change([this] { ds_->remove(); });
    showRow(table_.padded);
}

} // namespace tavrin
