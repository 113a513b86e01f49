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

// The operator rights, one bit each, in the order the users screen lists them.
namespace rights {
inline constexpr int products = 1;     // "Acesso Cadastro de Produtos"
inline constexpr int movement = 2;     // "Movimenta Estoque (Entrada/saida)"
inline constexpr int stockReports = 4; // "Imprimir Balnço do Estoque"
inline constexpr int stockCard = 8;    // "Imprimir Ficha do Estoque"
inline constexpr int registers = 16;   // "Cadastro Cli/fornec/Grupos..)"
inline constexpr int kits = 32;        // "Cadastro de Kits"
inline constexpr int purchasing = 64;  // "Pedido de Compras"
} // namespace rights

// "S" when `bit` (1, 2, 4, ... 128) is set in `rights`, "N" otherwise; a negative value or a
// bit that is not a power of two gives "N".
QString HasRight(int rights, int bit);

// The value chosen in the last search dialog.
QString &CodigoSelecionado();

} // namespace tavrin
