#include "shell/screens/Startup.h"

#include "shell/ProgramEnd.h"
#include "shell/Session.h"
#include "shell/screens/TForm1.h"
#include "shell/screens/TFormErro.h"
#include "ui/AppContext.h"
#include "ui/Termination.h"
#include "ui/UserPrompt.h"

#include <QApplication>
#include <QScreen>

namespace tavrin {

int runProgram(AppContext &ctx, Session &session)
{
    setProgramEndHook([](int code) { QCoreApplication::exit(code); });
    session.onServerFailure = [&ctx](const QString &address) {
        TFormErro screen(ctx);
        screen.setServerAddress(address);
        ctx.opener.open(screen);
        return screen.choice();
    };
    try {
        if (session.open() == Session::Result::Aborted)
            return 0;
    } catch (const DatabaseFileError &e) {
        ctx.prompt.message(e.text());
        return 1;
    }
    quitOnTerminationSignals();
    TForm1 main(ctx);
    // Nobody logged in, or the attempts ran out: the main window never becomes usable.
    if (programEnding() || !main.loggedIn())
        return programEndCode();
    // Without a window manager to honour the maximised state, take the whole screen anyway.
    if (QScreen *screen = main.screen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    const int rc = QApplication::exec();
    return programEnding() ? programEndCode() : rc;
}

} // namespace tavrin
