/*
 * Decides whether a missing database means a new installation, and builds that installation's
 * database. Creation settles the password and checks the server's credentials first, then creates
 * the database, records the password and reopens the database to add the help topics.
 */
#include "maintenance/FirstStart.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "data/Passwords.h"
#include "data/Settings.h"
#include "maintenance/HelpTopics.h"
#include "shell/Session.h"

#include <QDir>
#include <QFileInfo>

namespace tavrin {

bool isFirstStart(const Settings &settings)
{
    if (!stationServerAddress(settings).isEmpty())
        return false;
    const QString file = settings.databaseFile();
    const QString own = settings.filePath(QStringLiteral("ESTFBBREN12.FDB"));
    // Both paths are made absolute and cleaned, so "x/../ESTFBBREN12.FDB" still matches the
    // installation's own file.
    if (QDir::cleanPath(QFileInfo(file).absoluteFilePath()) != QDir::cleanPath(QFileInfo(own).absoluteFilePath()))
        return false;
    return !QFileInfo::exists(file);
}

NewDatabase createInstallationDatabase(Settings &settings, const QString &file, const QString &server,
                                       QString initialPassword)
{
    settings.writeDefaults();
    NewDatabase made;
    if (initialPassword.isEmpty())
        initialPassword = settings.initialPassword();
    // Reached only when neither the caller nor the settings gave a password; a password taken from
    // the settings leaves generated false.
    if (initialPassword.isEmpty()) {
        initialPassword = randomPassword();
        made.generated = true;
    }
    // Through a server: the file is the installation's path on the server's computer.
    const QString address = server.trimmed();
    // Checked before anything is created; a local file needs no such password.
    if (!address.isEmpty() && settings.databasePassword().isEmpty())
        throw Error(QStringLiteral("Para criar o banco pelo servidor, grave a senha do SYSDBA do servidor em %1 "
                                   "(Banco/Senha).")
                        .arg(QDir::toNativeSeparators(settings.iniPath())));
    made.name = composeDatabaseName(address, file);
    createDatabase(made.name, initialPassword, settings.databaseUser(), settings.databasePassword());
    made.initialPassword = normalisePassword(initialPassword);
    // Stored only after createDatabase returned, so a failed creation records no password, but
    // before the help topics, so a failure there doesn't lose it.
    settings.setValue(QStringLiteral("Sistema/SenhaInicial"), made.initialPassword);
    Database db;
    db.open(made.name, settings.databaseUser(), settings.databasePassword());
    addShippedHelpTopics(db);
    return made;
}

QString initialPasswordNotice(const NewDatabase &db)
{
    return QStringLiteral("Usuário BRENVIK, senha inicial: %1 (guardada nas configurações da instalação)")
        .arg(db.initialPassword);
}

} // namespace tavrin
