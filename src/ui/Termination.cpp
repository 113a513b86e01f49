/*
 * Turns SIGTERM and SIGINT into an ordinary exit of the Qt event loop. The handler only writes a
 * byte to a pipe, as little else is allowed there; a notifier on the read end then calls exit from
 * the loop.
 */
#include "ui/Termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tavrin {

namespace {
int pipeFds[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(pipeFds[1], &c, 1);
}
} // namespace

void quitOnTerminationSignals()
{
    // The pipe is made once; later calls only install the handlers again.
    if (pipeFds[0] < 0) {
        if (::pipe(pipeFds) != 0)
            return;
        ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        ::fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
        auto *notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            char buf[16];
            // Emptied so that the notifier does not fire again for old bytes.
            while (::read(pipeFds[0], buf, sizeof buf) > 0) {
            }
            QCoreApplication::exit(0);
        });
    }
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace tavrin
