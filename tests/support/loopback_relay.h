#pragma once
// A stand-in for an SSH tunnel's local end: takes one connection on a fresh port on 127.0.0.1 and copies bytes
// both ways to `target_port` there, keeping what the client sent. A held relay accepts only once released, so
// until then the client's handshake gets no answer. Once its replies are dropped, the target's bytes are still
// read but never reach the client, while the client's still reach the target: the connection looks alive and
// the target goes on working, but none of its answers arrive. Either side closing still closes both.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace velmora::test_support {

class LoopbackRelay {
public:
    enum class Start { Open, Held };

    explicit LoopbackRelay(std::uint16_t target_port, Start start = Start::Open);
    ~LoopbackRelay();

    LoopbackRelay(LoopbackRelay const&) = delete;
    LoopbackRelay& operator=(LoopbackRelay const&) = delete;

    std::uint16_t port() const { return m_port; }
    void release() { m_released = true; }
    // From now on, for good; any thread.
    void drop_replies() { m_replies_dropped = true; }
    // Passes the target's bytes on at most 2 KiB every 5 ms (about 400 KB/s), so what the client reads arrives
    // slowly and its work lasts; any thread.
    void slow_replies() { m_replies_slowed = true; }
    std::string client_bytes() const;

private:
    void relay();

    std::uint16_t m_target_port;
    std::uint16_t m_port { 0 };
    int m_listener { -1 };
    std::atomic<bool> m_released;
    std::atomic<bool> m_replies_dropped { false };
    std::atomic<bool> m_replies_slowed { false };
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_lock;
    std::string m_client_bytes;
    std::thread m_thread;
};

}
