#pragma once
// The running side of an SSH tunnel: one thread per SSH connection accepts on the local listener and carries
// every accepted connection through its own direct-tcpip channel. libssh is not thread-safe within a session,
// so every call on the session happens on that thread; non-blocking I/O lets one slow connection never stall
// the others.

#include "result.h"
#include "ssh/thread_event.h"

#include <libssh/libssh.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace velmora {

struct SshSessionFree {
    void operator()(ssh_session session) const
    {
        if (ssh_is_connected(session))
            ssh_disconnect(session);
        ssh_free(session);
    }
};

using SshSession = std::unique_ptr<std::remove_pointer_t<ssh_session>, SshSessionFree>;

// Shared by a tunnel's handle and its thread: the stop signal and the end of the accept loop.
class TunnelControl {
public:
    static Result<std::shared_ptr<TunnelControl>> create();
    ~TunnelControl();

    TunnelControl(TunnelControl const&) = delete;
    TunnelControl& operator=(TunnelControl const&) = delete;

    // Asks the accept loop to end (from any thread); asking again changes nothing.
    void request_stop();
    bool stop_requested() const { return m_stop.load(); }
    // Asks the whole connection to end now, forwarded connections included: only for the program's exit.
    void request_shutdown();
    bool shutdown_requested() const { return m_shutdown.load(); }
    // Readable after each request; the thread polls it beside its sockets and drains it.
    int wake_fd() const { return m_wake_fd; }

    // Fired by the thread once the listener is closed.
    ThreadEvent accept_loop_ended;

private:
    explicit TunnelControl(int wake_fd)
        : m_wake_fd(wake_fd)
    {
    }

    void wake();

    int m_wake_fd;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_shutdown { false };
};

// The threads of the SSH connections. A connection's thread outlives its tunnel's handle while forwarded
// connections finish, so at the program's exit one may still be sending; this one owner asks them to shut down
// and waits for them (a few seconds at most) before the crypto library is torn down under them. It is never
// destroyed, so a thread still connecting when the wait ends finds it intact.
class ConnectionThreads {
public:
    // Where a running thread names its connection once it has one, so an exit can reach it.
    class Slot {
    public:
        void attach(std::shared_ptr<TunnelControl> control);

    private:
        friend class ConnectionThreads;
        ConnectionThreads* m_owner { nullptr };
        std::shared_ptr<TunnelControl> m_control;
        bool m_finished { false };
        std::thread m_thread;
    };

    static ConnectionThreads& instance();

    // Runs `body` on a new thread; Io error when none can be made.
    Result<void> start(std::function<void(Slot&)> body);

    // At the program's exit: shuts every connection down and joins the threads that end within the bound.
    void shut_down();

private:
    ConnectionThreads();

    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_exiting { false };
    std::list<Slot> m_slots;
};

struct ForwardingTarget {
    std::string host;
    std::uint16_t port { 0 };
};

// Runs on the calling thread until the stop was asked for and the last forwarded connection has ended, then
// closes the SSH connection. Takes the listener (a non-blocking socket) over.
void forward_connections(SshSession session, int listener, ForwardingTarget target, std::shared_ptr<TunnelControl> control);

}
