/*
 * Shows the kits in a grid laid directly over a dataset, so choosing a row needs no result passed
 * back. Each row change moves the dataset's current record, and closing the list leaves that
 * record as the choice. Both constructors lead to build: one takes the caller's dataset, the other
 * the shared one, opened if necessary.
 */
#include "kits/screens/TFormVerKits.h"

#include "data/SharedDatasets.h"
#include "data/TableDataset.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/NumberDelegate.h"
#include "ui/ScreenRegistry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavrin {

TFormVerKits::TFormVerKits(AppContext &ctx, TableDataset &kits, QWidget *parent) : QDialog(parent)
{
    Q_UNUSED(ctx);
    build(kits);
}

TFormVerKits::TFormVerKits(AppContext &ctx, QWidget *parent) : QDialog(parent)
{
    // Without shared tables there is nothing to list, so the dialog stays empty and grid_ stays
    // null.
    if (!ctx.tables)
        return;
    guarded(ctx.prompt, [&] {
        // A dataset already open is left alone, which keeps its current record.
        if (!ctx.tables->TabkitMaster.isOpen())
            ctx.tables->TabkitMaster.open();
    });
    build(ctx.tables->TabkitMaster);
}

void TFormVerKits::build(TableDataset &kits)
{
    setObjectName(QStringLiteral("TFormVerKits"));
    setWindowTitle(QStringLiteral(".: Ver Kits / Composições:."));
    resize(520, 360);
    // The column numbers used below follow this order: 1 is the stretched NOME and 2 is VALOT,
    // shown with two decimals.
    kits.setDisplayColumns({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("VALOT")},
                           {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Valor")});
    auto *lay = new QVBoxLayout(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridKits"));
    makeReadOnlyGrid(grid_);
    grid_->setModel(&kits);
    grid_->setItemDelegateForColumn(2, new NumberDelegate(QStringLiteral("0.00"), grid_));
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lay->addWidget(grid_, 1);
    auto *retorna = commandButton(this, QStringLiteral("Retorna"), QStringLiteral("BtnRetorna"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(retorna);
    lay->addLayout(buttons);

    // The current kit is highlighted before the signal is connected, so setting up the grid does
    // not itself move the dataset.
    if (kits.current() >= 0)
        grid_->setCurrentIndex(kits.index(kits.current(), 0));
    // The dataset is captured by reference and has to outlive the dialog.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [&kits](const QModelIndex &i) {
        if (i.isValid())
            kits.setCurrent(i.row());
    });
    grid_->installEventFilter(this);
    grid_->setFocus();
    connect(grid_, &QTableView::doubleClicked, this, [this] { accept(); });
    connect(retorna, &QPushButton::clicked, this, [this] { accept(); });
}

bool TFormVerKits::eventFilter(QObject *watched, QEvent *event)
{
    // Arrow keys carry no text and still move through the list, whereas Enter carries a carriage
    // return and closes it.
    if (watched == grid_ && event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->text().isEmpty()) {
        accept();
        // The key is swallowed, so the grid's own keyboard search cannot move the current row
        // while closing.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormVerKits)
