#pragma once
#include "catalogue/import/ProductImport.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class ChoiceList;
class ProgressBox;
class RowsModel;

// Importing products from a spreadsheet: the file, the field of each column, the options,
// the preview of every row, and the import of the whole file in one transaction.
class TFormImportar : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportar(AppContext &ctx, QWidget *parent = nullptr);

    // Reads the file (and the chosen sheet of a workbook); false, after a message, when it
    // cannot be read.
    bool load(const QString &path, const QString &sheetName = QString());
    bool preview();
    bool import();
    const std::optional<ImportPlan> &plan() const { return plan_; }

private:
    QWidget *makeOptions();
    void makePreview();
    QHBoxLayout *makeButtons();
    void wire(QPushButton *escolher);
    void chooseFile();
    void invalidate();
    ColumnMapping mapping() const;
    std::optional<ImportOptions> options();

    AppContext &ctx_;
    QString path_;
    Sheet sheet_;
    std::optional<ImportPlan> plan_;
    QLineEdit *arquivo_;
    QComboBox *folha_;
    ChoiceList *campos_;
    QCheckBox *atualizar_;
    QCheckBox *familias_;
    QCheckBox *estoque_;
    QLineEdit *data_;
    QPushButton *visualizar_;
    QPushButton *importar_;
    QPushButton *cancelar_;
    QTableView *grid_;
    RowsModel *model_;
    QLabel *totais_;
    ProgressBox *progress_;
    bool cancelled_ = false;
};

} // namespace tavrin
