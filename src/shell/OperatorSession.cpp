/*
 * Holds the process-wide session and tests single rights in a bit mask.
 */
#include "shell/OperatorSession.h"

namespace tavrin {

OperatorSession &OperatorSession::current()
{
    static OperatorSession session;
    return session;
}

void copyToSession(const CompanyRow &row, OperatorSession &s)
{
    s.companyName = row.empresa;
    s.companyAddress = row.endereco;
    s.companyCity = row.cidade;
    s.companyState = row.estado;
    s.companyCnpj = row.cnpj;
    s.companyStateRegistration = row.iestadual;
}

QString HasRight(int rights, int bit)
{
    // A power of two shares no bit with itself minus one: 8 & 7 is 0, but 6 & 5 is 4, so 6 gives
    // "N".
    if (rights < 0 || bit <= 0 || (bit & (bit - 1)) != 0)
        return QStringLiteral("N");
    return (rights & bit) ? QStringLiteral("S") : QStringLiteral("N");
}

// Returns a writable reference; the value stays until the next assignment.
QString &CodigoSelecionado()
{
    static QString value;
    return value;
}

} // namespace tavrin
