#pragma once
#include "shell/Guard.h"

#include <QDialog>

class QLineEdit;

namespace tavrin {

struct AppContext;

// "Operação Restrita": a user who holds the right types name and password to let one
// command through. Retries without limit; "Cancela" leaves the authorised values as they are.
class TFormAcessos : public QDialog {
    Q_OBJECT
public:
    explicit TFormAcessos(AppContext &ctx, QWidget *parent = nullptr);

private:
    void confirm();
    AppContext &ctx_;
    QLineEdit *name_;
    QLineEdit *password_;
};

// The box as the guards see it: TFormAcessos through the screen opener.
class AcessosBox : public AuthorisationBox {
public:
    AcessosBox(AppContext &ctx, QWidget *parent) : ctx_(ctx), parent_(parent) {}
    void ask() override;

private:
    AppContext &ctx_;
    QWidget *parent_;
};

} // namespace tavrin
