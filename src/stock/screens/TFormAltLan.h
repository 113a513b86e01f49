#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;
class CodeField;

// "Altera Lançamento": the product whose card rows are to be corrected, and the name and
// password of a master user, who alone may correct them.
class TFormAltLan : public QDialog {
    Q_OBJECT
public:
    explicit TFormAltLan(AppContext &ctx, QWidget *parent = nullptr);

    bool leaveCode(); // true when the product was found
    void locateProduct();
    void confirmChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut(QPushButton *btnLocalizar, QPushButton *btnConfirma, QPushButton *btnSair);

    AppContext &ctx_;
    CodeField *codigo_;
    QLineEdit *nome_, *usuario_, *senha_;
};

} // namespace tavrin
