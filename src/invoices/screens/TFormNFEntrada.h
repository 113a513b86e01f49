#pragma once
#include "invoices/nfe/NfeImport.h"
#include "invoices/screens/InvoiceScreen.h"

#include <optional>

namespace tavrin {

// ".: Entrada N. Fiscais :.": the items of one supplier's invoice, typed or imported from a
// purchase order, posted together with "&Processar entrada".
class TFormNFEntrada : public InvoiceScreen {
    Q_OBJECT
public:
    explicit TFormNFEntrada(AppContext &ctx, QWidget *parent = nullptr);

    void leaveFornecedor();
    void verPedidos();
    void importarPedido();
    void imprimir();
    void processar();
    // "&X-Importar XML": fills the screen from an NF-e file; "&V-Trocar Produto": another
    // product for the highlighted imported item.
    void importarXml();
    void trocarProduto();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *numero_, *data_, *observacao_, *fornecedor_, *pedido_;
    QLabel *fornecedorNome_;
    QPushButton *btnTrocar_;

    // The document the list came from, until it is posted or another one is imported.
    struct Imported {
        NfeDocument doc;
        int fornecedor = 0;
        std::vector<ItemMatch> matches; // one per document item
    };
    std::optional<Imported> imported_;
    bool resolveItem(Imported &imp, size_t index, bool asked);
};

} // namespace tavrin
