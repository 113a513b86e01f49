#pragma once
#include "catalogue/screens/NameSearch.h"

namespace tavrin {

// Client search by the beginning of the name.
class TFormBusca : public NameSearch {
    Q_OBJECT
public:
    explicit TFormBusca(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
