#pragma once
// What the program tells about itself: its version, its licence and the versions of the
// libraries it runs on (the about box, --version).
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrin {

class Database;

QString programVersion();
// "tavrin 0.1": the first line of --version.
QString programVersionLine();
QString programLicence();
// One line per library, the versions loaded at run time: the Firebird client, Qt,
// libsodium, libxlsxwriter, zint.
QStringList libraryVersions();
// The version of the Firebird engine that serves `db` (the embedded one or the server's);
// empty when it cannot be read.
QString engineVersion(Database &db);

// What `tavrin` answers before it opens a window: --help, --version, and a one-line
// message when there is no display to open one on.
struct CommandLineAnswer {
    bool answered = false; // the program ends with `exitCode` after printing
    int exitCode = 0;
    QString out, err;
};
// `env` reads an environment variable (empty when unset).
CommandLineAnswer answerCommandLine(const QStringList &args, const std::function<QString(const char *)> &env);

// The one line `tavrin` prints when the display it names cannot be opened (set, but no
// server answers there or it refuses the program).
QString unreachableDisplayText(const QString &display, const QString &waylandDisplay);

} // namespace tavrin
