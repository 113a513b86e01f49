#include "catalogue/screens/CodeScreen.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/TableDataset.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/FieldBinding.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/RecordEditor.h"
#include "ui/RecordNavigator.h"
#include "ui/UserPrompt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tavrin {

CodeScreen::CodeScreen(AppContext &ctx, QWidget *parent, CodeTable table, const QString &title,
                       const QString &nameHeader)
    : QDialog(parent), ctx_(ctx), table_(std::move(table))
{
    using namespace layout;
    setWindowTitle(title);
    resize(520, 440);
    ds_ = new TableDataset(ctx_.db, table_.table, table_.generator, QStringLiteral("CODIGO"), this);
    ds_->setDisplayColumns({QStringLiteral("CODIGO"), table_.nameColumn}, {QStringLiteral("CODIGO"), nameHeader});

    auto *panel = new QGroupBox(QStringLiteral("| Grupos / Famílias |"), this);
    auto *pl = new QGridLayout(panel);
    // The code is typed as text: one that is not a whole number is shown as "0" on confirm.
    fields_ = new FieldBinding(ctx_.db, table_.table, panel);
    fields_->layOut(
        pl, {{QStringLiteral("Codigo"), QStringLiteral("EditCodigo"), QStringLiteral("CODIGO"), FieldKind::Text, 18},
             {QStringLiteral("SubIten"), QStringLiteral("EditNome"), table_.nameColumn}});
    editCodigo_ = fields_->edit(QStringLiteral("EditCodigo"));
    auto *confirme = commandButton(panel, QStringLiteral("Confirme"), QStringLiteral("BtnConfirme"));
    place(pl, {{1, 2, confirme}});

    auto *grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("GridCodigos"));
    makeReadOnlyGrid(grid);
    nav_ = new RecordNavigator(ctx_.prompt, *ds_, grid, this);
    QWidget *moves = nav_->buttons();
    auto *novo = commandButton(this, QStringLiteral("Novo"), QStringLiteral("BtnNovo"));
    auto *excluir = commandButton(this, QStringLiteral("Excluir"), QStringLiteral("BtnExcluir"));
    auto *retornar = commandButton(this, QStringLiteral("Retornar"), QStringLiteral("BtnRetornar"));
    column(this, {panel, {grid, 1}, row({moves, stretch(), novo, excluir, retornar})});
    new EnterChain(this, fields_->chain() << confirme);

    editor_ = new RecordEditor(ctx_.prompt, *ds_, *fields_, *nav_, this);
    editor_->staging = nullptr; // moving away drops what was typed
    // The buttons show the code formatted; the list shows it as stored.
    editor_->showing = [this](RecordEditor::Via via) {
        showRow(via == RecordEditor::Via::Button || (via == RecordEditor::Via::Command && table_.padded));
    };
    editor_->creating = [this] { onNew(); };
    editor_->storing = [this] { onConfirm(); };
    editor_->removalAgreed = [this] { return deletionAgreed(); };
    editor_->attach(novo, confirme, excluir);
    connect(retornar, &QPushButton::clicked, this, &QDialog::reject);
    editor_->open();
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

bool CodeScreen::deletionAgreed()
{
    if (ds_->current() < 0 || !confirmDelete(ctx_.prompt))
        return false;
    if (!table_.padded)
        return true;
    // A family products still name: the products keep their CLASSE (reports show "-").
    const int users = productsInFamily(ctx_.db, intOr0(ds_->value(QStringLiteral("CODIGO"))));
    return users <= 0 ||
           ctx_.prompt.question(QStringLiteral("%1 produtos usam esta família. Excluir assim mesmo?").arg(users),
                                QStringLiteral("Excluir"));
}

} // namespace tavrin
