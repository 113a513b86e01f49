#pragma once
#include "data/Database.h"
#include "data/Settings.h"

#include <QTemporaryDir>

#include <memory>

namespace tavrin::test {

class FirebirdServer;

// True when this test process reaches its databases through a private Firebird server on
// loopback (TAVRIN_TEST_SERVER=1), as stations sharing a database do; else the embedded engine
// opens the files in this process.
bool throughTestServer();
// The private server of this process under TAVRIN_TEST_SERVER: started on first use, shared by
// every database of the process, stopped when the process ends. Fails the process when it
// cannot start.
FirebirdServer &testServer();

// How a test reaches a database file: the file itself (embedded) or the file on the test
// server, with the user and password that open it.
struct DatabaseAccess {
    QString name, user, password;
    void open(Database &db) const { db.open(name, user, password); }
    // The arguments that point tavrin-admin at it.
    QStringList adminArguments() const { return {QStringLiteral("--database"), name}; }
};
DatabaseAccess accessTo(const QString &file);
// The file on the test server, whatever the switch says (testServer() is started for it).
DatabaseAccess serverAccessTo(const QString &file);

// Skips the running test under TAVRIN_TEST_SERVER, saying why it needs the embedded engine
// (a local file of its own, the engine in this process).
#define TAVRIN_EMBEDDED_ONLY(why)                                                                                      \
    do {                                                                                                               \
        if (::tavrin::test::throughTestServer())                                                                       \
            QSKIP("embedded only: " why);                                                                              \
    } while (false)

// A fresh database made from the schema, in a temporary folder of its own, with Brazilian
// regional settings. The schema is run once per test process and the file copied. Its
// settings name the database as a station of this process opens it (through the test server
// under TAVRIN_TEST_SERVER), so that a session or tavrin-admin run on dir() reaches it too.
class TestDatabase {
public:
    static constexpr const char *kInitialPassword = "MESTRE1";

    TestDatabase();
    ~TestDatabase();

    Database &db() { return *db_; }
    Settings &settings() { return *settings_; }
    QString dir() const { return dir_.path(); }
    // The database file.
    QString path() const { return path_; }
    // How a station reaches it: name() is path() embedded, "127.0.0.1/PORT:path()" through the
    // test server.
    DatabaseAccess access() const { return accessTo(path_); }
    QString name() const { return access().name; }
    // A second connection to the same database, as another station would have.
    std::unique_ptr<Database> connectAgain() const;

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Database> db_;
};

// The path of the template database of this process (made on first use).
QString templateDatabase();

} // namespace tavrin::test
