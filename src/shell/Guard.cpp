/*
 * Decides whether a command may go ahead, from the operator's rights or from what the
 * authorisation box leaves in the session.
 */
#include "shell/Guard.h"

namespace tavrin {

namespace {
void askBox(AuthorisationBox &box, OperatorSession &s)
{
    // Login also fills authorisedRights, so without this reset a cancelled box could pass on the
    // operator's own rights.
    s.authorisedRights = 0;
    s.authorisedMaster = QStringLiteral("N");
    box.ask();
}
} // namespace

bool passGuard(const GuardRule &rule, AuthorisationBox &box, OperatorSession &s)
{
    switch (rule.kind) {
    case GuardRule::Kind::None:
        return true;
    case GuardRule::Kind::Bit:
        if (HasRight(s.operatorRights, rule.bit) == QLatin1String("S"))
            return true;
        askBox(box, s);
        return HasRight(s.authorisedRights, rule.bit) == QLatin1String("S");
    case GuardRule::Kind::AlwaysAskBit:
        askBox(box, s);
        return HasRight(s.authorisedRights, rule.bit) == QLatin1String("S");
    case GuardRule::Kind::AlwaysAskMaster:
        askBox(box, s);
        return s.authorisedMaster == QLatin1String("S");
    }
    // Reached only if kind holds no listed value; the answer is then refusal.
    return false;
}

} // namespace tavrin
