#pragma once
#include <QDialog>

namespace tavrin {

struct AppContext;
class FamilyChooser;
class OptionGroup;
class ReportRunner;

// "Listagem Geral dos Produtos": code, name and unit of every product by class; closes
// after its preview.
class TFormListGeral : public QDialog {
    Q_OBJECT
public:
    explicit TFormListGeral(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &ctx_;
    OptionGroup *ordem_;
    FamilyChooser *familias_;
    ReportRunner *runner_;
};

} // namespace tavrin
