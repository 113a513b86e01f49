#pragma once
#include "reports/engine/Source.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;

// "Ficha de Movimento": one product's stock card over a period, optionally narrowed to
// one supplier and/or one client, shown in the report preview.
class TFormFicMov2 : public QDialog {
    Q_OBJECT
public:
    explicit TFormFicMov2(AppContext &ctx, QWidget *parent = nullptr);

    // What leaving the code box does: normalise the code, look the product up.
    void leaveCodigo();
    // "&Localizar": the product search by name.
    void localizar();
    // "&Imprimir".
    void imprimir();
    const report::WorkingTable &ficha() const { return ficha_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    QLineEdit *editCodigo_;
    QLineEdit *editInicio_;
    QLineEdit *editFim_;
    QLineEdit *editNome_;
    QLineEdit *editFornecedor_;
    QLineEdit *editCliente_;
    QPushButton *btnLocalizar_;
    QPushButton *btnImprimir_;
    report::WorkingTable ficha_;
};

} // namespace tavrin
