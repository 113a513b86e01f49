#pragma once
#include "purchasing/Orders.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class CodeField;
class FieldBinding;
class RecordEditor;
class RecordNavigator;
class ReportRunner;
class RowsModel;
class TableDataset;

// The purchase orders: the header of the order shown, its items with the totals, and the
// commands that number, list, delete, store and print orders and add, change and delete
// their items. The commands that need an order do nothing while none is shown.
class TFormCompras : public QDialog {
    Q_OBJECT
public:
    explicit TFormCompras(AppContext &ctx, QWidget *parent = nullptr);

    TableDataset &dataset() { return *ds_; }
    const std::vector<OrderItem> &items() const { return items_; }

private:
    QWidget *makeHeaderBox(QPushButton *&busca, QWidget *&obs);
    QWidget *makeItemsBox();
    void makeRunner(QPushButton *imprimir);
    void editOrders(QPushButton *novo, QPushButton *confirme, QPushButton *excluir);

    bool hasOrder() const;
    int orderNumber() const;
    // Shows the current order: header, items and totals.
    void showOrder();
    void showItems();
    // The header as its boxes hold it now; throws ConversionError for an impossible date.
    OrderHeader typedHeader() const;
    bool headerTyped() const;
    // The supplier box names no supplier: said, with the cursor back in the box.
    bool supplierBoxRefused();
    // "&D-Confirme" without the focus move: false when the supplier box is refused.
    bool storeTypedHeader();
    void locateOrder(int orderId);

    // The editor's steps: "Novo Pedido", "Confirme", "Excluir Pedido" agreed.
    void onNewOrder();
    void onConfirm();
    void onDeleteOrder();
    void onShowOrders();
    void onInserir();
    void onChange();
    void onDeleteItem();
    void supplierLeft();
    int highlightedItem() const;

    AppContext &ctx_;
    TableDataset *ds_;
    FieldBinding *header_;
    RecordNavigator *nav_;
    RecordEditor *editor_;
    QLineEdit *pedido_;
    CodeField *forne_;
    QLabel *forneNome_;
    QString shownForne_;
    QTableView *grid_;
    RowsModel *itemsModel_;
    std::vector<OrderItem> items_;
    QLabel *totalPedido_, *totalIpi_, *total_;
    QPushButton *inserir_;
    ReportRunner *runner_;
};

} // namespace tavrin
