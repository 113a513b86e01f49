#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;
class FieldBinding;

// Opening stock of the product named by CodigoSelecionado(): asks for the date and the
// quantity and, when the dialog closes (by "&Confirme" or by the window's close button),
// seeds the product's stock with them.
class TFormEstIni : public QDialog {
    Q_OBJECT
public:
    explicit TFormEstIni(AppContext &ctx, QWidget *parent = nullptr);

    void done(int result) override;

private:
    void confirm();
    void seed();

    AppContext &ctx_;
    FieldBinding *fields_ = nullptr;
    QLineEdit *date_ = nullptr;
    QLineEdit *quantity_ = nullptr;
    QPushButton *confirm_ = nullptr;
    bool seeded_ = false;
};

} // namespace tavrin
