#pragma once
#include "data/Errors.h"

#include <QList>
#include <QString>

namespace tavrin {

// What the engine said about one failure, as it said it.
struct EngineFailure {
    QList<long> codes; // isc_... codes, in their order
    int osError = 0;   // the operating system's error number, when the engine gave one
    int sqlcode = 0;
    qint64 concurrentTransaction = 0; // the holder a conflict names
    QString raw;                      // the engine's own (English) text
};

// The failure in the operator's words (Portuguese), from the status codes; the raw text and
// codes go to the log only. `throughServer` tells a station on a server from a local one.
// Lock waits and conflicts keep their own classes (RecordInUseError for a wait that ran out).
DbError engineError(const EngineFailure &failure, bool throughServer, int lockWaitSeconds);
// Throws `error` as the class its codes make it (a wait that ran out, a cancelled operation),
// so that a handler of that class catches it.
[[noreturn]] void throwAsItsKind(const DbError &error);

// What a unit that waited its whole lock wait says.
QString recordInUseText(int lockWaitSeconds);

// Writes a line to the program's log (stderr, and the log file when one is set).
void logLine(const QString &line);
// The file that the log lines are appended to from now on (empty: none).
void setLogFile(const QString &path);

} // namespace tavrin
