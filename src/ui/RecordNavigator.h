#pragma once
// Record navigator: the |< < > >| buttons and the list of a master screen, both moving the
// dataset's current row, and the list kept on that row whatever moved it.
//
//     nav_ = new RecordNavigator(ctx.prompt, *dataset_, grid, this);
//     buttonRow->addWidget(nav_->buttons());          // BtnPrimeiro, BtnAnterior, BtnProximo, BtnUltimo
//     nav_->leaving = [this] { binding_->stage(*dataset_); };   // throwing refuses the move
//     nav_->arrived = [this](RecordNavigator::Via) { binding_->show(*dataset_); };
//     ...
//     nav_->change([&] { dataset_->open(); dataset_->locate("CODIGO", code); });  // the screen's own moves
//
// A move runs `leaving` (typed changes staged: a value that does not convert stops the move,
// its message is shown and the list stays where it was), moves, puts the list on the new
// row and runs `arrived`. A click on the row already current shows it again. Errors are
// shown by the general error handler.
#include <QObject>

#include <functional>

class QTableView;
class QWidget;

namespace tavrin {

class TableDataset;
class UserPrompt;

class RecordNavigator : public QObject {
    Q_OBJECT
public:
    enum class Via { Button, List };

    // `list` may be null on a screen that walks its rows with the buttons only.
    RecordNavigator(UserPrompt &prompt, TableDataset &ds, QTableView *list, QWidget *parent);

    // The four buttons in a row. With `takeFocus` false they are reached by Tab only, so a
    // click leaves the focus in the field being typed.
    QWidget *buttons(bool takeFocus = true);

    std::function<void()> leaving;
    std::function<void(Via)> arrived;

    void first();
    void prior();
    void next();
    void last();

    // Runs a change of the dataset made by the screen itself (reload, locate, insert) with
    // the list's own reaction held off, then puts the list on the current row. Neither
    // `leaving` nor `arrived` runs.
    void change(const std::function<void()> &step);
    // Puts the list on the dataset's current row.
    void sync();
    // True while a move or change runs.
    bool busy() const { return busy_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void move(const std::function<void()> &step);
    void listMoved(int row);

    UserPrompt &prompt_;
    TableDataset &ds_;
    QTableView *list_;
    QWidget *parent_;
    bool busy_ = false;
    int rowAtPress_ = -1;
};

} // namespace tavrin
