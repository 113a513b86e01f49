/*
 * Binds the adjustment dialog to the large label sheet and registers it as a screen.
 */
#include "labels/screens/TFormAjuEti1.h"

#include "ui/ScreenRegistry.h"

namespace tavrin {

TFormAjuEti1::TFormAjuEti1(AppContext &ctx, QWidget *parent)
    : LabelAdjustScreen(ctx, LabelSheet::Large, QStringLiteral("FormAjuEti1"), QStringLiteral(".: Ajustar Etiqueta :."),
                        parent)
{
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAjuEti1)
