#pragma once
#include "catalogue/screens/NameSearch.h"

namespace tavrin {

// Supplier search by the beginning of the name.
class TFormBuscaFor : public NameSearch {
    Q_OBJECT
public:
    explicit TFormBuscaFor(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
