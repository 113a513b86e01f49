#pragma once
#include <functional>

namespace tavrin {

// Ending the program from inside a screen (the login's last attempt, the network setup,
// the connection failure screen). The run is marked as ending, so that the main window
// closes without its reminder and exit record, and the hook is called: the program sets it
// to leave the event loop; tests set their own and look at programEnding().
void endProgram(int code = 0);
bool programEnding();
int programEndCode();
// The action taken by endProgram; the default leaves every running event loop.
void setProgramEndHook(std::function<void(int)> hook);
// Forgets an earlier end (tests run several programs in one process).
void resetProgramEnd();

} // namespace tavrin
