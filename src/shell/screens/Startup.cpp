#include "shell/screens/Startup.h"

#include "data/Settings.h"
#include "maintenance/FirstStart.h"
#include "shell/ProgramEnd.h"
#include "shell/Session.h"
#include "shell/StartupRules.h"
#include "shell/screens/TForm1.h"
#include "shell/screens/TFormErro.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/ScreenRegistry.h"
#include "ui/Termination.h"
#include "ui/UserPrompt.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

namespace tavrin {

namespace {

// A computer with no database yet: make one here, or set up the server of a shared one.
// True when the program goes on to connect.
bool firstStart(AppContext &ctx)
{
    const QString folder = QDir::toNativeSeparators(ctx.settings.dataDir());
    if (ctx.prompt.question(
            QStringLiteral("Nenhum banco de dados encontrado em %1. Criar um banco novo agora?").arg(folder),
            kApplicationTitle)) {
        NewDatabase made;
        if (!guarded(ctx.prompt, [&] {
                made = createInstallationDatabase(ctx.settings, ctx.settings.databaseFile(), QString(), QString());
            }))
            return false;
        ctx.prompt.message(QStringLiteral("Banco de dados criado: %1\n\n%2\n\nAnote a senha: ela é pedida na "
                                          "entrada do programa e pode ser trocada em \"Manutenção de Senha\".")
                               .arg(QDir::toNativeSeparators(made.name), initialPasswordNotice(made)),
                           kApplicationTitle);
        return true;
    }
    // A station of a shared database needs no local one: only the server's address.
    if (ctx.prompt.question(QStringLiteral("Configurar servidor?\n\nSe o banco de dados fica em outro computador "
                                           "(servidor), informe o endereço dele. Com \"Não\", o programa é "
                                           "encerrado."),
                            kApplicationTitle))
        openScreen(ctx, QStringLiteral("TFormSetupRede"), nullptr);
    return false;
}

} // namespace

int runProgram(AppContext &ctx, Session &session)
{
    setProgramEndHook([](int code) { QCoreApplication::exit(code); });
    session.onServerFailure = [&ctx, &session](const QString &address) {
        TFormErro screen(ctx);
        screen.setServerAddress(address);
        screen.setCause(session.serverFailure());
        ctx.opener.open(screen);
        return screen.choice();
    };
    if (isFirstStart(ctx.settings) && !firstStart(ctx))
        return 0;
    try {
        if (session.open() == Session::Result::Aborted)
            return 0;
    } catch (const DatabaseFileError &e) {
        ctx.prompt.message(e.text() + QStringLiteral("\n\nO programa será encerrado."));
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
