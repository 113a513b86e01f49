#pragma once
#include <QDialog>

#include <QHash>
#include <QList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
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
    bool registeringNew() const { return newProduct_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Text, Number, Money, Date };
    struct Field {
        QLineEdit *edit;
        QString column;
        Kind kind;
    };

    void buildUi();
    QLineEdit *addField(const QString &name, const QString &column, Kind kind, int maxLength, bool upper);
    void openScreen();
    void reloadProducts(const QVariant &standOnId);
    void showCurrent();
    void refreshSide();
    void refreshCount();
    void syncGrid();
    QVariantMap typedChanges() const; // throws ConversionError
    void stageEdits();
    void setCodeText(const QString &text);

    void leaveCode();
    void onNovo();
    void onAutomatico();
    void onExcluir();
    void onLocNome();
    void onConfirme();
    void onClonar();
    void onFoto();
    void onAjudaFoto();
    void onEscolherFornecedor();
    void chooseSupplier();
    void move(const std::function<void(TableDataset &)> &step);
    void openInitialStock();

    AppContext &ctx_;
    TableDataset *ds_;
    QList<Field> fields_;
    QHash<QLineEdit *, QString> shown_;
    QString shownClasse_;

    QLineEdit *editCodigo_ = nullptr;
    QLineEdit *editReferencia_ = nullptr;
    QComboBox *comboClasse_ = nullptr;
    QLineEdit *editNome_ = nullptr;
    QLineEdit *editCor_ = nullptr;
    QLineEdit *editSerie_ = nullptr;
    QLineEdit *editUnidade_ = nullptr;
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

    bool newProduct_ = false;
    bool codeHandled_ = true;
    bool inLeave_ = false;
    bool syncing_ = false;
    bool choosing_ = false;
};

} // namespace tavrin
