#pragma once
#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableView;
class QWidget;

namespace tavrin {

struct AppContext;
class CodeField;
class FieldBinding;
class RecordEditor;
class RecordNavigator;
class TableDataset;

// The kits: the kit on screen (code, name, value) walked in code order, its components in a
// grid that is the shared component dataset filtered by the kit's code, the cost of one kit
// at the products' current costs, the new-kit panel, and the kit list and the two reports.
class TFormKit : public QDialog {
    Q_OBJECT
public:
    explicit TFormKit(AppContext &ctx, QWidget *parent = nullptr);
    ~TFormKit() override;

    TableDataset &kits() { return *kits_; }
    TableDataset &components() { return *components_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The command buttons, made with their boxes and connected at the end.
    struct Commands {
        QPushButton *novoKit, *excluirKit, *retornarNovo, *confirmarNovo;
        QPushButton *busca, *novoProd, *confirma, *excluirComponente;
    };
    QWidget *makeKitBox(Commands &c);
    QWidget *makeNewKitPanel(Commands &c);
    QWidget *makeComponentBox(Commands &c);
    void fillMenu(QMenuBar *menu);
    void connectCommands(const Commands &c);

    QString kitCode() const;
    // Shows the current kit: its boxes, its components and its cost.
    void showKit();
    void showCost();
    // Stores the name and value typed into the kit on screen, when anything was typed.
    void storeTyped();
    void clearComponentBoxes();

    // The editor's steps: "Novo Kit", the panel's "Confirmar", "Excluir" agreed.
    void onNewKit();
    void onConfirmNew();
    void onDeleteKit();
    void componentLeft();
    void onConfirmComponent();
    void onDeleteComponent();
    void onView();
    void onKitReports();
    void onPrintComposition();

    AppContext &ctx_;
    std::unique_ptr<TableDataset> ownKits_, ownComponents_;
    TableDataset *kits_;
    TableDataset *components_;
    FieldBinding *fields_;
    RecordNavigator *nav_;
    RecordEditor *editor_;
    QLineEdit *codigo_;
    QLabel *custo_;
    QTableView *grid_;
    CodeField *produto_;
    QLineEdit *nomeProduto_, *quantidade_;
    bool keepProductBox_ = false; // the cursor comes back to the box: it is not cleared
    QWidget *panel_;
    QLineEdit *novoCodigo_, *novoNome_, *novoValor_;
};

} // namespace tavrin
