/*
 * Reads the pending orders once, while the window is built, and publishes the highlighted order's
 * number as the window closes. Double click, "Retornar" and typed characters lead to accept(), and
 * from there to done(), which writes CodigoSelecionado(). Column 0 of the model must stay the
 * order number, since chosenOrder() and highlight() both read it there.
 */
#include "purchasing/screens/TFormVerPedComp.h"

#include "data/RowsModel.h"
#include "purchasing/Orders.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavrin {

TFormVerPedComp::TFormVerPedComp(AppContext &ctx, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormVerPedComp"));
    setWindowTitle(QStringLiteral(".: Ver pedidos pentendes (Compras) :."));
    resize(640, 380);
    auto *lay = new QVBoxLayout(this);
    model_ = new RowsModel(
        {QStringLiteral("CODIGO"), QStringLiteral("DATA"), QStringLiteral("NOME"), QStringLiteral("OBS")}, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridPedidos"));
    makeReadOnlyGrid(grid_);
    grid_->setModel(model_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grid_, 1);
    auto *retornar = commandButton(this, QStringLiteral("Retornar"), QStringLiteral("BtnRetornar"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(retornar);
    lay->addLayout(buttons);

    guarded(ctx.prompt, [&] {
        QVector<QVariantList> rows;
        for (const PendingOrder &o : pendingOrders(ctx.db))
            rows.push_back({o.codigo, o.data, o.fornecedor, o.obs});
        model_->setRows(std::move(rows));
    });
    // With the first row highlighted from the start, closing at once hands back that order. An
    // empty list leaves no valid index, and chosenOrder() then gives 0.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
    grid_->resizeColumnsToContents();
    // The filter sits on the grid because the grid has the focus and would receive the key presses
    // before the dialog does.
    grid_->installEventFilter(this);
    grid_->setFocus();
    connect(grid_, &QTableView::doubleClicked, this, [this] { accept(); });
    connect(retornar, &QPushButton::clicked, this, [this] { accept(); });
}

int TFormVerPedComp::chosenOrder() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? model_->cell(i.row(), 0).toInt() : 0;
}

void TFormVerPedComp::highlight(int codigo)
{
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->cell(r, 0).toInt() == codigo) {
            grid_->setCurrentIndex(model_->index(r, 0));
            return;
        }
}

bool TFormVerPedComp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        // Any character closes the list (Enter among them); moving keys move the cursor.
        if (!static_cast<QKeyEvent *>(event)->text().isEmpty()) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormVerPedComp::done(int r)
{
    // The result code plays no part, so a rejected window hands back its order too. The number is
    // written before QDialog::done() so that whoever handles the finished signal already finds it:
    // order 57 gives "57", and 0 gives an empty string.
    const int chosen = chosenOrder();
    CodigoSelecionado() = chosen > 0 ? QString::number(chosen) : QString();
    QDialog::done(r);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormVerPedComp)
