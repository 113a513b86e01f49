/*
 * Accepts connections on a loopback port and copies bytes both ways between each client and the
 * real server until a side closes or an armed drop fires. One thread accepts, and each connection
 * gets a thread of its own. The test's thread steers them only through atomics, which the loops
 * see within one poll interval or at the next data.
 */
#include "DroppingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tavrin::test {

namespace {
sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool sendAll(int fd, const char *data, ssize_t size)
{
    // send may accept only part of the data, so the rest is sent again from where it stopped.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the test process.
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

constexpr int kPollMs = 50;
} // namespace

DroppingRelay::DroppingRelay(int serverPort) : serverPort_(serverPort)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
    sockaddr_in a = loopback(0);
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listener_, 8) != 0) {
        ::close(listener_);
        throw std::runtime_error("relay: cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

DroppingRelay::~DroppingRelay()
{
    stopping_ = true;
    // The accepting thread is joined first because it is the one that adds to relays_; after that
    // the list can no longer grow while it is walked.
    thread_.join();
    for (std::thread &t : relays_)
        t.join();
    ::close(listener_);
}

bool DroppingRelay::take(Armed kind)
{
    Armed expected = kind;
    // Compare and clear are one atomic step, so when several connections have traffic at once an
    // armed drop breaks exactly one of them.
    return armed_.compare_exchange_strong(expected, Armed::None);
}

void DroppingRelay::serve()
{
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The timeout brings the loop back to test stopping_ even when nobody connects.
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        if (refusing_) {
            ::close(client);
            continue;
        }
        std::lock_guard lock(mutex_);
        relays_.emplace_back([this, client] { relay(client); });
    }
}

void DroppingRelay::relay(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(serverPort_);
    if (::connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    std::vector<char> buffer(1 << 16);
    bool dropped = false;
    for (bool open = true; open && !stopping_ && !dropped;) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, kPollMs) <= 0)
            continue;
        if (p[0].revents) {
            const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            // The request has been read but not forwarded, so when the drop is taken the server
            // never sees these bytes.
            dropped = take(Armed::Request);
            open = dropped || sendAll(server, buffer.data(), n);
        }
        if (open && !dropped && p[1].revents) {
            const ssize_t n = ::recv(server, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            dropped = take(Armed::Answer);
            open = dropped || sendAll(client, buffer.data(), n);
        }
    }
    // Counted before either side can see the break, so that a caller reacting to it at once
    // reads the count already up.
    if (dropped)
        ++drops_;
    // Both sides see the connection end at once, as when a cable is pulled.
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
    ::close(server);
    ::close(client);
}

} // namespace tavrin::test
