/*
 * Gives the shared register the suppliers' own boxes, a proposed next code and its handling of
 * typed codes.
 */
#pragma once
#include "partners/screens/PartnerScreen.h"

namespace tavrin {

// The supplier register.
class TFormForne : public PartnerScreen {
    Q_OBJECT
public:
    explicit TFormForne(AppContext &ctx, QWidget *parent = nullptr);

protected:
    void codeLeft() override;
    QString newCodeProposal() override;
};

} // namespace tavrin
