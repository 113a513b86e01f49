#pragma once
#include "reports/screens/PartnerMovementScreen.h"

namespace tavrin {

// A client's movements over a period, day by day.
class TFormBalCli : public PartnerMovementScreen {
    Q_OBJECT
public:
    explicit TFormBalCli(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
