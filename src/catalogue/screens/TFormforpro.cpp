/*
 * Fills a read-only grid with the links from the database and, on Excluir, deletes the one under
 * the cursor and reads the list again. reload() serves both the first fill and the refresh, taking
 * the row to stand on. Both run guarded, so a database error reaches the operator through the
 * prompt.
 */
#include "catalogue/screens/TFormforpro.h"

#include "catalogue/Lookups.h"
#include "catalogue/SupplierLinks.h"
#include "data/Helpers.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavrin {

TFormforpro::TFormforpro(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Formforpro"));
    setWindowTitle(QStringLiteral("Formforpro"));
    resize(520, 420);
    auto *lay = new QVBoxLayout(this);
    model_ = new RowsModel({QStringLiteral("FORNE"), QStringLiteral("PROD"), QStringLiteral("NOME")}, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridLinks"));
    makeReadOnlyGrid(grid_);
    grid_->setModel(model_);
    lay->addWidget(grid_, 1);
    auto *buttons = new QHBoxLayout;
    auto *excluir = commandButton(this, QStringLiteral("&Excluir"), QStringLiteral("BtnExcluir"));
    auto *retornar = commandButton(this, QStringLiteral("&Retornar"), QStringLiteral("BtnRetornar"));
    buttons->addWidget(excluir);
    buttons->addWidget(retornar);
    lay->addLayout(buttons);
    connect(excluir, &QPushButton::clicked, this, &TFormforpro::remove);
    connect(retornar, &QPushButton::clicked, this, &QDialog::reject);
    guarded(ctx_.prompt, [this] { reload(0); });
}

void TFormforpro::reload(int row)
{
    model_->setRows(listSupplierLinks(ctx_.db));
    // The row is clamped to the list: deleting row 4 of five leaves four rows, and the cursor goes
    // to row 3. An empty list gets no current index, and remove() then returns at once.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(qBound(0, row, model_->rowCount() - 1), 0));
    fitColumnsToText(grid_, 2);
}

void TFormforpro::remove()
{
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid())
        return;
    if (!confirmDelete(ctx_.prompt))
        return;
    // A refused deletion shows the database's reason rather than passing for done.
    guarded(ctx_.prompt, [&] {
        // Index 3 lies beyond the three headed columns; that extra cell carries the number
        // identifying the link.
        deleteSupplierLink(ctx_.db, intOr0(model_->cell(i.row(), 3)));
        reload(i.row());
    });
}

TAVRIN_REGISTER_SCREEN(TFormforpro)

} // namespace tavrin
