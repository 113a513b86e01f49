/*
 * Lists one product's card rows and lets the current row be changed or deleted. The dataset, grid
 * and navigator choose the row, and the field binding copies it into boxes that stay locked until
 * changeEntry. That method remembers the stored quantities and the box texts, and confirmChange
 * hands these to the correction functions together with the new texts. The record editor calls
 * back into this class for confirm and delete, and after either one the rows are read again.
 */
#include "stock/screens/TFormAltLan2.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/TableDataset.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldBinding.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/RecordEditor.h"
#include "ui/RecordNavigator.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace tavrin {

namespace {

// The order here is the order of the boxes on screen. The second entry is the object name by which
// layOutFields finds the box again, so a rename has to be made in both places.
const QList<FieldDef> kCardFields = {
    {QStringLiteral("Codigo"), QStringLiteral("EditCodigo"), QStringLiteral("CODIGO")},
    {QStringLiteral("Data"), QStringLiteral("EditData"), QStringLiteral("DATA"), FieldKind::Date},
    {QStringLiteral("Historico"), QStringLiteral("EditHistorico"), QStringLiteral("HISTORICO"), FieldKind::Text, 30},
    {QStringLiteral("Entrada"), QStringLiteral("EditEntrada"), QStringLiteral("ENTRADA"), FieldKind::Decimal},
    {QStringLiteral("Saida"), QStringLiteral("EditSaida"), QStringLiteral("SAIDA"), FieldKind::Decimal},
    {QStringLiteral("C. Custo"), QStringLiteral("EditCCusto"), QStringLiteral("CCUSTO"), FieldKind::Code},
};

} // namespace

TFormAltLan2::TFormAltLan2(AppContext &ctx, QWidget *parent, const QString &codigo)
    : QDialog(parent), ctx_(ctx), codigo_(codigo)
{
    setObjectName(QStringLiteral("FormAltLan2"));
    setWindowTitle(QStringLiteral("Altera Lancamento"));
    // The product's card rows in stored order; the rows are changed by the correction rules,
    // never through the dataset, which only lists them.
    rows_ = new TableDataset(ctx_.db, QStringLiteral("ESTFIC"), QStringLiteral("EstFic"), QStringLiteral("ID"), this);
    rows_->setDisplayColumns({QStringLiteral("CODIGO"), QStringLiteral("DATA"), QStringLiteral("CCUSTO"),
                              QStringLiteral("HISTORICO"), QStringLiteral("ENTRADA"), QStringLiteral("SAIDA")});
    // Set before the first open in reload, so that the list is read for this product from the
    // start.
    rows_->setFilter(QStringLiteral("CODIGO"), codigo_);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridLancamentos"));
    makeReadOnlyGrid(grid_);
    grid_->setMinimumHeight(200);
    nav_ = new RecordNavigator(ctx_.prompt, *rows_, grid_, this);
    fields_ = new FieldBinding(ctx_.db, QStringLiteral("ESTFIC"), this);
    // Needs fields_ and sets the edit pointers, so it must run before the Enter chain and before
    // the first setEditing, which use them.
    QGridLayout *fields = layOutFields();

    QPushButton *btnAlterar = commandButton(this, QStringLiteral("&Alterar Lanc."), QStringLiteral("BtnAlterar"));
    QPushButton *btnConfirma = commandButton(this, QStringLiteral("&Confirma"), QStringLiteral("BtnConfirma"));
    QPushButton *btnExcluir = commandButton(this, QStringLiteral("&Excluir"), QStringLiteral("BtnExcluir"));
    QPushButton *btnRetornar = commandButton(this, QStringLiteral("&Retornar"), QStringLiteral("BtnRetornar"));
    navigation_ = nav_->buttons();
    using namespace layout;
    column(this, {{grid_, 1},
                  row({navigation_, stretch()}),
                  fields,
                  row({stretch(), btnAlterar, btnConfirma, btnExcluir, btnRetornar})});

    new EnterChain(this, {data_, historico_, entrada_, saida_, ccusto_, btnConfirma});
    // Entering the list or a navigation button drops the changes not confirmed, also when
    // it moves nothing.
    grid_->installEventFilter(this);
    // Found by search because the navigator creates its buttons itself. The filter reacts to
    // focus, not to clicks.
    for (QWidget *b : navigation_->findChildren<QPushButton *>())
        b->installEventFilter(this);
    editCommands(btnConfirma, btnExcluir);
    connect(btnAlterar, &QPushButton::clicked, this, &TFormAltLan2::changeEntry);
    connect(btnRetornar, &QPushButton::clicked, this, &QDialog::reject);

    // A failed read is reported through the prompt here. The lines after it still lock the boxes
    // and size the window.
    guarded(ctx_.prompt, [this] { reload(0); });
    setEditing(false);
    resize(720, 460);
}

// The boxes of the row shown, captions above them, in one line.
QGridLayout *TFormAltLan2::layOutFields()
{
    auto *fields = new QGridLayout;
    int column = 0;
    // A braced list is evaluated from left to right, so the caption takes the column before
    // column++ runs: caption and box of the first field both land in column 0, the next pair in
    // column 1.
    for (const FieldDef &def : kCardFields)
        layout::place(fields, {{0, column, new QLabel(def.caption, this)}, {1, column++, fields_->add(def)}});
    // The code identifies the product and is not part of a CardEdit, so its box is locked here for
    // good; setEditing does not list it.
    codigoEdit_ = fields_->edit(QStringLiteral("EditCodigo"));
    codigoEdit_->setReadOnly(true);
    codigoEdit_->setEnabled(false);
    data_ = fields_->edit(QStringLiteral("EditData"));
    historico_ = fields_->edit(QStringLiteral("EditHistorico"));
    entrada_ = fields_->edit(QStringLiteral("EditEntrada"));
    saida_ = fields_->edit(QStringLiteral("EditSaida"));
    ccusto_ = fields_->edit(QStringLiteral("EditCCusto"));
    return fields;
}

// The row's commands through the record editor: no new row here; leaving the row, by the
// list or a button, drops the changes not confirmed; confirm and delete go through the
// correction rules.
void TFormAltLan2::editCommands(QPushButton *confirma, QPushButton *excluir)
{
    editor_ = new RecordEditor(ctx_.prompt, *rows_, *fields_, *nav_, this);
    // The callbacks capture this, which is sound because the editor is created as a child of the
    // dialog. They are set before attach connects the buttons to them.
    editor_->staging = [this] { setEditing(false); };
    editor_->showing = [this](RecordEditor::Via) { showCurrent(); };
    editor_->creating = nullptr;
    editor_->storing = [this] { confirmChange(); };
    // Checks that there is a current row before asking, and deleteEntry relies on it. A refusal
    // also ends an edit in progress by locking the boxes.
    editor_->removalAgreed = [this] {
        if (rows_->current() >= 0 && confirmDelete(ctx_.prompt))
            return true;
        setEditing(false);
        return false;
    };
    editor_->removing = [this] { deleteEntry(); };
    editor_->attach(nullptr, confirma, excluir);
}

int TFormAltLan2::current() const
{
    return rows_->current();
}

int TFormAltLan2::rowCount() const
{
    return rows_->count();
}

bool TFormAltLan2::eventFilter(QObject *watched, QEvent *event)
{
    // Reached for the grid and the navigation buttons, on which the constructor installs this
    // filter. showCurrent writes the row's stored values back over whatever was typed.
    if (event->type() == QEvent::FocusIn && watched != this) {
        setEditing(false);
        showCurrent();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAltLan2::reload(int row)
{
    nav_->change([&] {
        rows_->open();
        // Keeps the position within the rows now present: after deleting the last of 4 rows, row 3
        // becomes 2. With no rows the upper bound is held at 0, since clamp needs its limits in
        // order.
        rows_->setCurrent(std::clamp(row, 0, std::max(0, rows_->count() - 1)));
    });
    // Index 3 is HISTORICO in the order given to setDisplayColumns; keep the two in step.
    fitColumnsToText(grid_, 3);
    showCurrent();
}

void TFormAltLan2::moveTo(int row)
{
    // The boxes are locked and refilled even when the row is out of range, so a move that goes
    // nowhere still drops the typed changes.
    setEditing(false);
    if (row >= 0 && row < rowCount())
        nav_->change([&] { rows_->setCurrent(row); });
    showCurrent();
}

void TFormAltLan2::showCurrent()
{
    // A current row below 0 means there is none, as with a product without card rows; the boxes
    // are emptied so that they do not show a row that is gone.
    if (rows_->current() < 0)
        fields_->clear();
    else
        fields_->show(*rows_);
}

void TFormAltLan2::setEditing(bool on)
{
    for (QLineEdit *e : {data_, historico_, entrada_, saida_, ccusto_})
        e->setEnabled(on);
}

void TFormAltLan2::changeEntry()
{
    if (rows_->current() < 0)
        return;
    // Taken from the dataset, not from the boxes, so that confirmChange compares the new texts
    // with the stored quantities.
    oldEntrada_ = rows_->value(QStringLiteral("ENTRADA"));
    oldSaida_ = rows_->value(QStringLiteral("SAIDA"));
    // Must be taken before the user can type, as it is the baseline that updateCardLine receives
    // beside the new texts.
    shown_ = boxes();
    setEditing(true);
    data_->setFocus(Qt::OtherFocusReason);
    data_->selectAll();
}

CardEdit TFormAltLan2::boxes() const
{
    return {dateFieldText(data_), historico_->text(), entrada_->text(), saida_->text(), ccusto_->text()};
}

void TFormAltLan2::confirmChange()
{
    // With nothing to change the boxes stay open for typing, and the remembered quantities are
    // kept.
    if (nothingToChange(oldEntrada_, oldSaida_, entrada_->text(), saida_->text())) {
        ctx_.prompt.message(kNothingToChange);
        return;
    }
    if (rows_->current() < 0)
        return;
    // The row is named by its ID from the dataset. If the update throws, the lines below do not
    // run, so this method leaves the typed text and the remembered quantities in place for another
    // try.
    updateCardLine(ctx_.db, rows_->value(QStringLiteral("ID")).toInt(), boxes(), shown_);
    setEditing(false);
    // The remembered quantities belong to the row just stored; changeEntry fills them again for
    // the next one.
    oldEntrada_ = 0.0;
    oldSaida_ = 0.0;
    reload(rows_->current());
}

void TFormAltLan2::deleteEntry()
{
    // Needs a current row, which removalAgreed has checked. The message follows the deletion, so
    // it is not shown when the deletion throws.
    deleteCardLine(ctx_.db, rows_->value(QStringLiteral("ID")).toInt());
    ctx_.prompt.message(kRowDeleted);
    oldEntrada_ = 0.0;
    oldSaida_ = 0.0;
    // The position is passed by value before the rows are read again, so the row after the deleted
    // one takes its place.
    reload(rows_->current());
    setEditing(false);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAltLan2)
