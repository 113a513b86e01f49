#pragma once

namespace tavrin {

// Firebird's embedded engine keeps its lock files in /tmp/firebird, which the server
// package creates for its own group only. An ordinary user gets a lock folder of its own.
// Call before the first connection.
void prepareFirebirdEnvironment();

} // namespace tavrin
