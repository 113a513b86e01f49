#pragma once
#include <QDialog>

class QTableView;

namespace tavrin {

struct AppContext;
class TableDataset;

// The list of every kit (code, name, value) over the kit screen's own dataset: moving in
// the list moves the current kit. A double click, any character typed in the list or
// "Retorna" closes it, and the kit highlighted then is the kit on screen.
class TFormVerKits : public QDialog {
    Q_OBJECT
public:
    TFormVerKits(AppContext &ctx, TableDataset &kits, QWidget *parent = nullptr);
    // The list over the run's shared kit dataset (the screen registry's form).
    explicit TFormVerKits(AppContext &ctx, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(TableDataset &kits);
    QTableView *grid_ = nullptr;
};

} // namespace tavrin
