/*
 * Offers the code range dialog for small labels and, when confirmed, turns the products in range
 * into label rows and lays them out.
 */
#include "labels/screens/TFormEtiqsimples.h"

#include "labels/LabelAdjustments.h"
#include "labels/LabelSheets.h"
#include "ui/AppContext.h"
#include "ui/ScreenRegistry.h"

#include <QGridLayout>
#include <QLabel>

namespace tavrin {

TFormEtiqsimples::TFormEtiqsimples(AppContext &ctx, QWidget *parent)
    : LabelSheetScreen(ctx,
                       {QStringLiteral("FormEtiqsimples"), QStringLiteral(".: Etiquetas Simples"), false,
                        smallQuantityChoices(), QStringLiteral("TFormAjuEti2")},
                       parent)
{
    choices()->addWidget(barcodeSample(QStringLiteral("1234567"), this), 0, 0);
}

report::Document TFormEtiqsimples::build()
{
    // The rows must be filled before layout() is called on the report that takes them.
    fillSmallLabels(rows_, productsInRange(ctx_.db, fromCode(), toCode()), quantityEntry());
    // The positions are read at each build, so a change made in the adjustment screen applies to
    // the next confirmation.
    const SmallLabelSetup setup = SmallLabelSetup::from(
        reportAdjustments(adjustmentFilePath(ctx_.settings, LabelSheet::Small), LabelSheet::Small));
    return TFormEtiqSimpQui(rows_, setup).layout();
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormEtiqsimples)
