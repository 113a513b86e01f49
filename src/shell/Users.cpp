/*
 * Decides whether a row of BRENVIK may be stored or deleted, and resets the password of a master.
 * The two refusal functions only read and return a text, so the caller has to ask them before it
 * writes; an empty text means go on.
 */
#include "shell/Users.h"

#include "data/Database.h"
#include "data/Passwords.h"
#include "shell/ActivityLog.h"

namespace tavrin {

namespace {
// Whether another row than `id` in the database is a master.
bool otherMasterExists(Database &db, const QVariant &id)
{
    const auto rows = db.select(QStringLiteral("SELECT MASTER FROM BRENVIK WHERE ID <> ?"), {id});
    // The flags are compared here and not in the SQL, so that isMasterFlag's trimming and case
    // folding apply: " s" counts as a master.
    for (const Record &r : rows)
        if (isMasterFlag(r.value(0)))
            return true;
    return false;
}

bool storedAsMaster(Database &db, const QVariant &id)
{
    const auto rows = db.select(QStringLiteral("SELECT MASTER FROM BRENVIK WHERE ID = ?"), {id});
    return !rows.empty() && isMasterFlag(rows.front().value(0));
}
} // namespace

bool isMasterFlag(const QVariant &flag)
{
    return flag.toString().trimmed().toUpper() == QLatin1String("S");
}

QString userStoreRefusal(Database &db, const QVariant &id, bool isNew, const QString &typedPassword,
                         const QVariant &masterFlag)
{
    if (isNew && normalisePassword(typedPassword).isEmpty())
        return kEmptyPasswordRefused;
    // Only taking the flag from a stored master can leave none, so the database is queried just
    // for an existing row whose new flag is not "S".
    if (!isNew && !isMasterFlag(masterFlag) && storedAsMaster(db, id) && !otherMasterExists(db, id))
        return kLastMasterRefused;
    return QString();
}

QString userDeleteRefusal(Database &db, const QVariant &id)
{
    if (storedAsMaster(db, id) && !otherMasterExists(db, id))
        return kLastMasterRefused;
    return QString();
}

bool resetMasterPassword(Database &db, const QString &name, const QString &password)
{
    return db.unit([&](Tx &tx) {
        bool found = false;
        const auto rows = tx.select(QStringLiteral("SELECT ID, NOME, MASTER FROM BRENVIK"));
        for (const Record &r : rows) {
            if (r.value(1).toString().trimmed().toUpper() != name.trimmed().toUpper() || !isMasterFlag(r.value(2)))
                continue;
            // Every master whose trimmed, upper-cased name matches is updated, not just the first;
            // " ana " finds "ANA".
            tx.exec(QStringLiteral("UPDATE BRENVIK SET SENHA = ? WHERE ID = ?"),
                    {protectPassword(password), r.value(0)});
            found = true;
        }
        if (found)
            writeLog(db, QStringLiteral("Senha redefinida pelo administrador"), name.trimmed().toUpper());
        return found;
    });
}

} // namespace tavrin
