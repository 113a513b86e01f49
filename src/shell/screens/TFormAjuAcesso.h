#pragma once
#include <QDialog>

class QLabel;

namespace tavrin {

struct AppContext;

// First-access help: the first user's name and, while it still opens, the initial password.
class TFormAjuAcesso : public QDialog {
    Q_OBJECT
public:
    explicit TFormAjuAcesso(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
