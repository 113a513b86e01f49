#pragma once
#include "catalogue/screens/CodeScreen.h"

namespace tavrin {

// Families and groups of products (TIPOS).
class TFormTipos : public CodeScreen {
    Q_OBJECT
public:
    explicit TFormTipos(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
