#pragma once
// Code field: the edit where a code is typed and looked up. It fires `left` when Enter is
// pressed in it, or when the operator moves the focus out of it (a message box or another
// window taking the focus does not count); the code is first normalised as the screen asks.
// It can open the search screen that fills it.
//
//     codigo_ = new CodeField(this, "EditCodigo", CodeField::SixDigits);
//     codigo_->setMaxLength(14);                        // the column's width: longer typing stops there
//     codigo_->setSearch(ctx, "TFormLcPro");            // a "Localizar" button calls codigo_->search()
//     connect(codigo_, &CodeField::left, this, guardedSlot(ctx_.prompt, [this] { lookUp(codigo_->text()); }));
//
// Leave the code field out of the screen's EnterChain: Enter fires `left`, whose handler
// moves the focus on. setCode() shows a code without it counting as typed. With firesOnlyWhenTyped, a focus-out
// after nothing was typed does not fire (Enter always does).
#include <QLineEdit>
#include <QString>

class QFocusEvent;

namespace tavrin {

struct AppContext;

// True when a focus-out is the operator leaving the field: not the window losing the focus
// to a message box, a menu or a popup.
bool isRealFocusOut(const QFocusEvent *event);

class CodeField : public QLineEdit {
    Q_OBJECT
public:
    enum Form {
        Trimmed = 0,   // blanks around the code removed
        SixDigits = 1, // a whole number ("45", "+45", "-5") is written with at least six digits
        Plain = 2,     // a whole number without leading zeros ("000045" is "45"); other text stays
    };

    CodeField(QWidget *parent, const QString &objectName, Form form = Trimmed, bool upperCase = true);

    // The code as the screen stores it, from any typing.
    static QString normalise(const QString &typed, Form form);
    QString code() const { return normalise(text(), form_); }

    // Shows a code; it counts as typed only when asked (a proposal the operator is to
    // confirm by leaving the field).
    void setCode(const QString &code, bool asTyped = false);
    // Something was typed since the last setCode() or firing.
    bool typed() const { return typed_; }

    bool firesOnlyWhenTyped = false;

    // The search screen (a registered class) opened by search() through the context's opener.
    void setSearch(AppContext &ctx, const QString &screenClass);
    // Opens it; a code chosen there is shown and fires `left`. False when nothing was chosen.
    bool search();

signals:
    void left();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void fire();

    Form form_;
    bool typed_ = false;
    bool firing_ = false;
    AppContext *ctx_ = nullptr;
    QString searchClass_;
};

} // namespace tavrin
