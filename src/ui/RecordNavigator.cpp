/*
 * Keeps a dataset's current row and an optional table view together, whichever of them moves
 * first. A button moves the dataset and then the list; a move in the list is passed on to the
 * dataset. busy_ is held throughout, so that the selection signal raised by the program's own
 * changes is not taken for the operator's. `leaving` runs before the dataset moves and refuses by
 * throwing; `arrived` runs after it.
 */
#include "ui/RecordNavigator.h"

#include "data/TableDataset.h"
#include "ui/ErrorHandler.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>

namespace tavrin {

RecordNavigator::RecordNavigator(UserPrompt &prompt, TableDataset &ds, QTableView *list, QWidget *parent)
    : QObject(parent), prompt_(prompt), ds_(ds), list_(list), parent_(parent)
{
    if (!list_)
        return; // a screen of buttons only
    // Done before the connection below, because setModel gives the view a new selection model.
    if (list_->model() != &ds_)
        list_->setModel(&ds_);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!busy_ && current.isValid())
            listMoved(current.row());
    });
    // A click on the row already under the cursor moves nothing, but shows it all the same
    // (a click that moved the cursor has shown its row already).
    list_->viewport()->installEventFilter(this);
    // Going from row 2 to row 5, the press notes 2 and the move makes 5 current; the click then
    // finds 5 against 2 and does not show the row a second time.
    auto again = [this](const QModelIndex &i) {
        if (!busy_ && i.isValid() && i.row() == ds_.current() && i.row() == rowAtPress_)
            listMoved(i.row());
    };
    connect(list_, &QTableView::clicked, this, again);
    connect(list_, &QTableView::doubleClicked, this, again);
}

// The filter runs before the view handles the press, so it notes the row that was current before
// the click could move it.
bool RecordNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        rowAtPress_ = ds_.current();
    return QObject::eventFilter(watched, event);
}

QWidget *RecordNavigator::buttons(bool takeFocus)
{
    auto *box = new QWidget(parent_);
    auto *lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char *text;
        const char *name;
        void (RecordNavigator::*go)();
    } defs[] = {{"|<", "BtnPrimeiro", &RecordNavigator::first},
                {"<", "BtnAnterior", &RecordNavigator::prior},
                {">", "BtnProximo", &RecordNavigator::next},
                {">|", "BtnUltimo", &RecordNavigator::last}};
    for (const auto &d : defs) {
        auto *b = new QPushButton(QString::fromLatin1(d.text), box);
        b->setObjectName(QString::fromLatin1(d.name));
        // Push buttons inside a dialog are auto-default, and Enter could otherwise press one of
        // these.
        b->setAutoDefault(false);
        if (!takeFocus)
            b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, [this, go = d.go] { (this->*go)(); });
        lay->addWidget(b);
    }
    return box;
}

void RecordNavigator::first()
{
    move([this] { ds_.first(); });
}

void RecordNavigator::prior()
{
    move([this] { ds_.prior(); });
}

void RecordNavigator::next()
{
    move([this] { ds_.next(); });
}

void RecordNavigator::last()
{
    move([this] { ds_.last(); });
}

void RecordNavigator::move(const std::function<void()> &step)
{
    guarded(prompt_, [&] {
        // The rollback also restores the flag when a callback throws; otherwise the list would
        // stay deaf to the operator.
        QScopedValueRollback hold(busy_, true);
        if (leaving)
            leaving();
        step();
        sync();
        if (arrived)
            arrived(Via::Button);
    });
}

// The view's cursor has already moved when this runs, so a refusal has to be undone in the list.
// In move(), a throwing `leaving` stops before the list is touched.
void RecordNavigator::listMoved(int row)
{
    const bool ok = guarded(prompt_, [&] {
        QScopedValueRollback hold(busy_, true);
        if (leaving)
            leaving();
        ds_.setCurrent(row);
        if (arrived)
            arrived(Via::List);
    });
    if (!ok)
        sync(); // the fields still show the row they showed, and so does the list
}

void RecordNavigator::change(const std::function<void()> &step)
{
    QScopedValueRollback hold(busy_, true);
    step();
    sync();
}

void RecordNavigator::sync()
{
    // Called from within a move, this puts back true, not false, so the outer hold lasts until the
    // move ends.
    QScopedValueRollback hold(busy_, true);
    if (!list_)
        return;
    if (ds_.current() >= 0)
        list_->setCurrentIndex(ds_.index(ds_.current(), 0));
    else
        list_->selectionModel()->clearCurrentIndex();
}

} // namespace tavrin
