#pragma once
#include "invoices/screens/InvoiceScreen.h"

namespace tavrin {

// ".: Entrada N. Fiscais :.": the items of one supplier's invoice, typed or imported from a
// purchase order, posted together with "&Processar entrada".
class TFormNFEntrada : public InvoiceScreen {
    Q_OBJECT
public:
    explicit TFormNFEntrada(AppContext &ctx, QWidget *parent = nullptr);

    void leaveSupplier();
    void showOrders();
    void onImportOrder();
    void printSheet();
    void process();
    // "&X-Importar XML": fills the screen from a supplier's NF-e file.
    void importXml();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *layOutHeader();
    void connectCommands();

    QLineEdit *numero_, *data_, *observacao_, *fornecedor_, *pedido_;
    QLabel *fornecedorNome_;
    QPushButton *btnFornecedor_, *btnVer_, *btnImportar_, *btnProcessar_, *btnImprimir_, *btnXml_, *btnRetornar_;
};

} // namespace tavrin
