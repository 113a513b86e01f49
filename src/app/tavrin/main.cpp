// tavrin: the stock-control program.
#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/DemoData.h"
#include "data/FirebirdEnv.h"
#include "data/Regional.h"
#include "data/Settings.h"
#include "data/SharedDatasets.h"
#include "shell/Session.h"
#include "shell/StartupRules.h"
#include "shell/screens/Startup.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/QtUserPrompt.h"
#include "ui/ScreenRegistry.h"
#include "ui/Translations.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

using namespace tavrin;

namespace {

// Renders one screen offscreen on a fresh demo database and saves it as PNG.
int screenshot(const QString &className, const QString &file)
{
    QTemporaryDir tmp;
    Settings settings(tmp.path());
    settings.writeDefaults();
    const QString dbFile = settings.databaseFile();
    createDatabase(dbFile, QStringLiteral("DEMO"));
    Database db;
    db.open(dbFile, settings.databaseUser(), settings.databasePassword());
    seedDemo(db);
    QtUserPrompt prompt;
    ScreenOpener opener;
    AppContext ctx{db, settings, prompt, opener};
    QWidget *w = createScreen(className, ctx);
    if (!w) {
        QTextStream(stderr) << "Tela desconhecida: " << className
                            << "\nTelas: " << registeredScreens().join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    QApplication::processEvents();
    const bool ok = w->grab().save(file, "PNG");
    delete w;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    prepareFirebirdEnvironment();
    for (int i = 1; i < argc; ++i) // a screenshot is rendered offscreen, with no display
        if (qstrcmp(argv[i], "--screenshot") == 0 && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    // The application title names the program on the task bar and captions untitled
    // messages; a display name would be appended to every window caption instead.
    QApplication::setApplicationName(kApplicationTitle);
    loadQtTranslations(app);
    installEnterClicksButtons(&app);
    const QStringList args = app.arguments();

    const int shot = args.indexOf(QStringLiteral("--screenshot"));
    if (shot >= 0) {
        if (shot + 2 >= args.size()) {
            QTextStream(stderr) << "uso: tavrin --screenshot CLASSE ARQUIVO.png\n";
            return 2;
        }
        Regional::setCurrent(Regional::brazilian());
        try {
            return screenshot(args[shot + 1], args[shot + 2]);
        } catch (const Error &e) {
            QTextStream(stderr) << e.text() << "\n";
            return 1;
        }
    }

    Settings settings(Settings::resolveDataDir(Settings::dataDirArgument(args)));
    settings.writeDefaults();
    Regional::setCurrent(Regional::fromSetting(settings.regionalOverride()));
    QtUserPrompt prompt;
    app.prompt = &prompt;
    ScreenOpener opener;
    // The long-lived objects in the order the program has always made them: the session,
    // then the shared datasets; the main window comes in runProgram.
    Database db;
    Session session(settings, db);
    SharedDatasets tables(db);
    AppContext ctx{db, settings, prompt, opener, &tables};
    int rc = 0;
    guarded(prompt, [&] { rc = runProgram(ctx, session); });
    return rc;
}
