#pragma once
// The supplier and client listing screens: code or alphabetical order.
#include "reports/PartnerListings.h"

#include <QDialog>

class QRadioButton;

namespace tavrin {

struct AppContext;
class ReportRunner;

class PartnerListingScreen : public QDialog {
    Q_OBJECT
protected:
    PartnerListingScreen(AppContext &ctx, PartnerKind kind, QWidget *parent);

private:
    AppContext &ctx_;
    QRadioButton *codigo_;
    QRadioButton *alfabetica_;
    ReportRunner *runner_;
};

} // namespace tavrin
