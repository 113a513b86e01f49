/*
 * Feeds NameSearch with the rows of listClients. It passes false for doubleClickCloses, so a
 * double click does not accept the dialog.
 */
#include "catalogue/screens/TFormBusca.h"

#include "ui/ScreenRegistry.h"

#include <QLineEdit>

namespace tavrin {

TFormBusca::TFormBusca(AppContext &ctx, QWidget *parent)
    : NameSearch(ctx, parent, QStringLiteral("Busca"), listClients, false)
{
    setObjectName(QStringLiteral("FormBusca"));
    editDigite_->setToolTip(QStringLiteral("Digite o nome ou somente parte dele"));
}

TAVRIN_REGISTER_SCREEN(TFormBusca)

} // namespace tavrin
