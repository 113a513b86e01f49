#pragma once
#include <QDialog>

namespace tavrin {

struct AppContext;
class FamilyChooser;
class ReportRunner;

// "Tabela de Venda": the sale prices of one family or of all.
class TFormVenda : public QDialog {
    Q_OBJECT
public:
    explicit TFormVenda(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &ctx_;
    FamilyChooser *familias_;
    ReportRunner *runner_;
};

} // namespace tavrin
