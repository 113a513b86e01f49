#pragma once
#include "invoices/Invoice.h"
#include "invoices/nfe/NfeImport.h"

#include <QDialog>
#include <QList>

#include <optional>
#include <vector>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class CodeField;
class ProductCodeBox;
class RowsModel;

// What the incoming and outgoing invoice screens share: the item boxes, the list with its
// total, "&Confirme" and "&Estornar", the product look-up and the sale price following
// the cost. Each screen adds its header boxes and its post and print commands.
class InvoiceScreen : public QDialog {
    Q_OBJECT
public:
    const std::vector<InvoiceItem> &items() const { return items_; }

    // What leaving the product and cost boxes do; "&Confirme" and "&Estornar".
    bool leaveProduct(); // true when the product was found
    void leaveCost();
    void confirmEntry();
    void reverse();
    // "&V-Trocar Produto": another product for the highlighted item of an imported NF-e.
    void changeProduct();

protected:
    InvoiceScreen(AppContext &ctx, InvoiceKind kind, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Lays the screen out: the heading, the header boxes, the items and the buttons; the
    // Enter path walks `headerChain`, then the product, quantity, cost and sale price boxes.
    void finish(const QString &heading, QLayout *header, const QList<QWidget *> &headerChain,
                const QList<QPushButton *> &commands);
    // A text box of the screen: upper case where asked.
    QLineEdit *box(const char *name, bool upper = true, int width = 0);
    // Posting done: the list emptied, the item boxes cleared (the sale price box keeps its text).
    void listPosted();
    void refreshList();
    void appendItems(const std::vector<InvoiceItem> &more);
    void setItems(std::vector<InvoiceItem> items);
    void replaceItem(int row, const InvoiceItem &item);
    // The highlighted row of the list, -1 when none.
    int currentRow() const;
    // The supplier of the product last found (of the first product before any was found).
    QString lastProductSupplier() const { return lastSupplier_; }

    // The NF-e the list came from, until it is posted or another one is imported.
    struct ImportedDocument {
        NfeDocument doc;
        int parceiro = 0;               // the supplier (incoming) or client (outgoing); 0: none
        std::vector<ItemMatch> matches; // one per item of the document
    };
    // Asks the operator for the products the matching left open (incoming: a new product
    // or the search, and the factor; outgoing: the search). False, with the message shown,
    // when an item was left without one: the import stops.
    bool resolveOpenItems(ImportedDocument &imp);
    // Lists the document's items and sets its totals beside the list's.
    void showImported(ImportedDocument imp);
    // Posts the list: with the document's key (and, incoming, its links) when it came from
    // one, else as typed. A date that is refused takes the focus to its box. True when posted.
    bool postList(InvoiceHeader &h, QLineEdit *dateBox);

    AppContext &ctx_;
    InvoiceKind kind_;
    ProductCodeBox *product_;
    CodeField *produto_;
    QLabel *nome_, *estoque_, *total_;
    QLabel *totalNote_; // beside "Total Custo": what an imported document says it totals
    QLineEdit *quantidade_, *custo_, *venda_;
    QPushButton *btnConfirme_, *btnEstornar_;
    QPushButton *btnTrocar_; // "&V-Trocar Produto", enabled while the list holds an imported NF-e
    QTableView *grid_;

private:
    void setWalk(const QList<QWidget *> &headerChain);
    bool resolveItem(ImportedDocument &imp, size_t index, bool reported);
    std::optional<ImportedDocument> imported_;
    QWidget *lastHeaderBox_ = nullptr;
    RowsModel *model_;
    std::vector<InvoiceItem> items_;
    QString lastSupplier_;
    bool priceFollowsCost_ = false;
};

} // namespace tavrin
