#pragma once
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin::test {

// A TCP relay on 127.0.0.1 in front of a server on loopback, on threads of its own, that can
// break the connection at a chosen moment, as a network that fails under a station would:
//  - at the server's next answer: what the client sent has reached the server, the answer is
//    kept from the client and both sides are closed (a reply lost on the way);
//  - at the client's next request: the request is never passed on and both sides are closed.
// It can also refuse every new connection (the server out of reach).
class DroppingRelay {
public:
    explicit DroppingRelay(int serverPort);
    ~DroppingRelay();
    DroppingRelay(const DroppingRelay &) = delete;
    DroppingRelay &operator=(const DroppingRelay &) = delete;

    int port() const { return port_; }
    void dropAtNextAnswer() { armed_ = Armed::Answer; }
    void dropAtNextRequest() { armed_ = Armed::Request; }
    void refuseConnections(bool refuse) { refusing_ = refuse; }
    // How many connections it has broken.
    int drops() const { return drops_; }

private:
    enum class Armed { None, Answer, Request };
    void serve();
    void relay(int client);
    // True when this call takes the armed drop for `kind`.
    bool take(Armed kind);

    int serverPort_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<Armed> armed_{Armed::None};
    std::atomic<int> drops_{0};
    std::mutex mutex_;
    std::vector<std::thread> relays_;
    std::thread thread_;
};

} // namespace tavrin::test
