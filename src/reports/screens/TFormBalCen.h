#pragma once
#include "reports/screens/PartnerMovementScreen.h"

namespace tavrin {

// Exits charged to one cost centre over a period, by product class.
class TFormBalCen : public PartnerMovementScreen {
    Q_OBJECT
public:
    explicit TFormBalCen(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
