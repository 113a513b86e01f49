#pragma once
#include "catalogue/CodeTables.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class TableDataset;

// The screen of a table of integer codes and names (families, cost centres).
class CodeScreen : public QDialog {
    Q_OBJECT
public:
    TableDataset &dataset() { return *ds_; }

protected:
    CodeScreen(AppContext &ctx, QWidget *parent, CodeTable table, const QString &title, const QString &nameHeader);

private:
    void showRow(bool formatted);
    void syncGrid();
    void onNovo();
    void onConfirme();
    void onExcluir();
    void move(const std::function<void(TableDataset &)> &step);

    AppContext &ctx_;
    CodeTable table_;
    TableDataset *ds_;
    QLineEdit *editCodigo_;
    QLineEdit *editNome_;
    QTableView *grid_;
    bool syncing_ = false;
};

} // namespace tavrin
