#pragma once
#include <QDialog>

class QPushButton;

namespace tavrin {

struct AppContext;

// The activity log viewer: "&Confirmar" prints the whole log, newest first, in the preview.
class TFormLogs : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogs(AppContext &ctx, QWidget *parent = nullptr);
    void confirm();

private:
    AppContext &ctx_;
    QPushButton *btnConfirmar_;
};

} // namespace tavrin
