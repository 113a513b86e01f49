#pragma once
#include "labels/screens/LabelAdjustScreen.h"

namespace tavrin {

// The positions of the large labels (etiqueta1.INI).
class TFormAjuEti1 : public LabelAdjustScreen {
    Q_OBJECT
public:
    explicit TFormAjuEti1(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
