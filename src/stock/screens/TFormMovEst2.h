#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;
class ClientBox;
class CodeField;
class ProductCodeBox;

// ".: Movimenta Estoque :.": one entry or exit of a product or a kit at a time, with the
// supplier, cost-centre and client checks as they are typed. The posting is the rule of
// postMovement; the screen gathers, checks and shows.
class TFormMovEst2 : public QDialog {
    Q_OBJECT
public:
    explicit TFormMovEst2(AppContext &ctx, QWidget *parent = nullptr);

    // What entering and leaving the fields do.
    void enterCode();
    // True when the product or kit was found.
    bool leaveCode();
    void leaveFamily();
    void leaveSupplier();
    void leaveCostCentreList();
    void leaveCostCentre();
    // "Confirme", "Nao Confirmar".
    void confirmEntry();
    void discard();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeBoxes();
    void makeLabels();
    void makeButtons();
    void layOut();
    void setWalk();
    void connectCommands();
    QWidget *nextAfter(QWidget *from) const;
    void fillCostCentres();
    void openInvoice(const QString &screenClass);

    AppContext &ctx_;
    ProductCodeBox *product_;
    ClientBox *client_;
    CodeField *codigo_;
    QLineEdit *data_, *historico_, *tipo_, *quantidade_, *custo_, *fornecedor_, *ccusto_, *cliente_;
    QComboBox *ccustoList_, *fornecedores_;
    QLabel *nome_, *estoque_, *locacao_, *tipoCaption_, *clienteNome_, *ccustoNome_;
    QPushButton *btnFornecedor_, *btnCliente_, *btnConfirme_, *btnRetornar_;
    QPushButton *btnNao_, *btnEntradas_, *btnSaidas_;
    QString productSupplier_; // the default supplier of the product last found
};

} // namespace tavrin
