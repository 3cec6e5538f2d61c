/*
 * One background thread carries the connection from accept to close, while other threads only set
 * atomic flags and copy the recorded bytes under a lock. The thread waits for release, then for a
 * client, then connects to the target and passes bytes between the two sockets. Its waits for
 * release, a client and data last at most 50 ms each, so the destructor's stop flag is soon
 * noticed.
 */
#include "support/loopback_relay.h"

#include "support/loopback_http_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

namespace velmora::test_support {

LoopbackRelay::LoopbackRelay(std::uint16_t target_port, Start start)
    : m_target_port(target_port)
    , m_released(start == Start::Open)
{
    // The port is bound even for a held relay, so a client can already connect into the backlog
    // before release.
    m_listener = listen_on_loopback(m_port);
    if (m_listener >= 0)
        m_thread = std::thread([this] { relay(); });
}

LoopbackRelay::~LoopbackRelay()
{
    // The flag must be set before the join, and the listener is closed only after the thread that
    // polls it has ended.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

std::string LoopbackRelay::client_bytes() const
{
    std::lock_guard guard(m_lock);
    return m_client_bytes;
}

void LoopbackRelay::relay()
{
    while (!m_stop && !m_released)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pollfd waiting { m_listener, POLLIN, 0 };
    while (!m_stop && ::poll(&waiting, 1, 50) == 0) { }
    if (m_stop)
        return;
    int client = ::accept(m_listener, nullptr, nullptr);
    int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_target_port);
    if (client >= 0 && server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::array<pollfd, 2> ends { pollfd { client, POLLIN, 0 }, pollfd { server, POLLIN, 0 } };
        char buffer[16384];
        bool open = true;
        while (open && !m_stop) {
            if (::poll(ends.data(), ends.size(), 50) <= 0)
                continue;
            for (std::size_t side = 0; side < 2 && open; ++side) {
                if (ends[side].revents == 0)
                    continue;
                bool const slowed = side == 1 && m_replies_slowed;
                auto const count = ::read(ends[side].fd, buffer, slowed ? 2048 : sizeof buffer);
                bool const dropped = side == 1 && m_replies_dropped;
                // Dropped replies count as delivered, so only end of file, an error or a short
                // write ends the loop.
                open = count > 0 && (dropped || ::write(ends[1 - side].fd, buffer, static_cast<std::size_t>(count)) == count);
                if (open && side == 0) {
                    // Recorded after the write, so the target may already have bytes that
                    // client_bytes() does not show yet.
                    std::lock_guard guard(m_lock);
                    m_client_bytes.append(buffer, static_cast<std::size_t>(count));
                }
                if (open && slowed)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    for (int fd : { client, server }) {
        if (fd >= 0)
            ::close(fd);
    }
}

}
