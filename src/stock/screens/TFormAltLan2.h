#pragma once
#include "stock/Correction.h"

#include <QDialog>
#include <QVariant>

#include <vector>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class FieldBinding;
class RecordEditor;
class RecordNavigator;
class TableDataset;

// "Altera Lancamento": one product's card rows; the current one can be changed after
// "&Alterar Lanc." and stored with "&Confirma", or deleted with "&Excluir".
class TFormAltLan2 : public QDialog {
    Q_OBJECT
public:
    TFormAltLan2(AppContext &ctx, QWidget *parent = nullptr, const QString &codigo = QString());

    int current() const;
    int rowCount() const;
    void moveTo(int row); // the list or a navigation button: unconfirmed changes are dropped
    void changeEntry();
    // The editor's confirm and delete (the deletion agreed).
    void confirmChange();
    void deleteEntry();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGridLayout *layOutFields();
    void editCommands(QPushButton *confirma, QPushButton *excluir);
    void reload(int row);
    void showCurrent();
    void setEditing(bool on);

    AppContext &ctx_;
    QString codigo_;
    QVariant oldEntrada_ = 0.0, oldSaida_ = 0.0;
    CardEdit shown_; // the boxes as "&Alterar Lanc." found them: what is left as shown stays stored
    CardEdit boxes() const;
    TableDataset *rows_;
    RecordNavigator *nav_;
    RecordEditor *editor_;
    FieldBinding *fields_;
    QTableView *grid_;
    QWidget *navigation_;
    QLineEdit *codigoEdit_, *data_, *historico_, *entrada_, *saida_, *ccusto_;
};

} // namespace tavrin
