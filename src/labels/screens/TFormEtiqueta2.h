#pragma once
#include "engine/Document.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;
class CodeField;

// "Etiquetas Codigo de Barra / Impressora ARGOX": labels of a code range printed on the
// label printer, the quantity typed of each product.
class TFormEtiqueta2 : public QDialog {
    Q_OBJECT
public:
    explicit TFormEtiqueta2(AppContext &ctx, QWidget *parent = nullptr);

    // "Confirmar": prints the labels straight to the printer, then closes the screen.
    void confirmChoice();
    // The two search buttons: the product search by name fills "Codigo" or "a".
    void searchByName(int box);

    // Sends the labels to the printer; false with the reason when it cannot (replaceable
    // for tests, which print nothing).
    std::function<bool(const report::Document &, QString *error)> print;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    CodeField *from_;
    CodeField *to_;
    QLineEdit *quantity_;
    QPushButton *confirm_;
};

} // namespace tavrin
