#pragma once
#include "purchasing/Orders.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;
class CodeField;

// The two small windows of the purchase order screen that add an item to the order shown
// there or change the highlighted one: product (looked up when the box is left), quantity,
// unit cost, ICMS and IPI rates, then "Confirmar"; "Retornar" closes without storing.
class ItemWindow : public QDialog {
    Q_OBJECT
public:
    QLineEdit *productBox() const;

protected:
    ItemWindow(AppContext &ctx, QWidget *parent, const QString &title, bool showsUnit);

    // Stores the checked boxes into the order; the window then closes.
    virtual void store(const ItemValues &item) = 0;
    // A product was found when its box was left: what else the window fills.
    virtual void productFound(const Record &) {}

    AppContext &ctx_;
    CodeField *produto_;
    QLineEdit *quant_, *custo_, *icm_, *ipi_;
    QLabel *nome_, *unidade_, *anterior_;

private:
    QWidget *makeObservation();
    void lookUp();
    void confirm();
};

} // namespace tavrin
