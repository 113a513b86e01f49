#pragma once
#include <QDialog>

class QLineEdit;

namespace tavrin {

struct AppContext;

// The server address setup: writes SetupRede.Ini and ends the program, since the session
// reads the address only at start.
class TFormSetupRede : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetupRede(AppContext &ctx, QWidget *parent = nullptr);

private:
    void confirm();
    AppContext &ctx_;
    QLineEdit *address_;
};

} // namespace tavrin
