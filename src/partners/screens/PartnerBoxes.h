#pragma once
// What the movement and the outgoing invoice screens do with their cost-centre and client
// boxes.
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace tavrin {

struct AppContext;

// Leaving the cost-centre list: the code of the chosen line into the box.
void takeCostCentreOfList(const QComboBox *list, QLineEdit *box);
// Leaving the cost-centre box: a text that is not a whole number becomes "0"; a known code
// shows its name, an unknown one becomes "0" (the name keeps what it showed).
void checkCostCentreBox(AppContext &ctx, QLineEdit *box, QLabel *name);
// The client search: the code chosen goes into the box, its name beside it, the cursor
// back to the box.
void searchClientInto(AppContext &ctx, QWidget *parent, QLineEdit *box, QLabel *name);

} // namespace tavrin
