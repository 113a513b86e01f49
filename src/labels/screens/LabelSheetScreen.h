#pragma once
// What the large and the small label screens share: the code range (Enter walks from
// "Codigo" to "a" to "Confirmar"), the quantity of each product, "Confirmar" building the label rows and showing their
// sheet in the preview before the screen closes, the adjustment screen and "Retornar".
#include "engine/Document.h"
#include "engine/Source.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;
class ReportRunner;

class LabelSheetScreen : public QDialog {
    Q_OBJECT
public:
    const report::WorkingTable &labelRows() const { return rows_; }
    // "Confirmar": the report runner around build(); the screen closes once it was shown.
    void confirmChoice();
    // "Ajutar Etiqueta na folha".
    void ajustar();

protected:
    struct Options {
        QString objectName, title;
        bool sixDigitCodes = false; // leaving a code box writes a whole number with six digits
        QStringList quantities;
        QString adjustmentScreen; // the class of the adjustment screen
    };
    LabelSheetScreen(AppContext &ctx, const Options &options, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    // The label rows and their sheet, from what the screen holds.
    virtual report::Document build() = 0;
    // Where a subclass puts its own choices, below the range.
    QGridLayout *choices() const { return choices_; }
    QString fromCode() const;
    QString toCode() const;
    int quantityEntry() const; // 0 for "01 de cada"

    AppContext &ctx_;
    report::WorkingTable rows_;

private:
    QString adjustmentScreen_;
    QLineEdit *from_;
    QLineEdit *to_;
    QComboBox *quantity_;
    QPushButton *confirm_;
    QGridLayout *choices_;
    ReportRunner *runner_;
};

// The sample of the bar-code font: a Code 39 symbol of `text`.
QLabel *barcodeSample(const QString &text, QWidget *parent);

} // namespace tavrin
