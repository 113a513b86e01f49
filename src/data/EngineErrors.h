#pragma once
#include "data/Errors.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace tavrin {

// What the engine said about one failure, as it said it.
struct EngineFailure {
    QList<long> codes; // isc_... codes, in their order
    int osError = 0;   // the operating system's error number, when the engine gave one
    int sqlcode = 0;
    qint64 concurrentTransaction = 0; // the holder a conflict names
    QString raw;                      // the engine's own (English) text
};

// The codes, operating system error and conflicting transaction of an engine status vector
// (the isc_arg_... pairs); the SQLCODE and raw text are the caller's to fill.
EngineFailure failureOf(const intptr_t *statusVector);

// The failure in the operator's words (Portuguese), from the status codes; the raw text and
// codes go to the log only. `throughServer` tells a station on a server from a local one.
// Lock waits and conflicts keep their own classes (RecordInUseError for a wait that ran out).
DbError engineError(const EngineFailure &failure, bool throughServer, int lockWaitSeconds);
// Throws `error` as the class its codes make it (a wait that ran out, a cancelled operation),
// so that a handler of that class catches it.
[[noreturn]] void throwAsItsKind(const DbError &error);

// The failure of opening (attaching) a database, in the operator's words: the cause where the
// engine names one the operator can act on (server, password, the file held by another
// program, damaged, missing, no permission), else the code and where the log is. The raw
// text and codes go to the log only.
DbError openError(const EngineFailure &failure, bool throughServer);

// The database could not be opened because another program on this computer holds its file
// (the embedded engine keeps a file for the one program that opened it).
bool heldByAnotherProgram(const DbError &error);

// What the operator reads about a damaged database file.
inline QString damagedFileText()
{
    return QStringLiteral("O arquivo do banco de dados está danificado ou não é um banco deste programa; nada foi "
                          "gravado.");
}

// What a unit that waited its whole lock wait says.
QString recordInUseText(int lockWaitSeconds);

// Writes a line to the program's log: the log file once one is set (and nowhere else), else
// stderr.
void logLine(const QString &line);
// The file that the log lines are appended to from now on (empty: stderr). One grown past
// 1 MB is kept as NAME.1 and a new one begun.
void setLogFile(const QString &path);
QString logFile();

} // namespace tavrin
