#pragma once
#include "labels/screens/LabelAdjustScreen.h"

namespace tavrin {

// The positions of the small labels (etiqueta2.INI).
class TFormAjuEti2 : public LabelAdjustScreen {
    Q_OBJECT
public:
    explicit TFormAjuEti2(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
