#include "ui/LowerCaseField.h"

#include <QLineEdit>

namespace tavrin {

LowerCaseValidator::LowerCaseValidator(QObject *parent) : TextValidator(false, parent) {}

QValidator::State LowerCaseValidator::validate(QString &input, int &pos) const
{
    const State state = TextValidator::validate(input, pos);
    // Every WIN1252 capital has its small letter in WIN1252 too, one for one.
    input = input.toLower();
    return state;
}

void makeLowerCaseField(QLineEdit *edit)
{
    edit->setValidator(new LowerCaseValidator(edit));
}

} // namespace tavrin
