#pragma once
// A new installation: telling a first start from a database that went missing, and making
// the installation's database (the program's first start and tavrin-admin create-database
// share this).
#include <QString>

namespace tavrin {

class Settings;

// True when this computer has never had a database: no server address (SetupRede.Ini and
// Banco/ServidorPadrao name none), the database file is the installation folder's own, and
// that file does not exist. A file named elsewhere that went missing is not a first start.
bool isFirstStart(const Settings &settings);

struct NewDatabase {
    QString name;            // as opened: the file, or "server:file"
    QString initialPassword; // the first user's, as it is typed
    bool generated = false;  // made up here, not given
};

// Makes the database `file` (the installation's, or another the caller names) from the
// schema with its help topics, and keeps the first user's initial password in the settings.
// `server` (host[/port]) makes it through a Firebird server; `initialPassword` empty takes
// the settings' one or makes one up.
// Throws Error (a server with no SYSDBA password in the settings) or DbError.
NewDatabase createInstallationDatabase(Settings &settings, const QString &file, const QString &server,
                                       QString initialPassword);

// "Usuário BRENVIK, senha inicial: ..." as it is shown once.
QString initialPasswordNotice(const NewDatabase &db);

} // namespace tavrin
