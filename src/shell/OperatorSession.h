#pragma once
#include "data/CompanyRow.h"

#include <QString>

namespace tavrin {

// The process-wide values filled at login and read by the guards and the reports.
struct OperatorSession {
    QString operatorName;
    int operatorRights = 0;
    int authorisedRights = 0;
    QString authorisedMaster = QStringLiteral("N");
    QString companyName, companyAddress, companyCity, companyState, companyCnpj, companyStateRegistration;
    int failedLogins = 0;

    static OperatorSession &current();
};

// The session's copy of the company row, which the activity-log report reads.
void copyToSession(const CompanyRow &row, OperatorSession &session);

// "S" when `bit` (1, 2, 4, ... 128) is set in `rights`, "N" otherwise; a negative value or a
// bit that is not a power of two gives "N".
QString HasRight(int rights, int bit);

// The value chosen in the last search dialog.
QString &CodigoSelecionado();

} // namespace tavrin
