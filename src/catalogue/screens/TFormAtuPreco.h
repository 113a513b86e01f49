#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tavrin {

struct AppContext;
enum class PriceColumn;

// Raises or lowers by one percentage the sale prices or the costs of a family.
class TFormAtuPreco : public QDialog {
    Q_OBJECT
public:
    explicit TFormAtuPreco(AppContext &ctx, QWidget *parent = nullptr);

private:
    void confirm(PriceColumn column, QLineEdit *percent, const QString &done);

    AppContext &ctx_;
    QComboBox *comboGrupo_;
};

} // namespace tavrin
