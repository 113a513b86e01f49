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

// "Balancete Mensal": opening balance, entries, exits and closing balance of each product
// over a period, valued, by class; stays open for another run.
class TFormBalMen : public QDialog {
    Q_OBJECT
public:
    explicit TFormBalMen(AppContext &ctx, QWidget *parent = nullptr);
    const report::WorkingTable &rela() const { return rela_; }

private:
    AppContext &ctx_;
    QLineEdit *inicio_;
    QLineEdit *fim_;
    FamilyChooser *familias_;
    ProgressBox *progresso_;
    OutputChoice *saida_;
    ValuationChoice *valores_;
    OptionGroup *linhas_;
    ReportRunner *runner_;
    report::WorkingTable rela_;
};

} // namespace tavrin
