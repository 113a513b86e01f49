#pragma once
// A text field whose typing turns into lower case (e-mail addresses, web pages), keeping
// only what WIN1252 holds as every text field does.
#include "ui/TextFilter.h"

class QLineEdit;

namespace tavrin {

class LowerCaseValidator : public TextValidator {
    Q_OBJECT
public:
    explicit LowerCaseValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};

void makeLowerCaseField(QLineEdit *edit);

} // namespace tavrin
