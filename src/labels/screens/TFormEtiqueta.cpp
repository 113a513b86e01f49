/*
 * Offers the code range dialog for large labels, with a choice of labels per row and of leaving
 * out the price. On confirmation the choices go into the rows and the per-row count also goes into
 * the report layout.
 */
#include "labels/screens/TFormEtiqueta.h"

#include "labels/LabelAdjustments.h"
#include "labels/LabelSheets.h"
#include "ui/AppContext.h"
#include "ui/ScreenRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tavrin {

TFormEtiqueta::TFormEtiqueta(AppContext &ctx, QWidget *parent)
    : LabelSheetScreen(ctx,
                       {QStringLiteral("FormEtiqueta"), QStringLiteral("Etiquetas Codigo de Barra"), true,
                        largeQuantityChoices(), QStringLiteral("TFormAjuEti1")},
                       parent)
{
    auto *model = new QLabel(QStringLiteral("16,93 x 44,45 mm  pimaco 6089"), this);
    model->setObjectName(QStringLiteral("LabelModelo"));
    perRow_ = new QComboBox(this);
    perRow_->setObjectName(QStringLiteral("ComboPorLinha"));
    perRow_->addItems(perRowChoices());
    // The index counts from zero, so 3 selects the fourth entry.
    perRow_->setCurrentIndex(3); // "4 p/linha"
    auto *perRowBox = new QGroupBox(QStringLiteral("| Etiqueta por linha |"), this);
    (new QVBoxLayout(perRowBox))->addWidget(perRow_);
    price_ = new QCheckBox(QStringLiteral("Não imprimir com o preça de venda "), this);
    price_->setObjectName(QStringLiteral("CheckPreco"));

    choices()->addWidget(model, 0, 0);
    choices()->addWidget(barcodeSample(QStringLiteral("1234567"), this), 1, 0);
    // The group box spans two grid rows, standing beside both the model text and the sample.
    choices()->addWidget(perRowBox, 0, 1, 2, 1);
    choices()->addWidget(price_, 2, 0, 1, 2);
}

report::Document TFormEtiqueta::build()
{
    // Index 3 becomes 4 labels per row; this relies on perRowChoices() listing the counts in order
    // from one.
    const int perRow = perRow_->currentIndex() + 1;
    // The same perRow must go to the rows and to the report below. A checked box means labels
    // without the price.
    fillLargeLabels(rows_, productsInRange(ctx_.db, fromCode(), toCode()), perRow, quantityEntry(),
                    price_->isChecked());
    const LargeLabelSetup setup = LargeLabelSetup::from(
        reportAdjustments(adjustmentFilePath(ctx_.settings, LabelSheet::Large), LabelSheet::Large));
    return TFormEtiqBar(rows_, setup, perRow).layout();
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormEtiqueta)
