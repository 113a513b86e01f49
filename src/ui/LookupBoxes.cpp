/*
 * Builds code boxes with a search button and checks the code when the operator leaves them. The
 * look-ups come from the caller as functions, and the boxes decide only what is shown and where
 * the focus goes. ClientBox runs its own check and search; ProductCodeBox leaves both to its
 * CodeField and adds the caller's step. Clicks and leave checks run under the error handler, since
 * exceptions must not pass through Qt's event handling.
 */
#include "ui/LookupBoxes.h"

#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/TextFilter.h"
#include "ui/UserPrompt.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

namespace {

// The boxes sit in the screen's own rows, spaced and sized as if placed there one by one:
// never wider than their widgets may grow.
QHBoxLayout *row(QWidget *w)
{
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSizeConstraint(QLayout::SetMinAndMaxSize);
    return l;
}

} // namespace

QPushButton *searchButton(QWidget *parent, const QString &objectName, const QString &hint, QLineEdit *box)
{
    QPushButton *b = commandButton(parent, QStringLiteral("..."), objectName, hint);
    // Without focus on click, pressing the button does not make the box lose the focus, which
    // would run its leave check before the search.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(28);
    searchOnF4(box, b);
    return b;
}

void checkCodeBox(QLineEdit *box, QLabel *name, const CodeLookup &lookup)
{
    // Normalising comes first, so the look-up sees the text the box will show. `normalise` may be
    // unset, but nameOf is called untested and must be set.
    if (lookup.normalise)
        box->setText(lookup.normalise(box->text()));
    if (const auto nome = lookup.nameOf(box->text()))
        name->setText(*nome);
    else
        box->setText(QStringLiteral("0"));
}

ProductCodeBox::ProductCodeBox(AppContext &ctx, const QString &objectName, int maxLength, QWidget *parent)
    : QWidget(parent), ctx_(ctx)
{
    field_ = new CodeField(this, objectName, CodeField::Trimmed);
    field_->setMaxLength(maxLength);
    field_->setSearch(ctx_, QStringLiteral("TFormLcPro"));
    button_ = searchButton(this, QStringLiteral("BtnProduto"), QStringLiteral("Localizar o produto pelo nome"), field_);
    QHBoxLayout *l = row(this);
    l->addWidget(field_);
    l->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] {
                // The button takes no focus, so a click made from another field would otherwise
                // leave the cursor there.
                field_->setFocus(Qt::OtherFocusReason);
                field_->search();
            }));
}

void ProductCodeBox::onLeave(std::function<bool()> look, QWidget *next)
{
    connect(field_, &CodeField::left, this, [this, look = std::move(look), next] {
        // Read before look() runs, as that may move the focus. After a focus-out the field no
        // longer has it, and the operator's own destination is kept.
        const bool byEnter = field_->hasFocus();
        guarded(ctx_.prompt, [&] {
            if (look() && byEnter)
                next->setFocus(Qt::TabFocusReason);
        });
    });
}

ClientBox::ClientBox(AppContext &ctx, CodeLookup lookup, QWidget *parent, NoClient none)
    : QWidget(parent), ctx_(ctx), lookup_(std::move(lookup)), none_(none)
{
    box_ = new QLineEdit(this);
    box_->setObjectName(QStringLiteral("EditCliente"));
    makeTextField(box_, true);
    box_->setMaximumWidth(80);
    button_ = searchButton(this, QStringLiteral("BtnCliente"), QStringLiteral("Localizar o cliente"), box_);
    name_ = new QLabel(QString(), this);
    name_->setObjectName(QStringLiteral("LabelCliente"));
    QHBoxLayout *l = row(this);
    l->addWidget(box_);
    l->addWidget(button_);
    l->addWidget(name_, 1);
    box_->installEventFilter(this);
    connect(button_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { search(); }));
}

bool ClientBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box_ && event->type() == QEvent::FocusOut && window()->isVisible() &&
        isRealFocusOut(static_cast<QFocusEvent *>(event)))
        guarded(ctx_.prompt, [this] { leave(); });
    return QWidget::eventFilter(watched, event);
}

void ClientBox::showCode(const QString &code)
{
    box_->setText(code);
    // An unknown code clears the name without a message, unlike in leave().
    name_->setText(lookup_.nameOf(code).value_or(QString()));
}

void ClientBox::leave()
{
    if (lookup_.normalise)
        box_->setText(lookup_.normalise(box_->text()));
    // Only the copy is trimmed: " 0 " counts as no client, while the box keeps its text.
    const QString code = box_->text().trimmed();
    if (code.isEmpty() || code == QLatin1String("0")) {
        if (none_ == NoClient::ClearsName)
            name_->clear();
        return;
    }
    if (const auto nome = lookup_.nameOf(code)) {
        name_->setText(*nome);
        return;
    }
    // If the search ends without a choice, the unknown code stays in the box with the cursor on
    // it, and the old name stays beside it.
    ctx_.prompt.message(lookup_.notFound);
    search();
}

void ClientBox::search()
{
    // The chosen code comes back through this shared string. Clearing it first makes empty mean
    // "nothing chosen"; otherwise the code of an earlier search would be taken.
    CodigoSelecionado().clear();
    openScreen(ctx_, QStringLiteral("TFormBusca"), window());
    if (const QString chosen = CodigoSelecionado().trimmed(); !chosen.isEmpty())
        showCode(chosen);
    box_->setFocus(Qt::OtherFocusReason);
}

} // namespace tavrin
