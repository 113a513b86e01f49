#pragma once

namespace tavrin {

struct AppContext;
class Session;

// The program's run after the application object exists: the session, the main window
// with its login, the event loop. Returns the process exit code.
int runProgram(AppContext &ctx, Session &session);

} // namespace tavrin
