#pragma once
// The running side of an SSH tunnel: one thread per SSH connection accepts on the local listener and carries
// every accepted connection through its own direct-tcpip channel. libssh is not thread-safe within a session,
// so every call on the session happens on that thread; non-blocking I/O lets one slow connection never stall
// the others.

#include "foundation/result.h"
#include "ssh/thread_event.h"

#include <libssh/libssh.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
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

struct ForwardingTarget {
    std::string host;
    std::uint16_t port { 0 };
};

// Runs on the calling thread until the stop was asked for and the last forwarded connection has ended, then
// closes the SSH connection. Takes the listener (a non-blocking socket) over.
void forward_connections(SshSession session, int listener, ForwardingTarget target, std::shared_ptr<TunnelControl> control);

}
