/*
 * Adds a count of clients to the shared register and refreshes it after a confirm.
 */
#pragma once
#include "partners/screens/PartnerScreen.h"

class QLabel;

namespace tavrin {

// The client register.
class TFormCliente : public PartnerScreen {
    Q_OBJECT
public:
    explicit TFormCliente(AppContext &ctx, QWidget *parent = nullptr);

protected:
    void codeLeft() override;
    // No code is proposed, so Novo empties the box.
    QString newCodeProposal() override { return QString(); }
    void afterConfirm() override;

private:
    QLabel *count_;
};

} // namespace tavrin
