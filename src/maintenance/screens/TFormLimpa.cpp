/*
 * Asks which groups of tables to empty, with one S/N box per group, and hands the answers to
 * runZeroing. Box, caption and choice number i all belong to the ZeroGroup of value i, so boxes_
 * must be filled in that order. The boxes start at "N", so a group is put forward for emptying
 * when the operator marks it. An unfit text is turned into "N" when its box loses the focus and
 * once more on confirming.
 */
#include "maintenance/screens/TFormLimpa.h"

#include "maintenance/Zeroing.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/TextFilter.h"
#include "ui/UserPrompt.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

TFormLimpa::TFormLimpa(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormLimpa"));
    setWindowTitle(QStringLiteral(".: Inicializa os Arquivos"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Marque  S para os arquivos que deseja zerar"), this), 0, 0, 1, 2);
    for (int i = 0; i < kZeroGroups; ++i) {
        auto *box = new QLineEdit(QStringLiteral("N"), this);
        box->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        box->setMaxLength(1);
        box->setMaximumWidth(30);
        makeTextField(box, true);
        // Lets eventFilter see the box lose the focus, without a subclass of QLineEdit.
        box->installEventFilter(this);
        grid->addWidget(box, i + 1, 0);
        grid->addWidget(new QLabel(zeroGroupCaption(static_cast<ZeroGroup>(i)), this), i + 1, 1);
        boxes_ << box;
    }
    confirm_ =
        commandButton(this, QStringLiteral("Confirmar"), QStringLiteral("BtnConfirmar"), {}, {.enterPresses = true});
    auto *back = commandButton(this, QStringLiteral("Retornar"), QStringLiteral("BtnRetornar"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm_);
    buttons->addWidget(back);
    grid->addLayout(buttons, kZeroGroups + 1, 0, 1, 2);

    // Copied into a list of QWidget pointers, since a list of QLineEdit pointers does not convert
    // to one. "Retornar" is left out, so the chain ends at "Confirmar".
    QList<QWidget *> chain(boxes_.begin(), boxes_.end());
    new EnterChain(this, chain << confirm_);
    connect(confirm_, &QPushButton::clicked, this, &TFormLimpa::confirmChoice);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormLimpa::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a box that holds neither "S" nor "N" makes it "N".
    if (event->type() == QEvent::FocusOut)
        if (auto *box = qobject_cast<QLineEdit *>(watched); box && boxes_.contains(box))
            box->setText(choiceWhenLeft(box->text()));
    // The event is passed on, since the box needs its own FocusOut handling as well.
    return QDialog::eventFilter(watched, event);
}

void TFormLimpa::confirmChoice()
{
    // Done before the first question, so a second click cannot start another run while this one is
    // under way.
    confirm_->setEnabled(false);
    std::array<bool, kZeroGroups> choices{};
    // Cleaned again here so that the result does not depend on a FocusOut having come first.
    for (int i = 0; i < kZeroGroups; ++i)
        choices[size_t(i)] = chosen(choiceWhenLeft(boxes_[i]->text()));
    const bool done = guarded(ctx_.prompt, [&] {
        runZeroing(ctx_.db, choices,
                   [this](const QString &question) { return ctx_.prompt.question(question, zeroingQuestionTitle()); });
    });
    // The run broke off on an error, so the closing message is left out. Groups emptied before it
    // stay empty.
    if (!done)
        return;
    ctx_.prompt.message(zeroingDoneMessage());
    accept();
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormLimpa)
