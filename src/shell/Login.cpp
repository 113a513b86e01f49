/*
 * Reads the users table, checks names and passwords against it and writes the outcome into the
 * OperatorSession. checkLogin() and authorise() share matchingUsers(), but only the former changes
 * the operator, the log and the failure count. The remaining functions look at the first user, by
 * lowest ID, to decide on the first-access help.
 */
#include "shell/Login.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/Passwords.h"
#include "shell/ActivityLog.h"

namespace tavrin {

std::vector<UserRow> readUsers(Database &db)
{
    std::vector<UserRow> out;
    db.unit([&](Tx &tx) {
        // The values are read by position, so the column list and the indexes must change
        // together. CODVEND supplies the rights. The order by ID decides which of two matching
        // users wins later.
        for (const Record &r :
             tx.select(QStringLiteral("SELECT ID, NOME, SENHA, MASTER, CODVEND FROM BRENVIK ORDER BY ID")))
            out.push_back(
                {r.value(0), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(), intOr0(r.value(4))});
    });
    return out;
}

QStringList userNames(Database &db)
{
    QStringList names;
    for (const UserRow &u : readUsers(db))
        names << u.name;
    return names;
}

void loadCompany(Database &db, OperatorSession &s)
{
    copyToSession(readCompanyRow(db), s);
}

namespace {
bool sameName(const QString &stored, const QString &typed)
{
    // Case and outer spaces are ignored, so " ana " equals "ANA"; spaces inside the name still
    // count.
    return stored.toUpper().trimmed() == typed.toUpper().trimmed();
}

// The rows whose name and password match, in table order. The name is compared first, so
// only the candidates pay for the password hash.
std::vector<UserRow> matchingUsers(Database &db, const QString &userName, const QString &typedPassword)
{
    std::vector<UserRow> out;
    for (UserRow &u : readUsers(db))
        if (sameName(u.name, userName) && passwordMatches(u.storedPassword, typedPassword))
            out.push_back(std::move(u));
    return out;
}
} // namespace

LoginResult checkLogin(Database &db, const QString &userName, const QString &typedPassword, OperatorSession &s)
{
    // Comes before the password check, so the company fields are filled even when the login is
    // refused.
    loadCompany(db, s);
    const auto matches = matchingUsers(db, userName, typedPassword);
    for (const UserRow &u : matches) {
        // Only a successful match gets here, so the typed password is known to be the right one
        // and can be stored in protected form.
        if (!isProtectedPassword(u.storedPassword))
            db.exec(QStringLiteral("UPDATE BRENVIK SET SENHA = ? WHERE ID = ?"),
                    {protectPassword(typedPassword), u.id});
        s.operatorName = u.name;
        s.operatorRights = u.rights;
        s.authorisedRights = u.rights;
        writeLog(db, kLoginLogText, u.name);
    }
    if (!matches.empty())
        return LoginResult::LoggedIn;
    ++s.failedLogins;
    // With a count starting at 0, refusals one to three give Refused and the fourth gives
    // Exhausted.
    return s.failedLogins > 3 ? LoginResult::Exhausted : LoginResult::Refused;
}

bool authorise(Database &db, const QString &userName, const QString &typedPassword, OperatorSession &s)
{
    const auto matches = matchingUsers(db, userName, typedPassword);
    for (const UserRow &u : matches) {
        s.authorisedMaster = u.master;
        s.authorisedRights = u.rights;
    }
    return !matches.empty();
}

QString firstUserName(Database &db)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT FIRST 1 NOME FROM BRENVIK ORDER BY ID"));
    return v.toString();
}

bool firstAccessHelpApplies(const QString &firstUser)
{
    return firstUser.toUpper().trimmed() == QLatin1String("BRENVIK");
}

std::optional<QString> initialPasswordStillValid(Database &db, const QString &initialPassword)
{
    // Uses the same ordering as readUsers(), so both agree on who is first. An empty table gives
    // nullopt.
    const auto rows = db.select(QStringLiteral("SELECT FIRST 1 NOME, SENHA FROM BRENVIK ORDER BY ID"));
    if (rows.empty() || !firstAccessHelpApplies(rows.front().value(0).toString()))
        return std::nullopt;
    if (!passwordMatches(rows.front().value(1).toString(), initialPassword))
        return std::nullopt;
    return initialPassword;
}

} // namespace tavrin
