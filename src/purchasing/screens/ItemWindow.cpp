/*
 * Builds the dialog shared by the windows that add and change an order item, and carries its boxes
 * through to a store. Leaving the product box looks the product up and shows its name and previous
 * cost, then lets the derived window fill more through productFound(). "Confirmar" reads the boxes
 * with itemFromBoxes(), checks the size of the figures, calls the derived store() and closes. A
 * refused entry keeps the window open with the cursor in a box to correct.
 */
#include "purchasing/screens/ItemWindow.h"

#include "catalogue/Products.h"
#include "data/Helpers.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/LeaveCheck.h"
#include "ui/LookupBoxes.h"
#include "ui/UserPrompt.h"

#include "data/Row.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

namespace {
const QString kNotFound = QStringLiteral("        Produto Nao Localizado          ");

// Quantity and cost are made decimal fields, the two rates are not. A rate typed with a fraction
// is still accepted if it reads as a number, and roundRate() makes it whole on confirming.
QLineEdit *numberBox(QWidget *parent, const QString &name, bool decimal)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(18);
    makeUpperCase(e);
    if (decimal)
        makeDecimalField(e);
    // Left holding text that is no number, the box reads "0".
    onLeave(e, [e] { e->setText(numberBoxOr0(e->text())); });
    return e;
}
} // namespace

// showsUnit decides just whether the unit label is visible. Nothing in this class writes text into
// it, so a window that shows the unit must fill it itself, for instance in productFound().
ItemWindow::ItemWindow(AppContext &ctx, QWidget *parent, const QString &title, bool showsUnit)
    : QDialog(parent), ctx_(ctx)
{
    setWindowTitle(title);
    produto_ = new CodeField(this, QStringLiteral("EditProduto"), CodeField::SixDigits);
    produto_->setMaxLength(14);
    produto_->setSearch(ctx_, QStringLiteral("TFormLcPro"));
    auto *busca = searchButton(this, QStringLiteral("BtnBuscaProduto"), QString(), produto_);
    nome_ = new QLabel(this);
    nome_->setObjectName(QStringLiteral("LabelNome"));
    unidade_ = new QLabel(this);
    unidade_->setObjectName(QStringLiteral("LabelUnidade"));
    unidade_->setVisible(showsUnit);
    quant_ = numberBox(this, QStringLiteral("EditQuant"), true);
    custo_ = numberBox(this, QStringLiteral("EditCusto"), true);
    icm_ = numberBox(this, QStringLiteral("EditIcm"), false);
    ipi_ = numberBox(this, QStringLiteral("EditIpi"), false);
    // Also creates anterior_, the label lookUp() writes to, so it has to run before the product
    // box can be left.
    QWidget *obs = makeObservation();
    auto *confirmar = commandButton(this, QStringLiteral("Confirmar"), QStringLiteral("BtnConfirmar"));
    auto *retornar = commandButton(this, QStringLiteral("Retornar"), QStringLiteral("BtnRetornar"));

    using namespace layout;
    QGridLayout *boxes = grid({{0, 0, new QLabel(QStringLiteral("Produto"), this)},
                               {0, 1, row({produto_, busca})},
                               {0, 2, unidade_},
                               {1, 1, nome_, 1, 2}});
    fieldTable(boxes, this,
               {{QStringLiteral("Quantidade"), quant_},
                {QStringLiteral("Custo"), custo_},
                {QStringLiteral("Aliq ICMS"), icm_},
                {QStringLiteral("Aliq IPI"), ipi_}},
               2);
    column(this, {boxes, obs, row({stretch(), confirmar, retornar})});

    // The product box is in the chain: Enter leaves it, and leaving it looks the product up.
    new EnterChain(this, {produto_, quant_, custo_, icm_, ipi_, confirmar});
    connect(produto_, &CodeField::left, this, guardedSlot(ctx_.prompt, [this] { lookUp(); }));
    // Focus goes back to the product box after the search, so the lookup runs when the operator
    // then leaves it.
    connect(busca, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] {
                produto_->search();
                produto_->setFocus(Qt::OtherFocusReason);
            }));
    connect(confirmar, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { confirm(); }));
    connect(retornar, &QPushButton::clicked, this, &QDialog::reject);
    produto_->setFocus();
}

// "| Observação |": the product's cost before this order.
QWidget *ItemWindow::makeObservation()
{
    auto *obs = new QGroupBox(QStringLiteral("| Observação |"), this);
    auto *caption = new QLabel(QStringLiteral("Custo Anterior"), obs);
    anterior_ = new QLabel(obs);
    anterior_->setObjectName(QStringLiteral("LabelCustoAnterior"));
    anterior_->setMinimumWidth(100);
    anterior_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout::row(obs, {caption, anterior_, layout::stretch()});
    return obs;
}

QLineEdit *ItemWindow::productBox() const
{
    return produto_;
}

// Shows what the product's row holds but leaves the quantity, cost and rate boxes alone. An
// unknown code brings the cursor back to the product box, and productFound() is not called.
void ItemWindow::lookUp()
{
    const QString codigo = produto_->code();
    if (codigo.isEmpty())
        return; // nothing to look up; "Confirmar" refuses an item without a product
    const auto product = findProduct(ctx_.db, codigo);
    if (!product) {
        ctx_.prompt.message(kNotFound);
        produto_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The box takes the code as the product's row holds it, so that form is the one stored with
    // the item.
    produto_->setCode(product->value(QStringLiteral("CODIGO")).toString());
    nome_->setText(product->value(QStringLiteral("NOME")).toString());
    // The product's cost is shown for comparison only; it is not copied into the cost box.
    anterior_->setText(FormatRight(QStringLiteral("0.00"), 12, numberOr0(product->value(QStringLiteral("CUSTO")))));
    // Called last, so an override finds the name and previous cost already shown.
    productFound(*product);
}

// The steps run from cheap to final: read the boxes, check the figures, store, close. If store()
// throws, accept() is not reached and the window stays open with what was typed.
void ItemWindow::confirm()
{
    const auto item = itemFromBoxes(produto_->text(), quant_->text(), custo_->text(), icm_->text(), ipi_->text());
    if (!item) {
        ctx_.prompt.message(QString::fromUtf8(kItemError));
        produto_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An empty text means both figures fit. Otherwise the cursor goes to the quantity if that is
    // too large, even when the cost is too, and to the cost if the quantity fits. The rates need
    // no check here because itemFromBoxes() has already bounded them.
    if (const QString tooLarge =
            figureLimitError({{QStringLiteral("Quantidade"), item->quant}, {QStringLiteral("Custo"), item->custo}});
        !tooLarge.isEmpty()) {
        ctx_.prompt.message(tooLarge);
        (withinFigureLimit(item->quant) ? custo_ : quant_)->setFocus(Qt::OtherFocusReason);
        return;
    }
    store(*item);
    accept();
}

} // namespace tavrin
