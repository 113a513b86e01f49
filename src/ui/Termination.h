#pragma once

namespace tavrin {

// SIGTERM and SIGINT end the event loop at once (a desktop logout, `kill`). Call after the
// first database connection: the database client installs handlers of its own there that
// would otherwise swallow these signals.
void quitOnTerminationSignals();

} // namespace tavrin
