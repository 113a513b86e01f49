#pragma once
#include "shell/OperatorSession.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace tavrin {

class Database;

// One row of the users table, in table order.
struct UserRow {
    QVariant id;
    QString name;
    QString storedPassword;
    QString master;
    int rights = 0;
};

std::vector<UserRow> readUsers(Database &db);
QStringList userNames(Database &db);

// The single company row into the session (blank values when the table is empty).
void loadCompany(Database &db, OperatorSession &session);

inline const QString kWrongLogin = QStringLiteral("Usuário ou Senha -> Está Incorreta");
inline const QString kAttemptsExhausted = QStringLiteral("Número de tentativas esgotadas.");
inline const QString kLoginLogText = QStringLiteral("Entrou no sistema nessa data e hora ");

enum class LoginResult { LoggedIn, Refused, Exhausted };

// The login check: loads the company, then scans every user; each row whose name (upper
// case, trimmed) and password match fills the session and writes a log row, so two equal
// rows give two log rows and the later one wins. A password still kept in the clear is
// replaced by its protected form as soon as it opens. A refusal counts a failed attempt;
// more than three is Exhausted.
LoginResult checkLogin(Database &db, const QString &userName, const QString &typedPassword,
                       OperatorSession &session = OperatorSession::current());

// The restricted-operation box: every matching row sets the authorised master flag and
// rights. True when some row matched. No attempt limit, nothing written.
bool authorise(Database &db, const QString &userName, const QString &typedPassword,
               OperatorSession &session = OperatorSession::current());

// The first user's name as stored ("" when there are no users).
QString firstUserName(Database &db);
// Whether the first-access help may still be offered: the first user is BRENVIK.
bool firstAccessHelpApplies(const QString &firstUser);
// The installation's initial password while the first user BRENVIK still opens with it;
// nothing once it was changed (or the first user is someone else).
std::optional<QString> initialPasswordStillValid(Database &db, const QString &initialPassword);

} // namespace tavrin
