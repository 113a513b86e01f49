/*
 * Keeps the process-wide ending flag, exit code and hook in one static object.
 */
#include "shell/ProgramEnd.h"

#include <QCoreApplication>

namespace tavrin {

namespace {
struct EndState {
    bool ending = false;
    int code = 0;
    std::function<void(int)> hook = [](int c) { QCoreApplication::exit(c); };
};
EndState &state()
{
    static EndState s;
    return s;
}
} // namespace

void endProgram(int code)
{
    // Flag and code are set before the hook runs, so the hook can already query them. An empty
    // hook leaves just the mark.
    state().ending = true;
    state().code = code;
    if (state().hook)
        state().hook(code);
}

bool programEnding()
{
    return state().ending;
}
int programEndCode()
{
    return state().code;
}
void setProgramEndHook(std::function<void(int)> hook)
{
    state().hook = std::move(hook);
}

// The installed hook is kept.
void resetProgramEnd()
{
    state().ending = false;
    state().code = 0;
}

} // namespace tavrin
