// tavrin: the stock-control program.
#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/DemoData.h"
#include "data/EngineErrors.h"
#include "data/FirebirdEnv.h"
#include "data/Regional.h"
#include "data/Settings.h"
#include "data/SharedDatasets.h"
#include "maintenance/HelpTopics.h"
#include "shell/ProgramInfo.h"
#include "shell/Session.h"
#include "shell/StartupRules.h"
#include "shell/screens/Startup.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ProgramIcon.h"
#include "ui/QtUserPrompt.h"
#include "ui/ScreenRegistry.h"
#include "ui/Translations.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

using namespace tavrin;

namespace {

// Answers the login of the main window with the demo database's first user, so the main
// window can be rendered as an operator sees it; every other child screen is shown as usual.
class ScreenshotOpener : public ScreenOpener {
public:
    int open(QDialog &screen) override
    {
        if (screen.objectName() != QLatin1String("TFormProtecao"))
            return ScreenOpener::open(screen);
        auto *password = screen.findChild<QLineEdit *>(QStringLiteral("senha"));
        auto *confirm = screen.findChild<QAbstractButton *>(QStringLiteral("confirmar"));
        if (!password || !confirm)
            return QDialog::Rejected;
        password->setText(kDemoPassword);
        confirm->click();
        return screen.result();
    }
    static inline const QString kDemoPassword = QStringLiteral("DEMO");
};

// Renders one screen offscreen on a fresh demo database and saves it as PNG.
int screenshot(const QString &className, const QString &file)
{
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/tavrin-screenshot-XXXXXX"));
    if (!tmp.isValid()) {
        QTextStream(stderr) << "Não foi possível criar a pasta temporária: " << tmp.errorString() << "\n";
        return 1;
    }
    Settings settings(tmp.path());
    settings.writeDefaults();
    const QString dbFile = settings.databaseFile();
    createDatabase(dbFile, ScreenshotOpener::kDemoPassword);
    Database db;
    db.open(dbFile, settings.databaseUser(), settings.databasePassword());
    seedDemo(db);
    addShippedHelpTopics(db);
    QtUserPrompt prompt;
    prompt.setDefaultTitle(kApplicationTitle);
    ScreenshotOpener opener;
    SharedDatasets tables(db);
    AppContext ctx{db, settings, prompt, opener, &tables};
    QWidget *w = createScreen(className, ctx);
    if (!w) {
        QTextStream(stderr) << "Tela desconhecida: " << className
                            << "\nTelas: " << registeredScreens().join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    w->setAttribute(Qt::WA_DontShowOnScreen);
    if (qobject_cast<QMainWindow *>(w))
        w->resize(1024, 768); // the main window is maximised on a real screen
    w->show();
    QApplication::processEvents();
    const bool ok = w->grab().save(file, "PNG");
    delete w;
    return ok ? 0 : 1;
}

QtMessageHandler qtMessages = nullptr;

// Active while the application object connects to the display. Qt ends the process with an
// English text of its own when its platform plugin cannot start (a display that is set but
// does not answer): say it in one Portuguese line and end with a failure code instead.
void displayConnectionMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        const QString text =
            unreachableDisplayText(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The plugin's own account of the failure comes just before; the line above says it.
    if (context.category && QByteArray(context.category).startsWith("qt.qpa"))
        return;
    if (qtMessages)
        qtMessages(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    {
        QStringList early;
        for (int i = 1; i < argc; ++i)
            early << QString::fromLocal8Bit(argv[i]);
        const CommandLineAnswer a =
            answerCommandLine(early, [](const char *name) { return qEnvironmentVariable(name); });
        if (a.answered) {
            QTextStream(stdout) << a.out;
            QTextStream(stderr) << a.err;
            return a.exitCode;
        }
    }
    QString lockFolderProblem;
    try {
        prepareFirebirdEnvironment();
    } catch (const Error &e) {
        lockFolderProblem = e.text();
    }
    for (int i = 1; i < argc; ++i) // a screenshot is rendered offscreen, with no display
        if (qstrcmp(argv[i], "--screenshot") == 0 && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    qtMessages = qInstallMessageHandler(displayConnectionMessages);
    Application app(argc, argv);
    qInstallMessageHandler(qtMessages);
    // A plain name: it names temporary folders and settings paths, and with the binary's
    // name gives the window class "tavrin"/"Tavrin" that desktop files match. The program's
    // title captions untitled messages (a display name would be appended to every caption).
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    installProgramIcon();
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
    setLogFile(settings.filePath(QStringLiteral("tavrin.log")));
    Regional::setCurrent(Regional::fromSetting(settings.regionalOverride()));
    QtUserPrompt prompt;
    prompt.setDefaultTitle(kApplicationTitle);
    app.prompt = &prompt;
    if (!lockFolderProblem.isEmpty()) {
        QTextStream(stderr) << lockFolderProblem << "\n";
        prompt.message(lockFolderProblem, QString());
        return 1;
    }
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
