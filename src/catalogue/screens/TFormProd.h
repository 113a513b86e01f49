#pragma once
#include <QDialog>

#include <QVariant>

class QComboBox;
class QLabel;
class QLayout;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class CodeField;
class FieldBinding;
class RecordEditor;
class RecordNavigator;
class RowsModel;
class TableDataset;

// The product registry: creates, edits, clones and deletes products one at a time, with
// the product's stock, average cost, margin, photo and suppliers beside the fields.
class TFormProd : public QDialog {
    Q_OBJECT
public:
    explicit TFormProd(AppContext &ctx, QWidget *parent = nullptr);
    ~TFormProd() override;

    TableDataset &dataset() { return *ds_; }
    // A product created by answering Yes is on screen and not yet confirmed.
    bool registeringNew() const { return newProductId_.isValid(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QLayout *buildHeading();
    QLayout *buildForm();
    QLabel *shownLabel(const char *objectName);
    void buildList();
    QLayout *buildCommands();
    void buildSupplierList();
    void openProducts();
    void showCurrent();
    void refreshSide();
    void refreshCount();
    void stageEdits(); // throws ConversionError
    void standOn(const QString &code);
    void startNewProduct();
    void endNewProduct();

    void leaveCode();
    void onNew();
    void onAutomatico();
    void onDelete();
    void onFindByName();
    void onConfirm();
    void onClone();
    void onPhoto();
    void onPhotoHelp();
    void onChooseSupplier();
    void chooseSupplier();
    void openInitialStock();

    AppContext &ctx_;
    TableDataset *ds_;
    FieldBinding *fields_ = nullptr;
    RecordNavigator *nav_ = nullptr;
    RecordEditor *editor_ = nullptr;
    QString shownClasse_;

    CodeField *editCodigo_ = nullptr;
    QComboBox *comboClasse_ = nullptr;
    QLabel *labelContagem_ = nullptr;
    QLabel *labelEstoque_ = nullptr;
    QLabel *labelMedio_ = nullptr;
    QLabel *labelMargem_ = nullptr;
    QLabel *labelFoto_ = nullptr;
    QComboBox *comboFornecedores_ = nullptr;
    QTableView *grid_ = nullptr;
    QTableView *gridFornecedores_ = nullptr;
    RowsModel *suppliers_ = nullptr;
    QPushButton *btnClonar_ = nullptr;
    QPushButton *btnConfirme_ = nullptr;

    QVariant newProductId_; // the ID of the product being registered, invalid when none
    bool choosing_ = false;
};

} // namespace tavrin
