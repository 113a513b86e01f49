#pragma once
#include "invoices/screens/InvoiceScreen.h"

class QComboBox;

namespace tavrin {

class ClientBox;

// ".: Saida de Diversos Itens :.": the items leaving to one client, charged to one cost
// centre, posted together with "&Processar Saida".
class TFormNFSaida : public InvoiceScreen {
    Q_OBJECT
public:
    explicit TFormNFSaida(AppContext &ctx, QWidget *parent = nullptr);

    void leaveCostCentreList();
    void leaveCostCentre();
    void printSheet();
    void process();
    // "&X-Importar XML": fills the screen from an NF-e the company issued with another program.
    void importXml();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *documento_, *data_, *historico_, *ccusto_, *cliente_, *pedido_;
    QComboBox *ccustoList_;
    ClientBox *client_;
    QLabel *ccustoNome_, *clienteNome_;
};

} // namespace tavrin
