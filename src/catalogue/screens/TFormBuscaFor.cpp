/*
 * Feeds NameSearch with the rows of listSuppliers. It passes true for doubleClickCloses, so a
 * double click accepts the dialog.
 */
#include "catalogue/screens/TFormBuscaFor.h"

#include "ui/ScreenRegistry.h"

#include <QLineEdit>

namespace tavrin {

TFormBuscaFor::TFormBuscaFor(AppContext &ctx, QWidget *parent)
    : NameSearch(ctx, parent, QStringLiteral("Localiza Fornecedor"), listSuppliers, true)
{
    setObjectName(QStringLiteral("FormBuscaFor"));
}

TAVRIN_REGISTER_SCREEN(TFormBuscaFor)

} // namespace tavrin
