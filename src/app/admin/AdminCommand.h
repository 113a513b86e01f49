#pragma once
// tavrin-admin commands: each file registers its commands with TAVRIN_ADMIN_COMMAND,
// so a new command is a new file and main.cpp stays as it is.
#include "data/Settings.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace tavrin {
class Database;
}

namespace tavrin::admin {

struct CommandContext {
    Settings &settings;
    QStringList args; // the command's own arguments, --data-dir removed, command name first
    QString dbFile;   // --database, or the installation's database file
    // The database as the program on this computer opens it: --database, else the
    // installation's file on the server that SetupRede.Ini (or Banco/ServidorPadrao) names,
    // the local file when they name none.
    QString dbName;
    QString serverAddress; // the address dbName goes through; empty for a local file or --database
};

// Opens the command's database (`name`, or ctx.dbName) as the program does at start: a fault
// is a DatabaseFileError in Portuguese naming the database; the engine's own words go to
// the log file only.
void openDatabase(const CommandContext &ctx, Database &db, const QString &name = QString());

using CommandFunction = std::function<int(CommandContext &)>;

bool registerCommand(const char *name, const char *usageLine, CommandFunction fn);

QTextStream &out();
QTextStream &err();

// The value of `--name VALUE` or `--name=VALUE`, or fallback.
QString option(const QStringList &args, const QString &name, const QString &fallback = QString());
bool hasFlag(const QStringList &args, const QString &name);

} // namespace tavrin::admin

#define TAVRIN_ADMIN_CAT2(a, b) a##b
#define TAVRIN_ADMIN_CAT(a, b) TAVRIN_ADMIN_CAT2(a, b)
#define TAVRIN_ADMIN_COMMAND(name, usageLine, fn)                                                                      \
    namespace {                                                                                                        \
    const bool TAVRIN_ADMIN_CAT(adminCommand_, __LINE__) = ::tavrin::admin::registerCommand(name, usageLine, fn);      \
    }
