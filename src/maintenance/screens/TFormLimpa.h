#pragma once
#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;

// ".: Inicializa os Arquivos": empties the groups of tables marked "S", each after its
// question, each group whole or not at all.
class TFormLimpa : public QDialog {
    Q_OBJECT
public:
    explicit TFormLimpa(AppContext &ctx, QWidget *parent = nullptr);

    // "Confirmar" (disabled at once): asks and empties each chosen group, then
    // "|       Processo Concluindo       |" and the screen closes. A failure is shown and
    // stops there; the screen stays open with "Confirmar" disabled.
    void confirmChoice();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    QList<QLineEdit *> boxes_;
    QPushButton *confirm_;
};

} // namespace tavrin
