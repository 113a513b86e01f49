/*
 * Opens CodeScreen on the table of cost centres, with its own window title and its own header for
 * the names.
 */
#include "catalogue/screens/TFormCCustos.h"

#include "ui/ScreenRegistry.h"

namespace tavrin {

TFormCCustos::TFormCCustos(AppContext &ctx, QWidget *parent)
    : CodeScreen(ctx, parent, CodeTable::costCentres(), QStringLiteral(".: Centro de Custo :."),
                 QStringLiteral("Nomde do Centro de Custo"))
{
    setObjectName(QStringLiteral("FormCCustos"));
}

TAVRIN_REGISTER_SCREEN(TFormCCustos)

} // namespace tavrin
