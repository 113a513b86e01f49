/*
 * Asks for the opening balance of one product and posts it as the dialog closes. Confirming
 * settles the date alone: confirm() parses it, keeps it in seedDate_, announces it and accepts.
 * Accepting and closing the window both end in done(), which calls seed() to read the quantity and
 * make the posting. The registration at the end supplies the product and carries the confirmed
 * date from one opening to the next.
 */
#include "stock/screens/TFormEstIni.h"

#include "data/Helpers.h"
#include "shell/OperatorSession.h"
#include "stock/Posting.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldBinding.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

TFormEstIni::TFormEstIni(AppContext &ctx, const QString &codigo, const QDate &date, QWidget *parent)
    : QDialog(parent), ctx_(ctx), codigo_(codigo), seedDate_(date)
{
    setObjectName(QStringLiteral("FormEstIni"));
    setWindowTitle(QStringLiteral("Estoque Inicial"));

    auto *headline = new QLabel(QStringLiteral("Informe o Estoque Inicial"), this);
    headline->setObjectName(QStringLiteral("Label1"));
    QFont bold = headline->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    headline->setFont(bold);

    // The date and quantity of the card row the dialog writes.
    auto *grid = new QGridLayout;
    fields_ = new FieldBinding(ctx_.db, QStringLiteral("ESTFIC"), this);
    fields_->layOut(
        grid, {{QStringLiteral("Data"), QStringLiteral("MaskEdit1"), QStringLiteral("DATA"), FieldKind::Date},
               {QStringLiteral("Estoque"), QStringLiteral("Edit1"), QStringLiteral("ENTRADA"), FieldKind::Decimal}});
    fields_->show(QVariantMap{{QStringLiteral("DATA"), seedDate_}, {QStringLiteral("ENTRADA"), 0.0}});
    // edit() is asked for the same object names that layOut() was given above, so a box renamed
    // there must be renamed here too.
    date_ = fields_->edit(QStringLiteral("MaskEdit1"));
    quantity_ = fields_->edit(QStringLiteral("Edit1"));

    confirm_ = commandButton(this, QStringLiteral("&Confirme"), QStringLiteral("BitBtn1"), {}, {.enterPresses = true});
    // Enter in the fields only moves the focus (the chain takes the key); Enter on the
    // button, which the chain ends on, presses it.
    confirm_->setAutoDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headline, 0, Qt::AlignHCenter);
    layout->addLayout(grid);
    layout->addWidget(confirm_, 0, Qt::AlignHCenter);

    new EnterChain(this, fields_->chain() << confirm_);
    connect(confirm_, &QPushButton::clicked, this, &TFormEstIni::confirm);
    setTabOrder(date_, quantity_);
    setTabOrder(quantity_, confirm_);
    date_->setFocus();
}

void TFormEstIni::confirm()
{
    // An unreadable date keeps the dialog open: nothing is stored or announced, and the focus
    // returns to the date.
    const auto date = parseDate(dateFieldText(date_));
    if (!date) {
        ctx_.prompt.message(invalidDateMessage(date_->text()));
        date_->setFocus();
        return;
    }
    seedDate_ = *date;
    // Comes before accept(), because accept() runs done(), and with it the posting, before it
    // returns.
    emit dateConfirmed(seedDate_);
    accept();
}

// Every way the dialog closes seeds the stock once.
void TFormEstIni::done(int result)
{
    // The flag goes up before the posting, so a further done() call, even one arriving while
    // seed() is still running, posts nothing more.
    if (!seeded_) {
        seeded_ = true;
        seed();
    }
    QDialog::done(result);
}

// Returns no result to done(), so the dialog closes after a refused quantity as well.
void TFormEstIni::seed()
{
    const auto quantity = parseNumber(quantity_->text());
    if (!quantity) {
        // Nothing is seeded: ESTGERAL stays empty, so the registry asks again.
        ctx_.prompt.message(QStringLiteral("    valor tem quer ser numerico      "));
        return;
    }
    guarded(ctx_.prompt, [&] { DefinirEstoqueInicial(ctx_.db, codigo_, *quantity, seedDate_); });
}

namespace {
const bool registered = registerScreen(QStringLiteral("TFormEstIni"), [](AppContext &ctx, QWidget *parent) {
    auto *d = new TFormEstIni(ctx, CodigoSelecionado(), initialStockDefaultDate(), parent);
    // The date function's result is assigned to, which is how the next dialog comes to propose
    // this date. The lambda captures nothing, so it needs no receiver to guard its lifetime.
    QObject::connect(d, &TFormEstIni::dateConfirmed, [](const QDate &date) { initialStockDefaultDate() = date; });
    return static_cast<QWidget *>(d);
});
} // namespace

} // namespace tavrin
