/*
 * Sets up the shared code screen with the families table, its window title and the NOME column.
 */
#include "catalogue/screens/TFormTipos.h"

#include "ui/ScreenRegistry.h"

namespace tavrin {

TFormTipos::TFormTipos(AppContext &ctx, QWidget *parent)
    : CodeScreen(ctx, parent, CodeTable::families(), QStringLiteral(".: Grupos / Família :."), QStringLiteral("NOME"))
{
    setObjectName(QStringLiteral("FormTipos"));
}

TAVRIN_REGISTER_SCREEN(TFormTipos)

} // namespace tavrin
