#pragma once
#include "catalogue/screens/CodeScreen.h"

namespace tavrin {

// Cost centres (GENERO), charged by exits of goods.
class TFormCCustos : public CodeScreen {
    Q_OBJECT
public:
    explicit TFormCCustos(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
