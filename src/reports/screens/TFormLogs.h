#pragma once
#include <QDialog>

class QPushButton;

namespace tavrin {

struct AppContext;
class ReportRunner;

// The activity log viewer: "&Confirmar" prints the whole log, newest first, in the preview.
class TFormLogs : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogs(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &ctx_;
    QPushButton *btnConfirmar_;
    ReportRunner *runner_;
};

} // namespace tavrin
