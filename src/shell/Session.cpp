#include "shell/Session.h"

#include "data/CompanyRow.h"
#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/DatabaseFile.h"
#include "data/EngineErrors.h"
#include "data/Errors.h"
#include "data/Settings.h"
#include "shell/Login.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace tavrin {

namespace {
// The first line of the file, or a null string when it cannot be read.
QString firstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    QString line = in.readLine();
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

[[noreturn]] void refuse(const QString &name, const QString &why)
{
    throw DatabaseFileError(openFailureText(name, why));
}

// The first rows every start reads, read before anything is written.
void checkFirstRows(Database &db, const QString &name)
{
    try {
        readUsers(db);
        readCompanyRow(db);
    } catch (const DbError &e) {
        db.close();
        // Whatever the engine said, a database whose first rows cannot be read is not worked on.
        refuse(name, e.isConnectionLost() ? e.text()
                                          : damagedFileText() + QStringLiteral(" Restaure a última cópia de segurança "
                                                                               "(tavrin-admin restore)."));
    }
}

// Connects through `connect` and reads the first rows; a local file is looked at first.
void openChecked(Database &db, const QString &name, const std::function<void()> &connect)
{
    const bool local = !isServerDatabaseName(name);
    // A file the engine could open but not write to would fail only at the first change, and
    // one cut short only when a missing page is read.
    if (local)
        if (const QString problem = databaseFileProblem(name); !problem.isEmpty())
            refuse(name, problem);
    try {
        connect();
    } catch (const DbError &e) {
        const QString problem = local ? databaseFileProblem(name) : QString();
        refuse(name, problem.isEmpty() ? e.text() : problem);
    }
    checkFirstRows(db, name);
}
} // namespace

QString openFailureText(const QString &name, const QString &why)
{
    QString text = why.trimmed();
    if (!text.endsWith(u'.'))
        text += u'.';
    return QStringLiteral("Não foi possível abrir o banco de dados %1:\n%2").arg(QDir::toNativeSeparators(name), text);
}

void openStartDatabase(Database &db, const QString &name, const QString &user, const QString &password)
{
    openChecked(db, name, [&] { db.open(name, user, password); });
}

QString findServerAddress(const QString &setupFile, const QString &defaultAddress)
{
    QString address = defaultAddress;
    if (QFileInfo::exists(setupFile)) {
        const QString line = firstLine(setupFile);
        if (!line.trimmed().isEmpty())
            address = line;
    } else {
        // A folder the program may not write to (a shared installation) is no reason not
        // to start: the default address serves, and the next start tries again.
        try {
            writeServerAddress(setupFile, address);
        } catch (const Error &) {
        }
    }
    return address;
}

QString shownServerAddress(const QString &setupFile, const QString &defaultAddress)
{
    if (QFileInfo::exists(setupFile)) {
        const QString line = firstLine(setupFile);
        if (!line.trimmed().isEmpty())
            return line;
    }
    return defaultAddress;
}

void writeServerAddress(const QString &setupFile, const QString &address)
{
    // Written beside and then put in place, so a failed write (disk full, no permission)
    // leaves the old address whole and is reported instead of being taken as stored.
    QSaveFile f(setupFile);
    f.setDirectWriteFallback(true); // a file the operator may change in a folder they may not
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        QTextStream out(&f);
        out << address << '\n';
        out.flush();
        ok = out.status() == QTextStream::Ok && f.commit();
    }
    if (!ok)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(setupFile, f.errorString()));
}

QString composeDatabaseName(const QString &address, const QString &file)
{
    if (!address.trimmed().isEmpty())
        return address + u':' + file;
    return file;
}

QString stationServerAddress(const Settings &settings)
{
    return shownServerAddress(settings.filePath(QStringLiteral("SetupRede.Ini")), settings.defaultServerAddress())
        .trimmed();
}

QString stationDatabaseName(const Settings &settings)
{
    return composeDatabaseName(stationServerAddress(settings), settings.databaseFile());
}

Session::Session(Settings &settings, Database &db) : settings_(settings), db_(db)
{
    connector = [this](Database &d, const QString &name) {
        d.open(name, settings_.databaseUser(), settings_.databasePassword());
    };
}

QString Session::setupFile() const
{
    return settings_.filePath(QStringLiteral("SetupRede.Ini"));
}
QString Session::localDatabaseName() const
{
    return settings_.databaseFile();
}

void Session::openLocal()
{
    const QString file = settings_.databaseFile();
    openChecked(db_, file, [&] { connector(db_, file); });
}

Session::Result Session::open()
{
    serverAddress_ = findServerAddress(setupFile(), settings_.defaultServerAddress());
    serverFailure_.clear();
    if (serverAddress_.trimmed().isEmpty()) {
        openLocal();
        return Result::Connected;
    }
    const QString name = composeDatabaseName(serverAddress_, settings_.databaseFile());
    bool connected = false;
    try {
        connector(db_, name);
        connected = true;
    } catch (const DbError &e) {
        serverFailure_ = e.text();
    }
    if (connected) {
        checkFirstRows(db_, name); // the server answered: a fault now is its database's
        return Result::Connected;
    }
    const FailureChoice choice = onServerFailure ? onServerFailure(serverAddress_) : FailureChoice::Connect;
    if (choice == FailureChoice::Abort)
        return Result::Aborted;
    openLocal();
    return Result::Connected;
}

} // namespace tavrin
