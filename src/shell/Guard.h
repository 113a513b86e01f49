#pragma once
#include "shell/OperatorSession.h"

#include <QString>

namespace tavrin {

inline const QString kAccessDenied = QStringLiteral("       Acesso não autorizado         ");

// What a command asks before its screen opens.
struct GuardRule {
    enum class Kind { None, Bit, AlwaysAskBit, AlwaysAskMaster };
    Kind kind = Kind::None;
    int bit = 0;

    static GuardRule none() { return {}; }
    // The operator's own bit, or a user holding it through the box.
    static GuardRule right(int b) { return {Kind::Bit, b}; }
    // Zeroing: the box always, and the confirming user's bit 1.
    static GuardRule zeroing() { return {Kind::AlwaysAskBit, rights::products}; }
    // Users maintenance: the box always, confirmed by a master user.
    static GuardRule master() { return {Kind::AlwaysAskMaster, 0}; }
};

// The restricted-operation box: shown modally; when a user confirms it, it sets the
// authorised rights and master flag of the session.
class AuthorisationBox {
public:
    virtual ~AuthorisationBox() = default;
    virtual void ask() = 0;
};

// True when the command may open its screen. Before every box the authorised values are
// reset, so a cancelled box or an earlier confirmation never lets a command through.
bool passGuard(const GuardRule &rule, AuthorisationBox &box, OperatorSession &session = OperatorSession::current());

} // namespace tavrin
