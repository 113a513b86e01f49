#pragma once
#include "engine/Source.h"

#include <QDialog>

class QLineEdit;

namespace tavrin {

struct AppContext;
class FamilyChooser;
class OptionGroup;
class ProgressBox;
class ReportRunner;

// "Relatorio - Inventario": sets every product's counter to its card balance as at the
// inventory date, then lists the products whose counter is not 0; closes after its preview.
class TFormInve : public QDialog {
    Q_OBJECT
public:
    explicit TFormInve(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &ctx_;
    QLineEdit *data_;
    FamilyChooser *familias_;
    OptionGroup *valores_;
    ProgressBox *progresso_;
    ReportRunner *runner_;
    report::QueryResult rows_;
};

} // namespace tavrin
