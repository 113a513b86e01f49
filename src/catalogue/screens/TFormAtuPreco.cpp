/*
 * Changes the prices of one family by a percentage, in two blocks: one for sale prices, one for
 * costs. Both use the same family combo and end in confirm(), to which each block passes its own
 * column, field and success message. The families are read once, when the dialog is built.
 */
#include "catalogue/screens/TFormAtuPreco.h"

#include "catalogue/PriceUpdate.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

namespace {
// Carries the two widgets that the constructor must connect. The group box owns them, so the
// struct can be copied and dropped freely.
struct Block {
    QLineEdit *percent;
    QPushButton *confirma;
};

// Builds one percentage block inside its own group box and appends it to the layout. The object
// names are parameters because the dialog holds two such blocks and their widgets must be told
// apart. The field starts at "0".
Block addBlock(QWidget *parent, QLayout *into, const QString &title, const QString &editName, const QString &btnName)
{
    auto *box = new QGroupBox(title, parent);
    auto *l = new QGridLayout(box);
    l->addWidget(new QLabel(QStringLiteral("Entre com o percentual"), box), 0, 0);
    auto *edit = new QLineEdit(QStringLiteral("0"), box);
    edit->setObjectName(editName);
    makeDecimalField(edit);
    l->addWidget(edit, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("%"), box), 0, 2);
    auto *btn = commandButton(box, QStringLiteral("Confirma"), btnName);
    l->addWidget(btn, 0, 3);
    into->addWidget(box);
    // Each block has its own chain, from its percentage to its own button, so the two blocks are
    // not linked to each other.
    new EnterChain(parent, {edit, btn});
    return {edit, btn};
}
} // namespace

TFormAtuPreco::TFormAtuPreco(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormAtuPreco"));
    setWindowTitle(QStringLiteral("Atualiza Preços  (Custos/Vendas)"));
    auto *lay = new QVBoxLayout(this);

    auto *grupo = new QGroupBox(QStringLiteral("| Selecione o Grupo |"), this);
    auto *gl = new QVBoxLayout(grupo);
    comboGrupo_ = new QComboBox(grupo);
    comboGrupo_->setObjectName(QStringLiteral("ComboGrupo"));
    gl->addWidget(comboGrupo_);
    lay->addWidget(grupo);
    guarded(ctx_.prompt, [this] { comboGrupo_->addItems(priceFamilyEntries(ctx_.db)); });

    const Block venda = addBlock(this, lay, QStringLiteral("| Atualiza Preços de Vendas |"),
                                 QStringLiteral("EditVenda"), QStringLiteral("BtnConfirmaVenda"));
    const Block custo = addBlock(this, lay, QStringLiteral("| Atualiza Preços de Custo |"), QStringLiteral("EditCusto"),
                                 QStringLiteral("BtnConfirmaCusto"));
    auto *retorna = commandButton(this, QStringLiteral("Retorna"), QStringLiteral("BtnRetorna"));
    lay->addWidget(retorna);

    // The field pointer is copied into the lambda because venda is a local of the constructor,
    // gone long before the click arrives.
    connect(venda.confirma, &QPushButton::clicked, this, [this, e = venda.percent] {
        confirm(PriceColumn::Venda, e, QStringLiteral("|      Preços de Vendas Atualizados         |"));
    });
    connect(custo.confirma, &QPushButton::clicked, this, [this, e = custo.percent] {
        confirm(PriceColumn::Custo, e, QStringLiteral("|      Preços de Custos Atualizados         |"));
    });
    connect(retorna, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormAtuPreco::confirm(PriceColumn column, QLineEdit *percent, const QString &done)
{
    guarded(ctx_.prompt, [&] {
        // Family and percentage are read at the click, the percentage as typed text. A result of 0
        // or more shows the success message; a negative one, such as -1, ends without it, and so
        // does an exception thrown by updatePrices().
        if (updatePrices(ctx_.db, column, comboGrupo_->currentText(), percent->text()) >= 0)
            ctx_.prompt.message(done, QString());
    });
}

TAVRIN_REGISTER_SCREEN(TFormAtuPreco)

} // namespace tavrin
