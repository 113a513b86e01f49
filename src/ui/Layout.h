#pragma once
// Layout builder: a screen's layout written the way the screen looks, rows of items inside
// columns, grids of cells, and field tables (a caption beside each field, row by row).
//
//     using namespace tavrin::layout;
//     column(this, {
//         panel,                                        // a widget
//         {list, 1},                                    // a widget taking the room left
//         row({nav_->buttons(), stretch(), novo, excluir, retornar}),
//     });
//     fieldTable(form, this, {
//         {"Codigo", editCodigo_},
//         {"Referencia", referencia, Field::Beside},    // the next pair of columns
//         {"Grupo/Familia", comboClasse_, Field::NewRow, 3},
//     });
//
// The builder only places: widgets keep the parent they were made with (and so their place
// in the Tab order), and every layout is a plain QHBoxLayout, QVBoxLayout or QGridLayout.
#include <QBoxLayout>
#include <QGridLayout>
#include <QString>
#include <Qt>

#include <initializer_list>

class QWidget;

namespace tavrin::layout {

// One thing in a row, a column or a grid cell: a widget or a layout (with its stretch
// factor in a row or column), a stretch, or a fixed space.
class Item {
public:
    Item(QWidget *widget, int stretch = 0, Qt::Alignment alignment = {})
        : widget_(widget), stretch_(stretch), alignment_(alignment)
    {
    }
    Item(QLayout *layout, int stretch = 0) : layout_(layout), stretch_(stretch) {}

    static Item stretch(int factor) { return Item(Kind::Stretch, factor); }
    static Item space(int size) { return Item(Kind::Space, size); }

    // Adds the item at the end of `box`.
    void addTo(QBoxLayout *box) const;
    // Puts the item in a cell of `grid`.
    void addTo(QGridLayout *grid, int row, int column, int rowSpan, int columnSpan) const;
    QWidget *widget() const { return widget_; }

private:
    enum class Kind { Stretch, Space };
    Item(Kind kind, int size) : stretch_(size), spacer_(kind == Kind::Stretch ? 1 : 2) {}

    QWidget *widget_ = nullptr;
    QLayout *layout_ = nullptr;
    int stretch_ = 0;
    Qt::Alignment alignment_{};
    int spacer_ = 0; // 1: a stretch, 2: a space of `stretch_` pixels
};

inline Item stretch(int factor = 0)
{
    return Item::stretch(factor);
}
inline Item space(int size)
{
    return Item::space(size);
}

// Whether a row or column set on a widget keeps the style's margins or has none (the inside
// of a composite box, which lines up with the fields around it).
enum class Margins { Style, None };

// A row (left to right) or a column (top to bottom) of the items, to nest in another layout.
QHBoxLayout *row(std::initializer_list<Item> items);
QVBoxLayout *column(std::initializer_list<Item> items);
// The same, as the layout of `owner`.
QHBoxLayout *row(QWidget *owner, std::initializer_list<Item> items, Margins margins = Margins::Style);
QVBoxLayout *column(QWidget *owner, std::initializer_list<Item> items, Margins margins = Margins::Style);

// One cell of a grid: the item at (row, column), spanning cells to the right and below.
struct Cell {
    int row;
    int column;
    Item item;
    int rowSpan = 1;
    int columnSpan = 1;
};
// A grid of the cells, to nest; or the grid of `owner`.
QGridLayout *grid(std::initializer_list<Cell> cells);
QGridLayout *grid(QWidget *owner, std::initializer_list<Cell> cells);
// Adds the cells to a grid already made.
void place(QGridLayout *grid, std::initializer_list<Cell> cells);

// Where the pairs of a field table go, caption and field: each on a row of its own, or beside
// the pair before it in the next two grid columns.
class FieldCursor {
public:
    explicit FieldCursor(int row) : row_(row) {}
    // Moves to the place of the next pair; row() and column() give its caption's cell.
    void next(bool beside);
    int row() const { return row_; }
    int column() const { return column_; }
    // The first row left free after the pairs placed.
    int rowAfter() const { return placed_ ? row_ + 1 : row_; }

private:
    int row_;
    int column_ = 0;
    bool placed_ = false;
};

// One line of a field table: a caption and its field (a widget or a layout).
struct Field {
    enum Placement { NewRow, Beside };

    QString caption;
    Item field;
    Placement placement = NewRow; // Beside: on the row of the field before, in the next pair of columns
    int span = 1;                 // grid columns the field spans
};
// Places the fields in `grid` from `row` on: the caption (a label made on `labelParent`, the
// field its buddy) in one column, the field in the next. Returns the first row left free.
int fieldTable(QGridLayout *grid, QWidget *labelParent, std::initializer_list<Field> fields, int row = 0);

} // namespace tavrin::layout
