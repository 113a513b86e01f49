/*
 * Narrows the shared partner listing screen to clients; the base class supplies the behaviour.
 */
#pragma once
#include "reports/screens/PartnerListingScreen.h"

namespace tavrin {

class TFormRelCli : public PartnerListingScreen {
    Q_OBJECT
public:
    explicit TFormRelCli(AppContext &ctx, QWidget *parent = nullptr)
        : PartnerListingScreen(ctx, PartnerKind::Clients, parent)
    {
    }
};

} // namespace tavrin
