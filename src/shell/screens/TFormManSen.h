#pragma once
#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class TableDataset;

// Users maintenance: names, passwords (stored only protected), master flag and rights.
class TFormManSen : public QDialog {
    Q_OBJECT
public:
    explicit TFormManSen(AppContext &ctx, QWidget *parent = nullptr);
    ~TFormManSen() override;
    TableDataset &users() { return *users_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRights();
    void showRow();
    void stagePassword();
    void newUser();
    void removeUser();
    void confirm();
    void rowClicked(int row);

    AppContext &ctx_;
    TableDataset *users_;
    QTableView *grid_;
    QLineEdit *name_;
    QLineEdit *password_;
    QLineEdit *master_;
    std::array<QCheckBox *, 7> rights_{};
    QPushButton *new_;
    bool filling_ = false;
    bool busy_ = false;
    struct Busy {
        bool &flag;
        explicit Busy(bool &f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    };
};

} // namespace tavrin
