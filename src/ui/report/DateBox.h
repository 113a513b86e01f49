#pragma once
class QLineEdit;
class QWidget;

namespace tavrin {

// A single date box of a report screen (the date mask, no tooltip), named `objectName`,
// holding today's date when `today` is set.
QLineEdit *makeDateBox(QWidget *screen, const char *objectName, bool today);

} // namespace tavrin
