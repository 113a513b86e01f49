/*
 * Provides the common dialog for printing labels of a code range and hands the confirm action to a
 * ReportRunner. The runner's build callback warns about products whose bars cannot be drawn and
 * then calls the subclass's build(), which reads the range and quantity through the protected
 * accessors and fills rows_. Subclasses add their own widgets to the choices_ grid in their
 * constructors, after this one has laid out the rest.
 */
#include "labels/screens/LabelSheetScreen.h"

#include "labels/Code39.h"
#include "labels/LabelSheets.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/ScreenRegistry.h"
#include "ui/TextFilter.h"
#include "ui/UserPrompt.h"
#include "ui/report/ReportWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

// The text is turned into Code 39 modules, drawn as an image and shown in a label that parent
// owns.
QLabel *barcodeSample(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("AmostraCodigo"));
    label->setPixmap(QPixmap::fromImage(modulesImage(code39Modules(text), 2, 40)));
    return label;
}

namespace {
// Both kinds of box are handled as a QLineEdit afterwards, so the length limit of 14 and the width
// apply to either.
QLineEdit *codeBox(QWidget *parent, const char *name, bool sixDigits)
{
    QLineEdit *box = nullptr;
    if (sixDigits) {
        box = new CodeField(parent, QString::fromLatin1(name), CodeField::SixDigits);
    } else {
        box = new QLineEdit(parent);
        box->setObjectName(QString::fromLatin1(name));
        makeTextField(box, true);
    }
    box->setMaxLength(14);
    box->setMaximumWidth(140);
    return box;
}
} // namespace

LabelSheetScreen::LabelSheetScreen(AppContext &ctx, const Options &options, QWidget *parent)
    : QDialog(parent), ctx_(ctx), rows_(makeLabelTable()), adjustmentScreen_(options.adjustmentScreen)
{
    setObjectName(options.objectName);
    setWindowTitle(options.title);

    from_ = codeBox(this, "EditCodigo", options.sixDigitCodes);
    to_ = codeBox(this, "EditCodigo2", options.sixDigitCodes);
    // The range opens filled in with the first and last codes, so the user narrows it instead of
    // typing it from nothing.
    const auto [first, last] = firstAndLastCode(ctx_.db);
    from_->setText(first);
    to_->setText(last);

    quantity_ = new QComboBox(this);
    quantity_->setObjectName(QStringLiteral("ComboQuantidade"));
    quantity_->addItems(options.quantities);

    confirm_ =
        commandButton(this, QStringLiteral("Confirmar"), QStringLiteral("BtnConfirmar"), {}, {.enterPresses = true});
    auto *adjust = commandButton(this, QStringLiteral("Ajutar Etiqueta na folha"), QStringLiteral("BtnAjustar"));
    QPushButton *close = makeCloseButton(this, QStringLiteral("Retornar"));

    using namespace layout;
    auto *range =
        row({new QLabel(QStringLiteral("Codigo"), this), from_, new QLabel(QStringLiteral("a"), this), to_, stretch()});
    // The grid is placed in the layout while still empty; what a subclass adds later appears
    // between the range and the quantity.
    choices_ = new QGridLayout;
    auto *quantityBox = new QGroupBox(QStringLiteral("Opção de impressão"), this);
    column(quantityBox, {quantity_});
    column(this, {range, choices_, quantityBox, row({adjust, stretch(), confirm_, close})});

    runner_ = new ReportRunner(ctx_, this, confirm_);
    // The virtual build() is called when the runner runs, not during construction, so the subclass
    // is complete by then. The message about missing bars is a warning and does not stop the
    // labels.
    runner_->build = [this](const ReportRunner::Progress &) -> std::optional<report::Document> {
        if (const QString why = labelsWithoutBarsMessage(productsInRange(ctx_.db, fromCode(), toCode()));
            !why.isEmpty())
            ctx_.prompt.message(why);
        return build();
    };
    // When nothing was shown the dialog stays open, with the range and choices still in place.
    runner_->finished = [this](bool shown) {
        if (shown)
            accept();
    };
    new EnterChain(this, {from_, to_, confirm_});
    connect(adjust, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { ajustar(); }));
    setMinimumWidth(460);
}

void LabelSheetScreen::showEvent(QShowEvent *event)
{
    // A subclass adds its choices after the range and the buttons were made.
    tabTopToBottom(this);
    QDialog::showEvent(event);
}

QString LabelSheetScreen::fromCode() const
{
    return from_->text();
}

QString LabelSheetScreen::toCode() const
{
    return to_->text();
}

int LabelSheetScreen::quantityEntry() const
{
    // currentIndex() is -1 when the combo has no selection; that counts as entry 0.
    return std::max(0, quantity_->currentIndex());
}

void LabelSheetScreen::confirmChoice()
{
    runner_->run();
}

void LabelSheetScreen::ajustar()
{
    // The adjustment screen is opened by its class name as text, so the option a subclass passes
    // must match the registered class.
    openScreen(ctx_, adjustmentScreen_, this);
}

} // namespace tavrin
