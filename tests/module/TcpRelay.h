#pragma once

#include <atomic>
#include <thread>

namespace talix::test {

// A stand-in for a database server that can be stopped and started without touching the real
// one (other tests share it): connections to its port are relayed to the server's port. Stopped,
// it drops every relayed connection and refuses new ones, as a stopped server does; started
// again, it takes connections on the same port.
class TcpRelay {
public:
    explicit TcpRelay(int serverPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int port() const { return m_port; }
    bool start(); // false when the port could not be taken
    void stop();

private:
    void relay(int listener);

    int m_serverPort;
    int m_port = 0;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace talix::test
