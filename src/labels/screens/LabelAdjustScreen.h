#pragma once
// The adjustment screens of the label sheets: one box per line of the sheet's file, the
// file's values (or the screen defaults when there is none), "Confirmar" writing them,
// "Restaurar Padrão" putting the defaults back, "Retornar" closing without writing.
#include "labels/LabelAdjustments.h"

#include <QDialog>
#include <QList>

class QLineEdit;

namespace tavrin {

struct AppContext;

class LabelAdjustScreen : public QDialog {
    Q_OBJECT
public:
    // "Confirmar": writes the boxes, trimmed, one a line, and closes; a file that cannot be
    // written is reported and the screen stays with what was typed.
    void confirmChoice();
    void restoreDefaults();
    QList<QLineEdit *> boxes() const { return boxes_; }

protected:
    LabelAdjustScreen(AppContext &ctx, LabelSheet sheet, const QString &objectName, const QString &title,
                      QWidget *parent);

private:
    AppContext &ctx_;
    LabelSheet sheet_;
    QList<QLineEdit *> boxes_;
};

} // namespace tavrin
