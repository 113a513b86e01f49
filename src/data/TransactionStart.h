#pragma once

namespace tavrin {

// Qt's Firebird driver starts its transactions with the client library's defaults, which wait
// without end for a lock that another station holds. The data layer gives the client
// library's transaction start its own parameters: the same isolation and access, plus a
// bounded lock wait. This sets that wait, in seconds, for the transactions this thread
// starts from now on.
void setLockWaitForThisThread(int seconds);

// True when the transactions the driver starts go through the data layer's start (checked
// once; a build that loses it is reported at the first connection).
bool transactionStartInPlace();

} // namespace tavrin
