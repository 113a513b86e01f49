#pragma once
// The entries and exits report screens: an invoice number ("0" for all) and a period.
#include "reports/EntryExitReport.h"

#include <QDialog>

class QLineEdit;

namespace tavrin {

struct AppContext;
class ReportRunner;

class MovementListScreen : public QDialog {
    Q_OBJECT
protected:
    MovementListScreen(AppContext &ctx, CardMovement kind, QWidget *parent);

private:
    std::optional<report::Document> build();

    AppContext &ctx_;
    CardMovement kind_;
    QLineEdit *editNFiscal_;
    QLineEdit *editInicio_;
    QLineEdit *editFim_;
    ReportRunner *runner_;
};

} // namespace tavrin
