/*
 * Narrows the shared partner listing screen to suppliers; the base class supplies the behaviour.
 */
#pragma once
#include "reports/screens/PartnerListingScreen.h"

namespace tavrin {

class TFormRelFor : public PartnerListingScreen {
    Q_OBJECT
public:
    explicit TFormRelFor(AppContext &ctx, QWidget *parent = nullptr)
        : PartnerListingScreen(ctx, PartnerKind::Suppliers, parent)
    {
    }
};

} // namespace tavrin
