/*
 * Runs the stock card dialog, from finding a product to printing its movements. Leaving the code
 * box normalises the code and shows the product's name; the print button starts the runner, which
 * calls build() to check the boxes, fill ficha_ and lay out the document. Enter follows a short
 * chain through the code, the period and the print button, while eventFilter() handles the two
 * places the chain does not cover. Supplier and client are optional, and a blank there becomes 0.
 */
#include "reports/screens/TFormFicMov2.h"

#include "catalogue/Products.h"
#include "data/Helpers.h"
#include "reports/StockCardReport.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"
#include "ui/report/ReportWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

namespace {
const QString kNotFound = QStringLiteral("        Produto Nao Localizado          ");
// Shown beside both the supplier and the client box; build() turns the blank into 0.
const QString kLeaveBlank = QStringLiteral("Deixar em branco para não selecionar");

// Creates a box owned by parent; without a tooltip argument none is set.
QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &tooltip = QString())
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (!tooltip.isEmpty())
        e->setToolTip(tooltip);
    return e;
}
} // namespace

TFormFicMov2::TFormFicMov2(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx), ficha_(makeStockCardTable())
{
    setObjectName(QStringLiteral("FormFicMov2"));
    setWindowTitle(QStringLiteral("Ficha de Movimento"));

    editCodigo_ = new CodeField(this, QStringLiteral("EditCodigo"), CodeField::SixDigits);
    editCodigo_->setToolTip(QStringLiteral("Codigo do Produto"));
    editCodigo_->setMaxLength(14);
    editCodigo_->setSearch(ctx_, QStringLiteral("TFormLcPro"));
    const QString periodHint = QStringLiteral("Periodo para filtro de data");
    editInicio_ = lineEdit(this, "MaskInicio", periodHint);
    editFim_ = lineEdit(this, "MaskFim", periodHint);
    makePeriodField(editInicio_, false);
    makePeriodField(editFim_, false);
    btnLocalizar_ = commandButton(this, QStringLiteral("&Localizar"), QStringLiteral("BtnLocalizar"));
    editNome_ = lineEdit(this, "EditNome", QStringLiteral("Nome do produto"));
    editNome_->setReadOnly(true);
    btnImprimir_ = makePrintButton(this, false);
    // Created after the print button because it takes the button as an argument.
    runner_ = new ReportRunner(ctx_, this, btnImprimir_);
    runner_->build = [this](const ReportRunner::Progress &) { return build(); };
    QPushButton *btnSair = makeCloseButton(this, QStringLiteral("&Sair"), QStringLiteral("Retorna ao menu Principal"));
    editFornecedor_ = lineEdit(this, "EditFornecedor");
    editCliente_ = lineEdit(this, "EditCliente");
    for (QLineEdit *e : {editInicio_, editFim_})
        e->setMaximumWidth(90);
    for (QLineEdit *e : {editFornecedor_, editCliente_})
        e->setMaximumWidth(90);

    // Has to follow the creation of all the widgets, since it places them through the member
    // pointers.
    layOut(btnSair);
    // Each call puts its second widget right after its first, so the pairs are listed from front
    // to back. Tab visits every control, whereas the Enter chain below stops only at the code, the
    // period and the print button.
    setTabOrder(editCodigo_, editInicio_);
    setTabOrder(editInicio_, editFim_);
    setTabOrder(editFim_, btnLocalizar_);
    setTabOrder(btnLocalizar_, editNome_);
    setTabOrder(editNome_, btnImprimir_);
    setTabOrder(btnImprimir_, btnSair);
    setTabOrder(btnSair, editFornecedor_);
    setTabOrder(editFornecedor_, editCliente_);

    new EnterChain(this, {editCodigo_, editInicio_, editFim_, btnImprimir_});
    // Enter in the supplier box goes back to the period start (not a chain of its own: a
    // second chain over the period start would swallow its Enter).
    editFornecedor_->installEventFilter(this);
    // Enter walks on and the focus leaving the box looks the product up.
    connect(editCodigo_, &CodeField::left, this, guardedSlot(ctx_.prompt, [this] { leaveCode(); }));
    // The chain ends on the print button, where Enter prints; a push button that is not
    // a dialog default ignores Enter on its own.
    btnImprimir_->installEventFilter(this);

    connect(btnLocalizar_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { locateProduct(); }));
    setMinimumWidth(560);
}

// The exit button comes in as a parameter because the dialog keeps no member for it; the other
// widgets are members.
void TFormFicMov2::layOut(QPushButton *btnSair)
{
    auto caption = [this](const QString &text) { return new QLabel(text, this); };
    using namespace layout;
    // An entry gives row, column and content, then optionally the rows and columns it spans: the
    // period row at {1, 1, ..., 1, 2} fills columns 1 and 2, under the code box and the search
    // button.
    QGridLayout *grid =
        layout::grid(this, {{0, 0, caption(QStringLiteral("Codigo Produto"))},
                            {0, 1, editCodigo_},
                            {0, 2, btnLocalizar_},
                            {1, 0, caption(QStringLiteral("Periodo"))},
                            {1, 1, row({editInicio_, caption(QStringLiteral("a")), editFim_, stretch()}), 1, 2},
                            {2, 0, caption(QStringLiteral("Nome"))},
                            {2, 1, editNome_, 1, 2},
                            {3, 0, caption(QStringLiteral("Fornecedor"))},
                            {4, 0, caption(QStringLiteral("Cliente"))},
                            {3, 1, row({editFornecedor_, caption(kLeaveBlank), stretch()}), 1, 2},
                            {4, 1, row({editCliente_, caption(kLeaveBlank), stretch()}), 1, 2},
                            {5, 0, row({stretch(), btnImprimir_, btnSair}), 1, 3}});
    grid->setColumnStretch(1, 1);
}

// Catches Enter on the two widgets that have this dialog installed as their filter, the supplier
// box and the print button. Returning true consumes the key, so neither the widget nor the dialog
// acts on it a second time.
bool TFormFicMov2::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == editFornecedor_ || watched == btnImprimir_) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both are
        // tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == btnImprimir_) {
                // click() does nothing on a disabled button, so Enter cannot start a print while
                // the button is off.
                btnImprimir_->click();
                return true;
            }
            editInicio_->setFocus(Qt::TabFocusReason);
            // The old date is selected so that typing replaces it.
            editInicio_->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormFicMov2::leaveCode()
{
    // The normalised code is written back first, so the test for empty, the lookup and later
    // build() all use the same text.
    editCodigo_->setText(editCodigo_->code());
    // An empty box is not an error: it gives no message and lets the focus go on.
    if (editCodigo_->text().isEmpty())
        return;
    if (const auto nome = productName(ctx_.db, editCodigo_->text())) {
        editNome_->setText(*nome);
        return;
    }
    ctx_.prompt.message(kNotFound);
    // The focus goes back to the box, so an unknown code has to be corrected or emptied before
    // moving on without the message.
    editCodigo_->setFocus(Qt::OtherFocusReason);
}

void TFormFicMov2::locateProduct()
{
    // The code chosen is shown and looked up as if typed.
    editCodigo_->search();
    // Goes on to the next stop of the Enter chain.
    editInicio_->setFocus(Qt::OtherFocusReason);
}

// Starts the runner directly, without going through the print button's click.
void TFormFicMov2::printSheet()
{
    runner_->run();
}

// Gives the runner its document, or nothing when the period is refused. The supplier and client
// boxes are put in order first, so they may change on screen even if no document follows.
std::optional<report::Document> TFormFicMov2::build()
{
    // Emptied before any check, so a refused period does not leave the previous product's rows in
    // ficha().
    ficha_.clear();
    for (QLineEdit *e : {editFornecedor_, editCliente_}) {
        bool whole = false;
        // Only the success flag matters here. A blank, "12a" or a number too large for an int such
        // as 3000000000 fails and the box becomes "0", while " 12 " passes and keeps its text.
        e->text().trimmed().toInt(&whole);
        if (!whole)
            e->setText(QStringLiteral("0"));
    }
    const auto period = checkPeriodFields(ctx_.prompt, editInicio_, editFim_);
    if (!period)
        return std::nullopt;
    StockCardFilter filter;
    filter.codigo = editCodigo_->text();
    filter.from = *period->start;
    filter.to = *period->end;
    // After the loop above both boxes hold whole numbers; 0 stands for no supplier or client
    // selected.
    filter.fornecedor = wholeNumberOr0(editFornecedor_->text());
    filter.cliente = wholeNumberOr0(editCliente_->text());
    fillStockCard(ctx_.db, filter, ficha_);

    // The name is looked up again from the code in the filter instead of being copied from the
    // name box, so the heading belongs to the code whose rows are printed.
    TFormFicQui doc(ficha_, readCompanyRow(ctx_.db));
    // A code no product has still lists its rows; the name is then blank.
    doc.setProduct(productName(ctx_.db, filter.codigo).value_or(QString()), dateFieldText(editInicio_),
                   dateFieldText(editFim_));
    return doc.layout();
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormFicMov2)
