#pragma once
// Small pieces the report parameter screens of the movement and partner reports share.
#include <QString>

#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace tavrin {

class ReportRunner;

// The screen closes once its report was shown (the print button's step ran and laid out
// a document). Call after setting the runner's build step.
void closeAfterPrinting(ReportRunner &runner, QDialog &screen);

// start, "a" (or the given word), end, in one row.
QHBoxLayout *periodRow(QWidget *screen, QLineEdit *start, QLineEdit *end, const QString &between = QStringLiteral("a"));
// The buttons at the right of a row.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);
// Two period boxes named MaskInicio and MaskFim, with the date mask (and the period tooltip).
void makePeriodBoxes(QWidget *screen, QLineEdit *&start, QLineEdit *&end, bool withTooltip);

} // namespace tavrin
