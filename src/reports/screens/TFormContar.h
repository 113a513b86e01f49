#pragma once
#include "engine/Source.h"

#include <QDialog>

namespace tavrin {

struct AppContext;
class FamilyChooser;
class OptionGroup;
class ProgressBox;
class ReportRunner;

// "Listagem para Contar Estoque": the products with card rows up to today, their current
// balance and a line for the count; closes after its preview.
class TFormContar : public QDialog {
    Q_OBJECT
public:
    explicit TFormContar(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &ctx_;
    FamilyChooser *familias_;
    OptionGroup *filtros_;
    OptionGroup *ordem_;
    ProgressBox *progresso_;
    ReportRunner *runner_;
    report::WorkingTable rela_;
};

} // namespace tavrin
