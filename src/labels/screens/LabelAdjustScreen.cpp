/*
 * Builds a dialog that edits the positions kept in a label sheet's adjustment file and writes them
 * back on confirmation. The index in boxes_ ties the parts together: it picks the caption, the
 * stored value, the default and the line that validation reports. Restoring the defaults just
 * refills the boxes, so the file changes when confirmChoice() accepts the values.
 */
#include "labels/screens/LabelAdjustScreen.h"

#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/UserPrompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

LabelAdjustScreen::LabelAdjustScreen(AppContext &ctx, LabelSheet sheet, const QString &objectName, const QString &title,
                                     QWidget *parent)
    : QDialog(parent), ctx_(ctx), sheet_(sheet)
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto *grid = new QGridLayout(this);
    const QStringList values = screenAdjustments(adjustmentFilePath(ctx_.settings, sheet_), sheet_);
    const auto &lines = adjustmentLines(sheet_);
    int row = 0;
    for (const AdjustmentLine &line : lines) {
        // value() gives an empty string past the end of the list, so a file with too few lines
        // shows blank boxes instead of reading out of range.
        auto *box = new QLineEdit(values.value(row), this);
        box->setObjectName(QStringLiteral("Edit%1").arg(row + 1));
        box->setMaximumWidth(80);
        grid->addWidget(new QLabel(QString::fromUtf8(line.caption), this), row, 0);
        grid->addWidget(box, row, 1);
        boxes_ << box;
        ++row;
    }
    // row goes on from the loop: after five boxes the two hints take rows 5 and 6 and the buttons
    // row 7.
    grid->addWidget(new QLabel(QStringLiteral("Coordenadas informadas em Pixels"), this), row++, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Somente informar numeros inteiros"), this), row++, 0, 1, 2);

    auto *confirm =
        commandButton(this, QStringLiteral("Confirmar"), QStringLiteral("BtnConfirmar"), {}, {.enterPresses = true});
    auto *restore = commandButton(this, QStringLiteral("Restaurar Padrão"), QStringLiteral("BtnPadrao"));
    auto *back = commandButton(this, QStringLiteral("Retornar"), QStringLiteral("BtnRetornar"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(back);
    grid->addLayout(buttons, row, 0, 1, 2);

    QList<QWidget *> chain(boxes_.begin(), boxes_.end());
    new EnterChain(this, chain << confirm);
    connect(confirm, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { confirmChoice(); }));
    connect(restore, &QPushButton::clicked, this, &LabelAdjustScreen::restoreDefaults);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void LabelAdjustScreen::confirmChoice()
{
    QStringList values;
    for (const QLineEdit *box : boxes_)
        values << box->text();
    int line = 0;
    // Validation runs before the file is touched; on an error, line holds the index of the box at
    // fault, which gets the focus.
    if (const QString why = adjustmentError(sheet_, values, &line); !why.isEmpty()) {
        ctx_.prompt.message(why);
        boxes_[line]->setFocus(Qt::OtherFocusReason);
        return;
    }
    QString error;
    if (!writeAdjustments(adjustmentFilePath(ctx_.settings, sheet_), values, &error)) {
        ctx_.prompt.message(QStringLiteral("Não foi possível gravar %1\n%2").arg(adjustmentFileName(sheet_), error));
        return;
    }
    accept();
}

void LabelAdjustScreen::restoreDefaults()
{
    // The defaults stay on screen until they are confirmed, so closing with "Retornar" leaves the
    // file as it was.
    const QStringList defaults = screenDefaults(sheet_);
    for (int i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setText(defaults.value(i));
}

} // namespace tavrin
