#pragma once
#include <QDate>
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;
class FieldBinding;

// Opening stock of the product `codigo`: asks for the date (proposing `date`) and the
// quantity and, when the dialog closes (by "&Confirme" or by the window's close button),
// seeds the product's stock with them. Only "&Confirme" takes the typed date.
// The registered screen, as the product registry opens it, is given the product the
// registry stands on (CodigoSelecionado()) and proposes the date last confirmed.
class TFormEstIni : public QDialog {
    Q_OBJECT
public:
    TFormEstIni(AppContext &ctx, const QString &codigo, const QDate &date, QWidget *parent = nullptr);

    void done(int result) override;

signals:
    // "&Confirme" took this date.
    void dateConfirmed(const QDate &date);

private:
    void confirm();
    void seed();

    AppContext &ctx_;
    QString codigo_;
    QDate seedDate_; // the date the stock is seeded on
    FieldBinding *fields_ = nullptr;
    QLineEdit *date_ = nullptr;
    QLineEdit *quantity_ = nullptr;
    QPushButton *confirm_ = nullptr;
    bool seeded_ = false;
};

} // namespace tavrin
