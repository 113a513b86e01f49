#pragma once
// Keeps what the database cannot store out of the fields. Texts are stored in WIN1252, so a
// character outside it (an emoji, most other scripts) would make the database refuse the
// whole statement. Such characters are dropped where they are typed or pasted, with a beep.
//
//     auto *edit = new QLineEdit(this);
//     makeTextField(edit, /*upperCase=*/true); // what a bound text field does
//
// The application object also filters key presses program-wide (installCharacterSetFilter),
// so a field that no kit piece made is covered as well while typing.
#include <QString>
#include <QValidator>

class QLineEdit;

namespace tavrin {

// True when the database's character set (WIN1252) holds the character.
bool isWin1252(char32_t c);
// The text without the characters WIN1252 cannot hold.
QString keepWin1252(const QString &text);

// The validator of text fields: drops what WIN1252 cannot hold (beeping) and, when asked,
// turns what is typed or pasted into upper case. Text set by the program (a row shown, a
// stored lower-case code) keeps its case, and so does the part of it the operator leaves.
class TextValidator : public QValidator {
    Q_OBJECT
public:
    explicit TextValidator(bool upperCase, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;

private:
    bool typedByOperator() const;
    int keptAfter(const QString &input, int pos) const;
    int typedFrom(const QString &input, int pos) const;
    int typedLength(const QString &input, int pos) const;

    bool upperCase_;
    mutable QString last_; // the text last accepted
};

// A text field: WIN1252 only, and upper case when asked.
void makeTextField(QLineEdit *edit, bool upperCase);

// Program-wide: a key press whose text WIN1252 cannot hold is dropped with a beep.
void installCharacterSetFilter(QObject *application);

} // namespace tavrin
