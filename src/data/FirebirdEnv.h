#pragma once
#include <QString>

namespace tavrin {

// Firebird's embedded engine keeps its lock files in /tmp/firebird, a folder other users
// may write in. The program gives the engine a lock folder of the user's own instead (unless
// FIREBIRD_LOCK names one): in $XDG_RUNTIME_DIR when set, else /tmp/tavrin-firebird-UID,
// created 0700. The folder is used only when it is a folder (not a link), belongs to the user
// and nobody else may write in it (another user's folder could feed the engine lock files or
// links of their making); otherwise this throws an Error that says so. The database file
// itself stays locked for one program at a time by the engine, whatever the folder.
// Call before the first connection.
void prepareFirebirdEnvironment();

// The check behind it: an empty text when `path` may serve as this user's lock folder (it
// is created, mode 0700, when missing; the user's own folder that others may read is made
// 0700), else why not, in Portuguese.
QString privateLockFolderProblem(const QString &path);

} // namespace tavrin
