#pragma once
#include <QString>

namespace tavrin {

// Firebird's embedded engine keeps its lock files in /tmp/firebird, which the server
// package creates for its own group only. An ordinary user gets a lock folder of its own:
// in $XDG_RUNTIME_DIR when set, else /tmp/tavrin-firebird-UID. The folder is used only when
// it belongs to the user and nobody else may write in it (another user's folder could feed
// the engine lock files of their making); otherwise this throws an Error that says so.
// Call before the first connection.
void prepareFirebirdEnvironment();

// The check behind it: an empty text when `path` may serve as this user's lock folder (it
// is created, mode 0700, when missing), else why not, in Portuguese.
QString privateLockFolderProblem(const QString &path);

} // namespace tavrin
