#pragma once
#include "labels/screens/LabelSheetScreen.h"

namespace tavrin {

// ".: Etiquetas Simples": small labels, five to a row, name and bar code.
class TFormEtiqsimples : public LabelSheetScreen {
    Q_OBJECT
public:
    explicit TFormEtiqsimples(AppContext &ctx, QWidget *parent = nullptr);

protected:
    report::Document build() override;
};

} // namespace tavrin
