/*
 * Fills the shared item window with an existing item's values and, on confirming, writes the boxes
 * back over the same COMPPED row.
 */
#include "purchasing/screens/TFormAltItens.h"

#include "data/NumberFormat.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/ScreenRegistry.h"

#include <QLineEdit>

namespace tavrin {

TFormAltItens::TFormAltItens(AppContext &ctx, QWidget *parent)
    : ItemWindow(ctx, parent, QStringLiteral(".: Alterar Itens :."), false)
{
    setObjectName(QStringLiteral("TFormAltItens"));
}

void TFormAltItens::setItem(int codped, const OrderItem &item)
{
    // Kept for store(): the ID picks the row to update, and the order's number is written to
    // CODPED again.
    codped_ = codped;
    itemId_ = item.id;
    produto_->setCode(item.codigo);
    custo_->setText(formatGeneral(item.custo));
    quant_->setText(formatGeneral(item.quant));
    icm_->setText(QString::number(item.icm));
    ipi_->setText(QString::number(item.ipi));
}

void TFormAltItens::store(const ItemValues &item)
{
    updateItem(ctx_.db, itemId_, codped_, item);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAltItens)
