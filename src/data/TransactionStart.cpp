#include "data/TransactionStart.h"

#include <ibase.h>

#include <dlfcn.h>

#include <cstdarg>
#include <vector>

namespace {

thread_local int lockWaitSeconds = 10;

// One database of a transaction, as the client library's isc_start_multiple takes it.
struct TransactionBlock {
    isc_db_handle *database;
    int parametersLength;
    const char *parameters;
};

// What the client library uses when it is given no parameters (a snapshot that waits and
// writes), with the bounded wait added.
std::vector<char> transactionParameters()
{
    const int wait = lockWaitSeconds;
    return {isc_tpb_version3,
            isc_tpb_write,
            isc_tpb_concurrency,
            isc_tpb_wait,
            isc_tpb_lock_timeout,
            4,
            static_cast<char>(wait & 0xff),
            static_cast<char>((wait >> 8) & 0xff),
            static_cast<char>((wait >> 16) & 0xff),
            static_cast<char>((wait >> 24) & 0xff)};
}

} // namespace

// The driver calls the client library's isc_start_transaction by name; this library is loaded
// before the client library, so the driver's call arrives here. A call that brings parameters
// of its own is passed on unchanged; one without gets the bounded wait.
extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS *status, isc_tr_handle *transaction,
                                                              short count, ...)
{
    std::vector<TransactionBlock> blocks(count > 0 ? count : 0);
    std::vector<std::vector<char>> owned(blocks.size());
    va_list args;
    va_start(args, count);
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].database = va_arg(args, isc_db_handle *);
        blocks[i].parametersLength = va_arg(args, int);
        blocks[i].parameters = va_arg(args, const char *);
        if (blocks[i].parametersLength == 0 || blocks[i].parameters == nullptr) {
            owned[i] = transactionParameters();
            blocks[i].parametersLength = static_cast<int>(owned[i].size());
            blocks[i].parameters = owned[i].data();
        }
    }
    va_end(args);
    return isc_start_multiple(status, transaction, count, blocks.data());
}

namespace tavrin {

void setLockWaitForThisThread(int seconds)
{
    lockWaitSeconds = seconds > 0 ? seconds : 1;
}

bool transactionStartInPlace()
{
    static const bool inPlace =
        dlsym(RTLD_DEFAULT, "isc_start_transaction") == reinterpret_cast<void *>(&::isc_start_transaction);
    return inPlace;
}

} // namespace tavrin
