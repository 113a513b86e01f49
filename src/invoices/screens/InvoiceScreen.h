#pragma once
#include "invoices/Invoice.h"

#include <QDialog>
#include <QList>

#include <vector>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class CodeField;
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
    // The supplier of the product last found (of the first product before any was found).
    QString lastProductSupplier() const { return lastSupplier_; }

    AppContext &ctx_;
    InvoiceKind kind_;
    CodeField *produto_;
    QLabel *nome_, *estoque_, *total_;
    QLineEdit *quantidade_, *custo_, *venda_;
    QPushButton *btnProduto_, *btnConfirme_, *btnEstornar_;
    QTableView *grid_;

private:
    QWidget *lastHeaderBox_ = nullptr;
    RowsModel *model_;
    std::vector<InvoiceItem> items_;
    QString lastSupplier_;
    bool priceFollowsCost_ = false;
};

} // namespace tavrin
