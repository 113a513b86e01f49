#pragma once
#include <QString>
#include <QStringList>

namespace tavrin {

// The statements of db/schema.sql (built into the program), split at their terminators.
QStringList schemaStatements();
QStringList splitSqlScript(const QString &script);

// True for "host[/port]:path", a database reached through a server; false for a file path
// (also "C:\\..." on Windows).
bool isServerDatabaseName(const QString &name);

// Makes a new database file from the schema, with its first user BRENVIK (master, all
// rights) whose password is stored protected. Refuses to overwrite an existing file.
// `path` may name a server ("host[/port]:path"): the server then creates the file.
// Throws DbError.
void createDatabase(const QString &path, const QString &initialPassword, const QString &user = QStringLiteral("SYSDBA"),
                    const QString &password = QString());

// Runs statements on an existing database, each in a transaction of its own, through the
// engine's own statement call (PSQL bodies keep their ":NAME" variables, which a client
// layer with named parameters would rewrite). Stops at the first that fails: throws
// DbError; the earlier ones stay.
void executeStatements(const QString &databaseName, const QString &user, const QString &password,
                       const QStringList &statements);

} // namespace tavrin
