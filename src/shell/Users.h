#pragma once
#include <QString>
#include <QVariant>

namespace tavrin {

class Database;

// The checks the users maintenance makes before it stores or deletes a user, so that the
// program always keeps a master user and never a user who logs in with nothing typed.

inline const QString kEmptyPasswordRefused =
    QStringLiteral("Informe a senha do novo usuário: um usuário não pode ser gravado sem senha.");
inline const QString kLastMasterRefused =
    QStringLiteral("Este é o último usuário MASTER: o sistema precisa de pelo menos um usuário MASTER "
                   "para cadastrar senhas. Cadastre outro usuário MASTER antes.");

// True when the flag makes a master ("S", any case and blanks).
bool isMasterFlag(const QVariant &flag);

// The text refusing the store of a user, or an empty string when it may be stored.
// `id` is the row's ID (also for a new row, whose ID is drawn already); `isNew` when the
// row is not yet in the database; `typedPassword` what the password box holds.
QString userStoreRefusal(Database &db, const QVariant &id, bool isNew, const QString &typedPassword,
                         const QVariant &masterFlag);
// The text refusing the deletion of the user, or an empty string when it may be deleted.
QString userDeleteRefusal(Database &db, const QVariant &id);

// Sets a new password for a master user (upper-cased, stored protected), with the activity-log
// row "Senha redefinida pelo administrador" under that user. Returns false when no master
// user has that name.
bool resetMasterPassword(Database &db, const QString &name, const QString &password);

} // namespace tavrin
