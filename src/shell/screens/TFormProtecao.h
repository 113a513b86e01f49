#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavrin {

struct AppContext;

// The login screen shown while the main window is created.
class TFormProtecao : public QDialog {
    Q_OBJECT
public:
    explicit TFormProtecao(AppContext &ctx, QWidget *parent = nullptr);
    // The name of the user who logged in; empty when the screen was left without a login.
    const QString &operatorName() const { return operatorName_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildHeading();
    void buildFields();
    void buildButtons();
    void confirm();
    void applyHelpRule();
    AppContext &ctx_;
    QComboBox *users_;
    QLineEdit *userName_;
    QLineEdit *password_;
    QPushButton *confirm_;
    QPushButton *leave_;
    QToolButton *help_;
    QString firstUser_;
    QString operatorName_;
};

} // namespace tavrin
