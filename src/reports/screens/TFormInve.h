#pragma once
#include "engine/Source.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace tavrin {

struct AppContext;
class FamilyChooser;
class OptionGroup;
class ProgressBox;
class ReportRunner;

// "Relatorio - Inventario": sets every product's counter to its card balance as at the
// inventory date, then lists the products whose counter is not 0; closes after its preview.
// "Arquivo SPED (Bloco H)" writes the accountant's inventory file of the same date and shows
// its total beside the report's.
class TFormInve : public QDialog {
    Q_OBJECT
public:
    explicit TFormInve(AppContext &ctx, QWidget *parent = nullptr);

private:
    void writeSped();

    AppContext &ctx_;
    QLineEdit *data_;
    FamilyChooser *familias_;
    OptionGroup *valores_;
    OptionGroup *valorSped_;
    QPlainTextEdit *resumoSped_;
    ProgressBox *progresso_;
    ReportRunner *runner_;
    report::QueryResult rows_;
};

} // namespace tavrin
