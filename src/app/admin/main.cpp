// tavrin-admin: makes new databases, fills a demo or a benchmark database, and the other
// maintenance commands of an installation. The program itself never creates or alters tables.
#include "AdminCommand.h"

#include "data/Database.h"
#include "data/EngineErrors.h"
#include "data/Errors.h"
#include "data/FirebirdEnv.h"
#include "data/Regional.h"
#include "shell/ProgramInfo.h"
#include "shell/Session.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <map>
#include <memory>

namespace tavrin::admin {

namespace {
// What registerCommand stores under a command's name: its line in the help and the function main
// calls.
struct Entry {
    QString usage;
    CommandFunction fn;
};
// The map is a static inside the function, so it is built on the first call and a command
// registered before main starts already finds it. Being a std::map, it also lists the commands in
// name order.
std::map<QString, Entry> &commands()
{
    static std::map<QString, Entry> map;
    return map;
}

void listCommands(QTextStream &to)
{
    to << "uso: tavrin-admin [--data-dir PASTA] COMANDO [opções]\n";
    for (const auto &[name, entry] : commands())
        to << "  " << entry.usage << "\n";
    to << "  --help | --version\n";
    to.flush();
}

int usage()
{
    listCommands(err());
    return 2;
}
} // namespace

// Registering a name a second time replaces the earlier entry.
bool registerCommand(const char *name, const char *usageLine, CommandFunction fn)
{
    commands()[QString::fromLatin1(name)] = Entry{QString::fromUtf8(usageLine), std::move(fn)};
    return true;
}

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Accepts both "--user ANA" and "--user=ANA". The separate form is tried first; when the name is
// the last argument it has no value, so the search goes on to the "=" form and then to the
// fallback.
QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    const int i = args.indexOf(name);
    if (i >= 0 && i + 1 < args.size())
        return args[i + 1];
    for (const QString &a : args)
        if (a.startsWith(name + u'='))
            return a.mid(name.size() + 1);
    return fallback;
}

bool hasFlag(const QStringList &args, const QString &name)
{
    return args.contains(name);
}

// An empty name means the database main settled on in ctx; user and password come from the
// settings either way.
void openDatabase(const CommandContext &ctx, Database &db, const QString &name)
{
    openStartDatabase(db, name.isEmpty() ? ctx.dbName : name, ctx.settings.databaseUser(),
                      ctx.settings.databasePassword());
}

} // namespace tavrin::admin

int main(int argc, char **argv)
{
    using namespace tavrin;
    using namespace tavrin::admin;
    // Reports lay out text with fonts, which needs a GUI application (without a screen).
    bool drawsReports = false;
    // Matching the prefix catches "--report x.pdf" as well as "--report=x.pdf".
    for (int i = 1; i < argc; ++i)
        drawsReports = drawsReports || QByteArray(argv[i]).startsWith("--report");
    // Qt reads this variable while the application object is constructed, so it must be set before
    // that. A platform the user has already chosen is kept.
    if (drawsReports && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        drawsReports ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    try {
        prepareFirebirdEnvironment();
    } catch (const Error &e) {
        err() << e.text() << "\n";
        return 1;
    }
    Regional::setCurrent(Regional::brazilian());
    QStringList args = app.arguments().mid(1);
    // The data folder is read from the arguments before --data-dir is removed from them below.
    Settings settings(Settings::resolveDataDir(Settings::dataDirArgument(args)));
    setLogFile(settings.filePath(QStringLiteral("tavrin.log")));
    const int dd = args.indexOf(QStringLiteral("--data-dir"));
    // Takes out the option and its value, so that the command name comes first even when
    // --data-dir was given before it. If the option is the last argument, only one item is left to
    // remove: with two arguments and dd = 1, qMin(2, 1) gives 1.
    if (dd >= 0)
        args.remove(dd, qMin(2, static_cast<int>(args.size()) - dd));
    if (args.isEmpty())
        return usage();
    if (args.first() == QLatin1String("--help")) {
        listCommands(out());
        return 0;
    }
    if (args.first() == QLatin1String("--version")) {
        out() << "tavrin-admin " << programVersion() << "\n";
        out().flush();
        return 0;
    }
    const auto found = commands().find(args.first());
    if (found == commands().end())
        return usage();
    const QString given = option(args, QStringLiteral("--database"));
    CommandContext ctx{settings, args, given.isEmpty() ? settings.databaseFile() : given, given, QString()};
    // Without --database, the name is composed from the station's server address and the file in
    // the settings. A value given with --database is used exactly as typed.
    if (given.isEmpty()) {
        ctx.serverAddress = stationServerAddress(settings);
        ctx.dbName = composeDatabaseName(ctx.serverAddress, ctx.dbFile);
    }
    try {
        const int rc = found->second.fn(ctx);
        out().flush();
        err().flush();
        return rc;
    } catch (const Error &e) {
        // Flushes what the command had already printed, so that it comes out before the error
        // text.
        out().flush();
        err() << e.text() << "\n";
        err().flush();
        return 1;
    }
}
