#pragma once
#include "labels/screens/LabelSheetScreen.h"

class QCheckBox;
class QComboBox;

namespace tavrin {

// "Etiquetas Codigo de Barra": large labels, up to four to a row, on adhesive sheets.
class TFormEtiqueta : public LabelSheetScreen {
    Q_OBJECT
public:
    explicit TFormEtiqueta(AppContext &ctx, QWidget *parent = nullptr);

protected:
    report::Document build() override;

private:
    QComboBox *perRow_;
    QCheckBox *price_;
};

} // namespace tavrin
