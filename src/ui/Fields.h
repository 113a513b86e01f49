#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QTableView;
class QWidget;

namespace tavrin {

// Enter (and keypad Enter) in a field of the chain moves the focus to the next one; the
// last is as a rule the confirm button, which takes the focus, and Enter on it presses it.
// The key is consumed.
class EnterChain : public QObject {
    Q_OBJECT
public:
    EnterChain(QObject *parent, const QList<QWidget *> &chain);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> chain_;
};

// Enter on a focused button presses it, in every window (installed on the application).
void installEnterClicksButtons(QObject *application);

// Typing turns into upper case.
void makeUpperCase(QLineEdit *edit);
// Quantity and money fields: the period key types the regional decimal separator.
void makeDecimalField(QLineEdit *edit);
// Date fields with the mask 99/99/99 (the regional separator) and "_" for blanks.
void makeDateField(QLineEdit *edit);
// The typed date text of a date field, "" when nothing was typed.
QString dateFieldText(const QLineEdit *edit);
// A grid that shows rows and selects whole rows, never edits.
void makeReadOnlyGrid(QTableView *view);

} // namespace tavrin
