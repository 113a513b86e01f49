/*
 * Reads a list of rows once, while the dialog is built, and then only moves a cursor over them.
 * The callback given to the constructor supplies the rows, so a subclass chooses the list and
 * whether a double click accepts. The grid's current index is the only record of the choice:
 * jump() moves it, codeUnderCursor() reads it and done() hands it on.
 */
#include "catalogue/screens/NameSearch.h"

#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace tavrin {

NameSearch::NameSearch(AppContext &ctx, QWidget *parent, const QString &title,
                       std::function<QVector<QVariantList>(Database &)> rows, bool doubleClickCloses)
    : QDialog(parent), ctx_(ctx)
{
    setWindowTitle(title);
    resize(560, 400);
    auto *lay = new QGridLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Digite"), this), 0, 0);
    editDigite_ = new QLineEdit(this);
    editDigite_->setObjectName(QStringLiteral("EditDigite"));
    editDigite_->setMaxLength(40);
    makeUpperCase(editDigite_);
    lay->addWidget(editDigite_, 0, 1);

    model_ = new RowsModel({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CNPJ")}, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridBusca"));
    makeReadOnlyGrid(grid_);
    grid_->setModel(model_);
    lay->addWidget(grid_, 1, 0, 1, 2);

    // The callback is used only during construction and is not kept. A cursor is set afterwards
    // only if it brought rows.
    guarded(ctx_.prompt, [&] { model_->setRows(rows(ctx_.db)); });
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
    fitColumnsToText(grid_, 1);

    editDigite_->installEventFilter(this);
    grid_->installEventFilter(this);
    connect(editDigite_, &QLineEdit::textChanged, this, &NameSearch::jump);
    if (doubleClickCloses)
        connect(grid_, &QTableView::doubleClicked, this, [this] { accept(); });
}

void NameSearch::jump(const QString &text)
{
    // Column 1 is NOME. A negative row means that no name begins with the text, and the cursor
    // then stays where it was.
    const int row = firstNameStartingWith(model_->rows(), 1, text);
    if (row >= 0)
        grid_->setCurrentIndex(model_->index(row, 0));
}

QString NameSearch::codeUnderCursor() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? model_->cell(i.row(), 0).toString() : QString();
}

bool NameSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == editDigite_ || watched == grid_)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main key as Return and the keypad key as Enter. Returning true keeps the
        // key from the field and the grid.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NameSearch::done(int r)
{
    // accept() and reject() both end in done(), so one assignment here covers them. With no
    // current row it stores an empty string over the earlier code.
    CodigoSelecionado() = codeUnderCursor();
    QDialog::done(r);
}

} // namespace tavrin
