/*
 * Binds the adjustment dialog to the small label sheet and registers it as a screen.
 */
#include "labels/screens/TFormAjuEti2.h"

#include "ui/ScreenRegistry.h"

namespace tavrin {

TFormAjuEti2::TFormAjuEti2(AppContext &ctx, QWidget *parent)
    : LabelAdjustScreen(ctx, LabelSheet::Small, QStringLiteral("FormAjuEti2"), QStringLiteral(".: Ajusta Etiqueta :."),
                        parent)
{
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAjuEti2)
