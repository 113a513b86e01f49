/*
 * Turns brace-written lists of items, cells and fields into Qt box and grid layouts. The builders
 * walk their list in order and hand each entry to Item::addTo, which picks the Qt call from what
 * the item holds. A layout built without an owner has no parent until it is nested in another
 * layout or set on a widget.
 */
#include "ui/Layout.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

namespace tavrin::layout {

// The one number stretch_ is a stretch factor in the first three cases and pixels in the last:
// space(8) ends as addSpacing(8).
void Item::addTo(QBoxLayout *box) const
{
    if (widget_)
        box->addWidget(widget_, stretch_, alignment_);
    else if (layout_)
        box->addLayout(layout_, stretch_);
    else if (spacer_ == 1)
        box->addStretch(stretch_);
    else
        box->addSpacing(stretch_);
}

// Stretches and spaces add nothing here, so their cell stays empty.
void Item::addTo(QGridLayout *grid, int row, int column, int rowSpan, int columnSpan) const
{
    if (widget_)
        grid->addWidget(widget_, row, column, rowSpan, columnSpan, alignment_);
    else if (layout_)
        grid->addLayout(layout_, row, column, rowSpan, columnSpan);
}

namespace {
template <class Box> Box *fill(Box *box, std::initializer_list<Item> items)
{
    for (const Item &item : items)
        item.addTo(box);
    return box;
}

template <class Box> Box *owned(QWidget *owner, std::initializer_list<Item> items, Margins margins)
{
    // Constructing the layout on `owner` installs it there, so the owner must not have a layout
    // yet.
    auto *box = new Box(owner);
    if (margins == Margins::None)
        box->setContentsMargins(0, 0, 0, 0);
    return fill(box, items);
}
} // namespace

QHBoxLayout *row(std::initializer_list<Item> items)
{
    return fill(new QHBoxLayout, items);
}

QVBoxLayout *column(std::initializer_list<Item> items)
{
    return fill(new QVBoxLayout, items);
}

QHBoxLayout *row(QWidget *owner, std::initializer_list<Item> items, Margins margins)
{
    return owned<QHBoxLayout>(owner, items, margins);
}

QVBoxLayout *column(QWidget *owner, std::initializer_list<Item> items, Margins margins)
{
    return owned<QVBoxLayout>(owner, items, margins);
}

void place(QGridLayout *grid, std::initializer_list<Cell> cells)
{
    for (const Cell &c : cells)
        c.item.addTo(grid, c.row, c.column, c.rowSpan, c.columnSpan);
}

QGridLayout *grid(std::initializer_list<Cell> cells)
{
    auto *g = new QGridLayout;
    place(g, cells);
    return g;
}

QGridLayout *grid(QWidget *owner, std::initializer_list<Cell> cells)
{
    auto *g = new QGridLayout(owner);
    place(g, cells);
    return g;
}

void FieldCursor::next(bool beside)
{
    // The first pair starts a row even when marked Beside. From row 2, pairs placed new, beside,
    // new get their captions at (2,0), (2,2) and (3,0), and rowAfter() is then 4.
    if (beside && placed_) {
        column_ += 2;
    } else {
        if (placed_)
            ++row_;
        column_ = 0;
    }
    placed_ = true;
}

int fieldTable(QGridLayout *grid, QWidget *labelParent, std::initializer_list<Field> fields, int row)
{
    FieldCursor at(row);
    for (const Field &f : fields) {
        at.next(f.placement == Field::Beside);
        auto *label = new QLabel(f.caption, labelParent);
        // A field that is a layout has no single widget to be the buddy, so its caption gets none.
        if (f.field.widget())
            label->setBuddy(f.field.widget());
        grid->addWidget(label, at.row(), at.column());
        // Span 3 from caption column 0 covers columns 1 to 3, ending level with a second pair's
        // field. The cursor moves two columns whatever the span, so a Beside field fits only after
        // a span of 1.
        f.field.addTo(grid, at.row(), at.column() + 1, 1, f.span);
    }
    return at.rowAfter();
}

} // namespace tavrin::layout
