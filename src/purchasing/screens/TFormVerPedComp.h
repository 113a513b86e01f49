#pragma once
#include <QDialog>

class QTableView;

namespace tavrin {

struct AppContext;
class RowsModel;

// The pending purchase orders: every order with its date, supplier and note. However it
// closes (a double click, any character typed in the list, "Retornar", the window's close
// button), the number of the highlighted order is handed back in CodigoSelecionado() (empty
// when there is no order), and chosenOrder() gives it too.
//
//     CodigoSelecionado().clear();
//     openScreen(ctx, "TFormVerPedComp", this);
//     if (const int pedido = CodigoSelecionado().toInt(); pedido > 0) ...
class TFormVerPedComp : public QDialog {
    Q_OBJECT
public:
    explicit TFormVerPedComp(AppContext &ctx, QWidget *parent = nullptr);

    // The number of the highlighted order, 0 when none.
    int chosenOrder() const;
    // Puts the cursor on the order with this number, when listed.
    void highlight(int codigo);
    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RowsModel *model_;
    QTableView *grid_;
};

} // namespace tavrin
