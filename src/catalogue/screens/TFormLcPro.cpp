/*
 * Lists products, narrows the list by a text and leaves the code under the cursor in
 * CodigoSelecionado() on closing. Filtering reads the database again, while the change to name
 * order sorts the rows already in the model. byName_ and filter_ hold the current order and
 * filter; once typing has set byName_, nothing here sets it back. showCurrent() keeps the line
 * below the grid in step with the cursor.
 */
#include "catalogue/screens/TFormLcPro.h"

#include "data/Collation.h"

#include "catalogue/Lookups.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tavrin {

TFormLcPro::TFormLcPro(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormLcPro"));
    setWindowTitle(QStringLiteral("Localiza Produto pelo Nome"));
    resize(620, 420);

    auto *lay = new QGridLayout(this);
    auto *busca = new QLabel(QStringLiteral("Busca"), this);
    lay->addWidget(busca, 0, 0, 1, 3);
    lay->addWidget(new QLabel(QStringLiteral("Nome"), this), 1, 0);
    editNome_ = new QLineEdit(this);
    editNome_->setObjectName(QStringLiteral("EditNome"));
    editNome_->setMaxLength(40);
    makeUpperCase(editNome_);
    lay->addWidget(editNome_, 1, 1);
    btnFiltrar_ = commandButton(this, QStringLiteral("Filtrar"), QStringLiteral("BtnFiltrar"));
    lay->addWidget(btnFiltrar_, 1, 2);

    model_ = new RowsModel(
        {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("REFERENCIA"), QStringLiteral("COR")}, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridProdutos"));
    makeReadOnlyGrid(grid_);
    grid_->setModel(model_);
    lay->addWidget(grid_, 2, 0, 1, 3);

    lay->addWidget(new QLabel(QStringLiteral("Codigo/Nome"), this), 3, 0);
    codigoNome_ = new QLineEdit(this);
    codigoNome_->setObjectName(QStringLiteral("EditCodigoNome"));
    codigoNome_->setReadOnly(true);
    codigoNome_->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(codigoNome_, 3, 1, 1, 2);

    editNome_->installEventFilter(this);
    grid_->installEventFilter(this);
    // The list is in code order until a search text is first typed, then in name order: the
    // rows already read, sorted again here.
    connect(editNome_, &QLineEdit::textEdited, this, [this] {
        if (byName_)
            return;
        // Set for good, so that later reads by filter() ask for name order as well.
        byName_ = true;
        QVector<QVariantList> rows = model_->rows();
        sortRowsByName(rows, 1, 0);
        showRows(std::move(rows));
    });
    connect(btnFiltrar_, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { filter(); }); });
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showCurrent(); });

    guarded(ctx_.prompt, [this] { reload(); });
}

void TFormLcPro::reload()
{
    showRows(searchProducts(ctx_.db, byName_, filter_));
}

void TFormLcPro::showRows(QVector<QVariantList> rows)
{
    // Taken before setRows(), because afterwards the same row number may belong to another
    // product.
    const QString before = codeUnderCursor();
    model_->setRows(std::move(rows));
    // The first row is the fallback when the earlier product is gone or there was none; -1 stands
    // for an empty list. If code 7 was in row 0 and sorting puts it in row 3, the cursor goes to
    // row 3.
    int row = model_->rowCount() > 0 ? 0 : -1;
    // Reordering keeps the cursor on the product it was on.
    for (int i = 0; i < model_->rowCount() && !before.isEmpty(); ++i)
        if (model_->cell(i, 0).toString() == before) {
            row = i;
            break;
        }
    if (row >= 0)
        grid_->setCurrentIndex(model_->index(row, 0));
    fitColumnsToText(grid_, 1);
    // With an empty list the cursor is not set above, so the line below the grid is refreshed
    // outright.
    showCurrent();
}

// Takes the text when the button is pressed; typing alone changes only the order. Unlike
// showRows(), it puts the cursor on the first product found, and it moves the focus to the grid,
// where Enter accepts.
void TFormLcPro::filter()
{
    filter_ = editNome_->text().trimmed();
    model_->setRows(searchProducts(ctx_.db, byName_, filter_));
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
    fitColumnsToText(grid_, 1);
    showCurrent();
    grid_->setFocus();
}

QString TFormLcPro::codeUnderCursor() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? model_->cell(i.row(), 0).toString() : QString();
}

void TFormLcPro::showCurrent()
{
    const QModelIndex i = grid_->currentIndex();
    codigoNome_->setText(i.isValid() ? model_->cell(i.row(), 0).toString() + QStringLiteral(" - ") +
                                           model_->cell(i.row(), 1).toString()
                                     : QString());
}

bool TFormLcPro::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the name field moves to the list, and Enter in the list accepts, so
            // choosing from the field takes two presses. The key is consumed in both cases and
            // does not go on to the dialog.
            if (watched == editNome_)
                grid_->setFocus();
            else if (watched == grid_)
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormLcPro::done(int r)
{
    // Runs for accept() and reject() alike, so cancelling also replaces the earlier code, with an
    // empty string if the list has no current row.
    CodigoSelecionado() = codeUnderCursor();
    QDialog::done(r);
}

TAVRIN_REGISTER_SCREEN(TFormLcPro)

} // namespace tavrin
