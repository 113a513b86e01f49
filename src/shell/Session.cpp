#include "shell/Session.h"

#include "data/Database.h"
#include "data/DatabaseFile.h"
#include "data/Errors.h"
#include "data/Settings.h"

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
} // namespace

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
    const auto refuse = [&](const QString &why) {
        throw DatabaseFileError(QStringLiteral("Não foi possível abrir o banco de dados %1:\n%2.\n\n"
                                               "O programa será encerrado.")
                                    .arg(file, why));
    };
    // A file the engine could open but not write to would fail only at the first change.
    if (const QString problem = databaseFileProblem(file); !problem.isEmpty())
        refuse(problem);
    try {
        connector(db_, file);
    } catch (const DbError &e) {
        const QString problem = databaseFileProblem(file);
        refuse(problem.isEmpty() ? QStringLiteral("o arquivo parece danificado (%1)").arg(e.text()) : problem);
    }
}

Session::Result Session::open()
{
    serverAddress_ = findServerAddress(setupFile(), settings_.defaultServerAddress());
    if (serverAddress_.trimmed().isEmpty()) {
        openLocal();
        return Result::Connected;
    }
    try {
        connector(db_, composeDatabaseName(serverAddress_, settings_.databaseFile()));
        return Result::Connected;
    } catch (const DbError &) {
    }
    const FailureChoice choice = onServerFailure ? onServerFailure(serverAddress_) : FailureChoice::Connect;
    if (choice == FailureChoice::Abort)
        return Result::Aborted;
    openLocal();
    return Result::Connected;
}

} // namespace tavrin
