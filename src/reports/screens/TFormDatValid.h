#pragma once
#include "engine/Source.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;
class OutputChoice;
class ProgressBox;
class ReportRunner;

// "Relatório de Produto por data de validade": recomputes the stock of the products past
// their validity from the whole card and lists those that still have stock; closes after
// its preview.
class TFormDatValid : public QDialog {
    Q_OBJECT
public:
    explicit TFormDatValid(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &ctx_;
    OutputChoice *saida_;
    QLineEdit *data_;
    ProgressBox *progresso_;
    QPushButton *retornar_;
    ReportRunner *runner_;
    report::QueryResult rows_;
};

} // namespace tavrin
