#include "TestDatabase.h"

#include "data/DatabaseCreator.h"
#include "data/FirebirdEnv.h"
#include "data/Regional.h"

#include <QDir>
#include <QFile>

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
} // namespace

QString templateDatabase()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        prepareFirebirdEnvironment();
        path = dir.filePath(QStringLiteral("template.fdb"));
        createDatabase(path, QString::fromLatin1(TestDatabase::kInitialPassword));
    }
    return path;
}

TestDatabase::TestDatabase()
{
    Regional::setCurrent(Regional::brazilian());
    path_ = dir_.filePath(QStringLiteral("ESTFBBREN12.FDB"));
    if (!QFile::copy(templateDatabase(), path_))
        throw std::runtime_error("could not copy the template database");
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    settings_ = std::make_unique<Settings>(dir_.path());
    settings_->writeDefaults();
    settings_->setValue(QStringLiteral("Banco/Arquivo"), path_);
    settings_->setValue(QStringLiteral("Sistema/SenhaInicial"), QString::fromLatin1(kInitialPassword));
    db_ = std::make_unique<Database>();
    db_->open(path_, QStringLiteral("SYSDBA"), QString());
}

TestDatabase::~TestDatabase()
{
    db_.reset();
}

std::unique_ptr<Database> TestDatabase::connectAgain() const
{
    auto db = std::make_unique<Database>();
    db->open(path_, QStringLiteral("SYSDBA"), QString());
    return db;
}

} // namespace tavrin::test
