#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class RowsModel;

// Product search by name: hands back the code under the cursor in CodigoSelecionado()
// however it closes.
class TFormLcPro : public QDialog {
    Q_OBJECT
public:
    explicit TFormLcPro(AppContext &ctx, QWidget *parent = nullptr);
    void done(int r) override;
    QString codeUnderCursor() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    // Shows the rows, the cursor staying on the product it was on.
    void showRows(QVector<QVariantList> rows);
    void filter();
    void showCurrent();

    AppContext &ctx_;
    RowsModel *model_;
    QLineEdit *editNome_;
    QPushButton *btnFiltrar_;
    QTableView *grid_;
    QLineEdit *codigoNome_;
    bool byName_ = false;
    QString filter_;
};

} // namespace tavrin
