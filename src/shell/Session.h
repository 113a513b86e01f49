#pragma once
#include "data/Errors.h"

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
// The server address this computer uses, trimmed (SetupRede.Ini, else Banco/ServidorPadrao);
// empty for the local file. Creates no file.
QString stationServerAddress(const Settings &settings);
// The database as this computer opens it: the installation's file on that server, or the
// local file.
QString stationDatabaseName(const Settings &settings);

// The local database file cannot be used; the text says which file and why, in Portuguese.
// The program ends after showing it.
class DatabaseFileError : public Error {
public:
    using Error::Error;
};

// What a start says when the database cannot be used: which database, and why.
QString openFailureText(const QString &name, const QString &why);

// Opens the database as a start does (the program's, and every tavrin-admin command's): a local
// file is looked at before the engine opens it, a refusal of the engine is told in Portuguese
// (the engine's own words go to the log), and the first rows the program reads (users,
// company) are read before anything is written, a failure there being a damaged file. Throws
// DatabaseFileError naming the database, which is then left closed.
void openStartDatabase(Database &db, const QString &name, const QString &user, const QString &password);

// The database session: finds where the database is, connects, and falls back to the local
// file when the server cannot be reached.
class Session {
public:
    enum class Result { Connected, Aborted };
    enum class FailureChoice { Abort, Connect };

    Session(Settings &settings, Database &db);

    // Shows the connection failure screen for the address; the default answers Connect.
    std::function<FailureChoice(const QString &address)> onServerFailure;
    // Opens the database; throws DbError. Replaceable so that tests can fail an address
    // without asking the network.
    std::function<void(Database &, const QString &name)> connector;

    // Connects as the system does at start-up. When the local file cannot be opened (with no
    // server address, or on the retry after the server failed), or the database opened shows
    // itself damaged, a DatabaseFileError says which database and why.
    Result open();
    // Why the server could not be used, in Portuguese, once open() found it so.
    const QString &serverFailure() const { return serverFailure_; }

    const QString &serverAddress() const { return serverAddress_; }
    QString setupFile() const;
    QString localDatabaseName() const;

private:
    void openLocal();
    Settings &settings_;
    Database &db_;
    QString serverAddress_;
    QString serverFailure_;
};

} // namespace tavrin
