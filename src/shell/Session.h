#pragma once
#include <QString>

#include <functional>

namespace tavrin {

class Database;
class Settings;

// Reads the server address the way the system always has: the default address, replaced by
// the first line of SetupRede.Ini when that line is not blank (kept exactly as stored);
// a missing file is created holding the default address as its only line.
QString findServerAddress(const QString &setupFile, const QString &defaultAddress);
// The address as the setup screen shows it: the file's first line when not blank, else the default.
QString shownServerAddress(const QString &setupFile, const QString &defaultAddress);
// Writes `address`, untrimmed, as the only line of the file.
void writeServerAddress(const QString &setupFile, const QString &address);
// "address:file" when the trimmed address is not empty, else the file alone.
QString composeDatabaseName(const QString &address, const QString &file);

// The database session: finds where the database is, connects, and falls back to the local
// file when the server cannot be reached.
class Session {
public:
    enum class Result { Connected, Unconnected, Aborted };
    enum class FailureChoice { Abort, Connect };

    Session(Settings &settings, Database &db);

    // Shows the connection failure screen for the address; the default answers Connect.
    std::function<FailureChoice(const QString &address)> onServerFailure;
    // Opens the database; throws DbError. Replaceable so that tests can fail an address
    // without asking the network.
    std::function<void(Database &, const QString &name)> connector;

    // Connects as the system does at start-up. A failure of the retry on the local file is
    // thrown as DbError for the general error handler.
    Result open();

    const QString &serverAddress() const { return serverAddress_; }
    QString setupFile() const;
    QString localDatabaseName() const;

private:
    Settings &settings_;
    Database &db_;
    QString serverAddress_;
};

} // namespace tavrin
