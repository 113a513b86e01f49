#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QLineEdit;
class QTableView;
class QWidget;

namespace tavrin {

// Enter (and keypad Enter) in a field of the chain moves the focus to the next one; the
// last is as a rule the confirm button, which takes the focus, and Enter on it presses it.
// Radios and ticks are fields like any other: Enter moves on from them. The key is consumed.
class EnterChain : public QObject {
    Q_OBJECT
public:
    EnterChain(QObject *parent, const QList<QWidget *> &chain);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> chain_;
};

// Enter on a focused push button presses it, in every window (installed on the application).
void installEnterClicksButtons(QObject *application);

// F4 in a code box presses its search button ("..."), which need not take the focus itself;
// the button's tooltip says so.
void searchOnF4(QLineEdit *box, QAbstractButton *button);

// Typing turns into upper case (and drops what the database cannot store: ui/TextFilter.h).
void makeUpperCase(QLineEdit *edit);
// Quantity and money fields: the period key types the regional decimal separator.
void makeDecimalField(QLineEdit *edit);
// Date fields with the mask 99/99/99 (the regional separator) and "_" for blanks.
void makeDateField(QLineEdit *edit);
// The typed date text of a date field, "" when nothing was typed.
QString dateFieldText(const QLineEdit *edit);
// Tab walks the screen's fields as they stand, top to bottom and left to right on a row,
// whatever order they were made in. Call it once every field is placed.
void tabTopToBottom(QWidget *screen);
// A grid that shows rows and selects whole rows, never edits; Tab leaves it.
void makeReadOnlyGrid(QTableView *view);
// Columns as wide as their text (caption and rows shown). Column `first` keeps its whole
// text and takes the room left; the others are narrowed to fit the grid when they must.
// Call it after the rows are in (and again when they change).
void fitColumnsToText(QTableView *view, int first = -1);

} // namespace tavrin
