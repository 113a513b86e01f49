#include "TestDatabase.h"

#include "FirebirdServer.h"

#include "data/DatabaseCreator.h"
#include "data/FirebirdEnv.h"
#include "data/Regional.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tavrin::test {

namespace {
// Every test process takes the lock folder the programs take, before its first database
// (a test may open a server's database before any fixture): the engine reads it once.
const bool firebirdPrepared = [] {
    try {
        prepareFirebirdEnvironment();
    } catch (const Error &e) {
        qWarning("%s", qPrintable(e.text()));
    }
    return true;
}();

std::unique_ptr<FirebirdServer> &serverSlot()
{
    static std::unique_ptr<FirebirdServer> server;
    return server;
}

// Where the databases of this process are made: a temporary folder, in the server's data
// folder under the switch.
QString scratchFolderTemplate()
{
    if (throughTestServer())
        return testServer().dataDir() + QStringLiteral("/db-XXXXXX");
    return QDir::tempPath() + QStringLiteral("/tavrin-test-XXXXXX");
}
} // namespace

bool throughTestServer()
{
    static const bool on = qEnvironmentVariableIntValue("TAVRIN_TEST_SERVER") != 0;
    return on;
}

FirebirdServer &testServer()
{
    std::unique_ptr<FirebirdServer> &server = serverSlot();
    if (!server) {
        server = std::make_unique<FirebirdServer>();
        QString error;
        if (!server->start(&error)) {
            std::fprintf(stderr, "TAVRIN_TEST_SERVER: the test server did not start: %s\n", qPrintable(error));
            std::exit(1);
        }
        // Stopped while the application still exists (the connections of the tests have
        // closed by then); a process without one stops it among the static objects.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { serverSlot().reset(); });
    }
    return *server;
}

DatabaseAccess accessTo(const QString &file)
{
    if (!throughTestServer())
        return DatabaseAccess{file, QStringLiteral("SYSDBA"), QString()};
    return serverAccessTo(file);
}

DatabaseAccess serverAccessTo(const QString &file)
{
    FirebirdServer &server = testServer();
    return DatabaseAccess{server.address() + u':' + file, server.user(), server.password()};
}

QString templateDatabase()
{
    static QTemporaryDir dir(scratchFolderTemplate());
    static QString path;
    if (path.isEmpty()) {
        prepareFirebirdEnvironment();
        path = dir.filePath(QStringLiteral("template.fdb"));
        // Made by this process's engine even under the switch: the server never opens the
        // template, only its copies.
        createDatabase(path, QString::fromLatin1(TestDatabase::kInitialPassword));
    }
    return path;
}

TestDatabase::TestDatabase() : dir_(scratchFolderTemplate())
{
    Regional::setCurrent(Regional::brazilian());
    path_ = dir_.filePath(QStringLiteral("ESTFBBREN12.FDB"));
    if (!QFile::copy(templateDatabase(), path_))
        throw std::runtime_error("could not copy the template database");
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const DatabaseAccess a = access();
    settings_ = std::make_unique<Settings>(dir_.path());
    settings_->writeDefaults();
    settings_->setValue(QStringLiteral("Banco/Arquivo"), path_);
    settings_->setValue(QStringLiteral("Sistema/SenhaInicial"), QString::fromLatin1(kInitialPassword));
    if (throughTestServer()) {
        settings_->setValue(QStringLiteral("Banco/ServidorPadrao"), testServer().address());
        settings_->setValue(QStringLiteral("Banco/Usuario"), a.user);
        settings_->setValue(QStringLiteral("Banco/Senha"), a.password);
    }
    db_ = std::make_unique<Database>();
    a.open(*db_);
}

TestDatabase::~TestDatabase()
{
    db_.reset();
}

std::unique_ptr<Database> TestDatabase::connectAgain() const
{
    auto db = std::make_unique<Database>();
    access().open(*db);
    return db;
}

} // namespace tavrin::test
