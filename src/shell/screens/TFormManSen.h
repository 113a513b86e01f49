/*
 * Declares the users dialog, whose private methods serve as the steps RecordEditor calls to stage,
 * show, add, store and remove a row.
 */
#pragma once
#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class FieldBinding;
class RecordEditor;
class RecordNavigator;
class TableDataset;

// Users maintenance: names, passwords (stored only protected), master flag and rights.
class TFormManSen : public QDialog {
    Q_OBJECT
public:
    explicit TFormManSen(AppContext &ctx, QWidget *parent = nullptr);
    ~TFormManSen() override;
    // The dataset is a child of the dialog, so the reference is good only while the dialog lives.
    TableDataset &users() { return *users_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFields();
    void buildRights();
    void buildHelp();
    void buildButtons(QPushButton *&del, QPushButton *&ok, QPushButton *&back);
    void showRights();
    void showRow();
    void arrived();
    void stageTyping();
    void newUser();
    bool removalAgreed();
    void removeUser();
    void confirm();

    AppContext &ctx_;
    TableDataset *users_;
    QTableView *grid_;
    QLineEdit *name_;
    QLineEdit *password_;
    QLineEdit *master_;
    // Same order as the bit table in the source file.
    std::array<QCheckBox *, 7> rights_{};
    QPushButton *new_;
    FieldBinding *fields_;
    RecordNavigator *nav_;
    RecordEditor *editor_;
    // Row last put into the fields by showRow(); -1 until then.
    int shownRow_ = -1;
};

} // namespace tavrin
