#pragma once
#include "engine/Source.h"

#include "engine/Document.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;
class CodeField;
class ReportRunner;

// "Ficha de Movimento": one product's stock card over a period, optionally narrowed to
// one supplier and/or one client, shown in the report preview.
class TFormFicMov2 : public QDialog {
    Q_OBJECT
public:
    explicit TFormFicMov2(AppContext &ctx, QWidget *parent = nullptr);

    // What leaving the code box does: normalise the code, look the product up.
    void leaveCode();
    // "&Localizar": the product search by name.
    void locateProduct();
    // "&Imprimir": the report runner around build().
    void printSheet();
    const report::WorkingTable &ficha() const { return ficha_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut(QPushButton *btnSair);
    std::optional<report::Document> build();

    AppContext &ctx_;
    CodeField *editCodigo_;
    QLineEdit *editInicio_;
    QLineEdit *editFim_;
    QLineEdit *editNome_;
    QLineEdit *editFornecedor_;
    QLineEdit *editCliente_;
    QPushButton *btnLocalizar_;
    QPushButton *btnImprimir_;
    ReportRunner *runner_;
    report::WorkingTable ficha_;
};

} // namespace tavrin
