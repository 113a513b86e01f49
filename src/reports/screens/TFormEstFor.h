#pragma once
#include "reports/screens/PartnerMovementScreen.h"

namespace tavrin {

// Entries and exits of the products linked to one supplier over a period.
class TFormEstFor : public PartnerMovementScreen {
    Q_OBJECT
public:
    explicit TFormEstFor(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
