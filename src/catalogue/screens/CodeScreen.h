#pragma once
#include "catalogue/CodeTables.h"

#include <QDialog>

class QLineEdit;

namespace tavrin {

struct AppContext;
class FieldBinding;
class RecordEditor;
class RecordNavigator;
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
    void onNew();
    void onConfirm();
    bool deletionAgreed();

    AppContext &ctx_;
    CodeTable table_;
    TableDataset *ds_;
    FieldBinding *fields_;
    RecordNavigator *nav_;
    RecordEditor *editor_;
    QLineEdit *editCodigo_;
};

} // namespace tavrin
