#pragma once
#include "engine/Source.h"

#include <QDialog>

class QLineEdit;

namespace tavrin {

struct AppContext;
class FamilyChooser;
class OptionGroup;
class OutputChoice;
class ProgressBox;
class ReportRunner;
class ValuationChoice;

// ".: Estoque  - Impressão Rapida :.": every product's card balance as at a date, valued,
// by class; stays open for another run.
class TFormImpRap : public QDialog {
    Q_OBJECT
public:
    explicit TFormImpRap(AppContext &ctx, QWidget *parent = nullptr);
    const report::WorkingTable &rela() const { return rela_; }

private:
    AppContext &ctx_;
    FamilyChooser *familias_;
    QLineEdit *data_;
    OutputChoice *saida_;
    ValuationChoice *valores_;
    OptionGroup *estoque_;
    ProgressBox *progresso_;
    ReportRunner *runner_;
    report::WorkingTable rela_;
};

} // namespace tavrin
