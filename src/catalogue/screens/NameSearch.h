#pragma once
#include "catalogue/Lookups.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QTableView;

namespace tavrin {

struct AppContext;

// A search dialog over CODIGO, NOME, CNPJ: typing moves the cursor to the first name that
// begins with the text; Enter closes; the code under the cursor goes to CodigoSelecionado()
// however the dialog closes.
class NameSearch : public QDialog {
    Q_OBJECT
public:
    QString codeUnderCursor() const;
    void done(int r) override;

protected:
    NameSearch(AppContext &ctx, QWidget *parent, const QString &title,
               std::function<QVector<QVariantList>(Database &)> rows, bool doubleClickCloses);
    bool eventFilter(QObject *watched, QEvent *event) override;
    QLineEdit *editDigite_;
    QTableView *grid_;

private:
    void jump(const QString &text);
    AppContext &ctx_;
    RowsModel *model_;
};

} // namespace tavrin
