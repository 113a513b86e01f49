/*
 * Fills in the cost and unit of a product once it is found, and inserts the finished item into the
 * order whose number setOrder() gave. Call setOrder() before an item is stored, because the number
 * starts at 0.
 */
#include "purchasing/screens/TFormInsItens.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "ui/AppContext.h"
#include "ui/ScreenRegistry.h"

#include "data/Row.h"
#include <QLabel>
#include <QLineEdit>

namespace tavrin {

TFormInsItens::TFormInsItens(AppContext &ctx, QWidget *parent)
    : ItemWindow(ctx, parent, QStringLiteral(".: Inserir Itens :."), true)
{
    setObjectName(QStringLiteral("TFormInsItens"));
}

void TFormInsItens::productFound(const Record &product)
{
    custo_->setText(formatGeneral(numberOr0(product.value(QStringLiteral("CUSTO")))));
    unidade_->setText(QStringLiteral("Unidade.:") + product.value(QStringLiteral("UNIDADE")).toString());
}

void TFormInsItens::store(const ItemValues &item)
{
    insertItem(ctx_.db, codped_, item);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormInsItens)
