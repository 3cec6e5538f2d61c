/*
 * Carries connections accepted on a local listener through channels of one SSH session, all on the
 * thread that calls forward_connections. Each pass of the loop handles stop requests, accepts
 * clients, moves bytes through two bounded buffers per connection, discards finished connections
 * and then sleeps in the libssh event until something is ready. Other threads reach the loop only
 * through TunnelControl, which sets a flag and then wakes the poll through an eventfd. A stop
 * closes the listener and lets open connections finish, while a shutdown drops them too.
 */
#include "ssh/tunnel_forwarding.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <list>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {

// How much one direction of one connection holds before it stops reading its source.
constexpr std::size_t buffer_limit = 256 * 1024;
// The limit is tested before a read, so a buffer can overshoot it by almost one chunk: at 262143
// bytes another 32768 may still be added, giving 294911.
constexpr std::size_t chunk_size = 32 * 1024;
// The loop is driven by readiness; the time-out only bounds how late a missed wake-up would be noticed.
constexpr int poll_timeout_ms = 500;

// Readiness only has to end the poll. The next pass tries every connection itself, so the callback
// has nothing to do.
int ignore_readiness(socket_t, int, void*)
{
    return 0;
}

// One accepted local connection and its channel.
struct Forward {
    // There is no destructor to close this descriptor or free the channel; drop() has to run
    // before a Forward leaves the list.
    int local { -1 };
    std::string peer_address;
    int peer_port { 0 };
    ssh_channel channel { nullptr };
    bool open { false };
    std::string to_channel;
    std::string to_local;
    // The two directions end separately. A client that sends a request and then closes its sending
    // side sets local_eof, then eof_sent once to_channel is empty, yet still receives the reply
    // until channel_eof and local_shut_down follow.
    bool local_eof { false };
    bool eof_sent { false };
    bool channel_eof { false };
    bool local_shut_down { false };
    bool failed { false };
    // The mask currently registered with the event; 0 means the socket is not registered at all.
    short polled_events { 0 };

    bool finished() const { return failed || (eof_sent && local_shut_down); }
};

class Forwarder {
public:
    Forwarder(SshSession session, int listener, ForwardingTarget target, std::shared_ptr<TunnelControl> control)
        : m_session(std::move(session))
        , m_listener(listener)
        , m_target(std::move(target))
        , m_control(std::move(control))
        , m_event(ssh_event_new())
    {
    }

    // Connections go first, while the session is still polled and their channels can be closed
    // properly. Descriptors and session leave the event before it is freed, and m_session itself
    // is destroyed only after this body, so no channel outlives it.
    ~Forwarder()
    {
        for (auto& forward : m_forwards)
            drop(forward);
        close_listener();
        if (m_event != nullptr) {
            stop_polling_wake();
            if (m_session_polled)
                ssh_event_remove_session(m_event, m_session.get());
            ssh_event_free(m_event);
        }
        // The accept loop may never have been stopped (the thread could not set up): nobody may wait forever.
        m_control->accept_loop_ended.fire();
    }

    void run()
    {
        if (m_event == nullptr)
            return;
        // One thread serves all connections, so no libssh call may wait for the server on behalf
        // of a single channel.
        ssh_set_blocking(m_session.get(), 0);
        m_session_polled = ssh_event_add_session(m_event, m_session.get()) == SSH_OK;
        m_wake_polled = ssh_event_add_fd(m_event, m_control->wake_fd(), POLLIN, ignore_readiness, nullptr) == SSH_OK;
        ssh_event_add_fd(m_event, m_listener, POLLIN, ignore_readiness, nullptr);

        while (true) {
            // Draining comes before the flags are read. A request landing in between leaves the
            // counter raised, so the next poll returns at once instead of sleeping through it.
            drain_wake();
            if (m_control->shutdown_requested()) {
                for (auto& forward : m_forwards)
                    forward.failed = true;
            }
            if (m_control->stop_requested() && m_listener >= 0) {
                // Connections the system accepted before the stop are forwarded like the others.
                if (!m_control->shutdown_requested())
                    accept_all();
                close_listener();
                m_control->accept_loop_ended.fire();
            }
            // Without a listener no connection can be added, so an empty list means the work is
            // done. Otherwise the remaining connections are served until they end.
            if (m_listener < 0 && m_forwards.empty())
                return;
            accept_all();
            for (auto& forward : m_forwards)
                step(forward);
            m_forwards.remove_if([this](Forward& forward) {
                if (!forward.finished())
                    return false;
                drop(forward);
                return true;
            });
            if (m_listener < 0 && m_forwards.empty())
                return;
            // Done after the buffers have moved, since the wanted events depend on how full they
            // are now.
            for (auto& forward : m_forwards)
                update_polling(forward);
            ssh_event_dopoll(m_event, poll_timeout_ms);
            if (m_session_polled && !ssh_is_connected(m_session.get()))
                lose_session();
        }
    }

private:
    bool session_alive() const { return m_session_polled && ssh_is_connected(m_session.get()); }

    // The SSH connection broke: every channel with it. Accepted connections are closed from now on.
    void lose_session()
    {
        if (m_session_polled)
            ssh_event_remove_session(m_event, m_session.get());
        // This makes session_alive() false, so drop() skips the close message and accept_all()
        // closes new clients straight away.
        m_session_polled = false;
        for (auto& forward : m_forwards)
            forward.failed = true;
    }

    void stop_polling_wake()
    {
        if (m_wake_polled)
            ssh_event_remove_fd(m_event, m_control->wake_fd());
        // The descriptor itself belongs to TunnelControl, which closes it in its destructor.
        m_wake_polled = false;
    }

    // The counter is readable again only after the next request.
    void drain_wake()
    {
        // An eventfd is read as eight bytes, and one read resets the counter however many wakes
        // were added. With nothing pending the non-blocking read just fails.
        std::uint64_t count = 0;
        (void)::read(m_control->wake_fd(), &count, sizeof(count));
    }

    void close_listener()
    {
        if (m_listener < 0)
            return;
        // Unregistered before closing, because the system may give the same descriptor number to
        // the next socket.
        if (m_event != nullptr)
            ssh_event_remove_fd(m_event, m_listener);
        ::close(m_listener);
        m_listener = -1;
    }

    void accept_all()
    {
        // The listener has to be non-blocking: the loop ends when accept fails, and a blocking one
        // would hold up every connection here.
        while (m_listener >= 0) {
            sockaddr_in peer {};
            socklen_t length = sizeof(peer);
            int const local = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (local < 0)
                return; // Nothing waiting, or a failed accept: either way, wait for the next one.
            if (!session_alive()) {
                ::close(local);
                continue;
            }
            ssh_channel channel = ssh_channel_new(m_session.get());
            if (channel == nullptr) {
                ::close(local);
                continue;
            }
            char address[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof(address));
            Forward forward;
            forward.local = local;
            forward.peer_address = address;
            forward.peer_port = ntohs(peer.sin_port);
            forward.channel = channel;
            m_forwards.push_back(std::move(forward));
        }
    }

    void step(Forward& forward)
    {
        if (forward.failed)
            return;
        if (!forward.open) {
            // Called again with the same arguments on each pass until the server answers;
            // SSH_AGAIN means the answer is still outstanding.
            int const opened = ssh_channel_open_forward(forward.channel, m_target.host.c_str(), m_target.port, forward.peer_address.c_str(), forward.peer_port);
            if (opened == SSH_AGAIN)
                return;
            if (opened != SSH_OK) {
                // Refused by the server: the local client just sees its connection closed.
                forward.failed = true;
                return;
            }
            forward.open = true;
        }
        read_channel(forward);
        write_local(forward);
        read_local(forward);
        write_channel(forward);
        // Closed by the server with everything it sent passed on: nothing more can flow either way.
        if (!forward.failed && ssh_channel_is_closed(forward.channel) && forward.to_local.empty())
            forward.failed = true;
    }

    void read_channel(Forward& forward)
    {
        char buffer[chunk_size];
        // At the limit the rest stays in the channel until the local client has taken some of
        // to_local.
        while (!forward.failed && !forward.channel_eof && forward.to_local.size() < buffer_limit) {
            int const count = ssh_channel_read_nonblocking(forward.channel, buffer, sizeof(buffer), 0);
            if (count == SSH_ERROR) {
                forward.failed = true;
                return;
            }
            if (count > 0) {
                forward.to_local.append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            if (count == SSH_EOF || ssh_channel_is_eof(forward.channel))
                forward.channel_eof = true;
            return;
        }
    }

    void write_local(Forward& forward)
    {
        while (!forward.failed && !forward.to_local.empty()) {
            // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which
            // by default ends the process.
            auto const sent = ::send(forward.local, forward.to_local.data(), forward.to_local.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    forward.failed = true;
                return;
            }
            // A send may take only part: of 100000 bytes, 65536 taken leaves 34464 for the next
            // round.
            forward.to_local.erase(0, static_cast<std::size_t>(sent));
        }
        // The end of the stream is passed on only after the last buffered byte, and only for
        // sending, so the client can still send its own data.
        if (!forward.failed && forward.channel_eof && forward.to_local.empty() && !forward.local_shut_down) {
            ::shutdown(forward.local, SHUT_WR);
            forward.local_shut_down = true;
        }
    }

    void read_local(Forward& forward)
    {
        char buffer[chunk_size];
        while (!forward.failed && !forward.local_eof && forward.to_channel.size() < buffer_limit) {
            auto const count = ::recv(forward.local, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (count < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    forward.failed = true;
                return;
            }
            if (count == 0) {
                forward.local_eof = true;
                return;
            }
            forward.to_channel.append(buffer, static_cast<std::size_t>(count));
        }
    }

    void write_channel(Forward& forward)
    {
        while (!forward.failed && !forward.to_channel.empty()) {
            auto const window = ssh_channel_window_size(forward.channel);
            if (window == 0)
                return; // The server's window adjustment wakes the loop.
            // With 100000 bytes waiting, a window of 20000 allows 20000, while a window of 2000000
            // still gives one chunk of 32768.
            auto const size = std::min<std::size_t>({ forward.to_channel.size(), window, chunk_size });
            int const written = ssh_channel_write(forward.channel, forward.to_channel.data(), static_cast<std::uint32_t>(size));
            // Nothing taken (a key exchange under way, the socket full): the session's next packet wakes the loop.
            if (written == 0 || written == SSH_AGAIN)
                return;
            if (written < 0) {
                forward.failed = true;
                return;
            }
            forward.to_channel.erase(0, static_cast<std::size_t>(written));
        }
        if (!forward.failed && forward.local_eof && forward.to_channel.empty() && !forward.eof_sent) {
            if (ssh_channel_send_eof(forward.channel) == SSH_ERROR)
                forward.failed = true;
            forward.eof_sent = true;
        }
    }

    // The local socket is watched only for what the connection can take next.
    void update_polling(Forward& forward)
    {
        short events = 0;
        // After end of file the socket stays readable, and with a full buffer nothing would be
        // read; polling for input in either case would make the loop spin.
        if (forward.open && !forward.local_eof && forward.to_channel.size() < buffer_limit)
            events |= POLLIN;
        if (!forward.to_local.empty())
            events |= POLLOUT;
        if (events == forward.polled_events)
            return;
        if (forward.polled_events != 0)
            ssh_event_remove_fd(m_event, forward.local);
        if (events != 0)
            ssh_event_add_fd(m_event, forward.local, events, ignore_readiness, nullptr);
        forward.polled_events = events;
    }

    // Resets each field it releases, so a second call does nothing.
    void drop(Forward& forward)
    {
        if (forward.polled_events != 0)
            ssh_event_remove_fd(m_event, forward.local);
        forward.polled_events = 0;
        if (forward.channel != nullptr) {
            if (forward.open && session_alive() && !ssh_channel_is_closed(forward.channel))
                ssh_channel_close(forward.channel);
            ssh_channel_free(forward.channel);
            forward.channel = nullptr;
        }
        if (forward.local >= 0)
            ::close(forward.local);
        forward.local = -1;
    }

    SshSession m_session;
    int m_listener;
    ForwardingTarget m_target;
    std::shared_ptr<TunnelControl> m_control;
    ssh_event m_event;
    bool m_session_polled { false };
    bool m_wake_polled { false };
    std::list<Forward> m_forwards;
};

}

Result<std::shared_ptr<TunnelControl>> TunnelControl::create()
{
    // Non-blocking, so that draining an empty counter cannot stall the loop.
    int const wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
        return AppError::io_from_errno(errno);
    return std::shared_ptr<TunnelControl>(new TunnelControl(wake));
}

TunnelControl::~TunnelControl()
{
    ::close(m_wake_fd);
}

void TunnelControl::request_stop()
{
    // The flag is set before the wake, so the woken loop is sure to see it. Repeated calls write
    // nothing more.
    if (!m_stop.exchange(true))
        wake();
}

void TunnelControl::request_shutdown()
{
    // The loop closes its listener only on a stop, and it cannot end while the listener is open,
    // so a shutdown must imply one. The separate flag below still wakes the loop when a stop came
    // earlier.
    m_stop = true;
    if (!m_shutdown.exchange(true))
        wake();
}

void TunnelControl::wake()
{
    std::uint64_t const one = 1;
    (void)::write(m_wake_fd, &one, sizeof(one));
}

// Blocks until a stop or shutdown has been requested and the last connection is gone, or returns
// at once if the event could not be created. It takes over the session and the listener, and both
// are released on either path.
void forward_connections(SshSession session, int listener, ForwardingTarget target, std::shared_ptr<TunnelControl> control)
{
    Forwarder forwarder(std::move(session), listener, std::move(target), std::move(control));
    forwarder.run();
}

}
