#pragma once
// A tiny HTTP peer on 127.0.0.1 for faults a real broker can't be made to show on demand: a fixed answer (a 500
// with an empty body), or silence (a server that takes the connection and never answers). It counts the
// connections it accepted and keeps each request it read, so a test can also prove that nothing was sent.

#include <arpa/inet.h>
#include <cctype>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

namespace velmora::test_support {

// Opens a listening socket on 127.0.0.1 at a port the system picks; -1 when that fails.
inline int listen_on_loopback(std::uint16_t& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A loopback port nothing listens on: bound once by us, then given back.
inline std::uint16_t refused_loopback_port()
{
    std::uint16_t port = 0;
    int fd = listen_on_loopback(port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

class LoopbackHttpStub {
public:
    enum class Mode {
        // Reads each request and sends the fixed answer, then closes the connection.
        Answer,
        // Accepts and holds each connection without reading or answering until the stub ends.
        Silent,
    };

    explicit LoopbackHttpStub(Mode mode, int status = 200, std::string body = {})
        : m_mode(mode)
        , m_status(status)
        , m_body(std::move(body))
    {
        m_listener = listen_on_loopback(m_port);
        if (m_listener < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        m_thread = std::thread([this] { serve(); });
    }

    ~LoopbackHttpStub()
    {
        if (m_thread.joinable()) {
            char stop = 0;
            (void)!::write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        for (int fd : { m_listener, m_wake[0], m_wake[1] }) {
            if (fd >= 0)
                ::close(fd);
        }
        for (int fd : m_held)
            ::close(fd);
    }

    LoopbackHttpStub(LoopbackHttpStub const&) = delete;
    LoopbackHttpStub& operator=(LoopbackHttpStub const&) = delete;

    bool listening() const { return m_thread.joinable(); }
    std::uint16_t port() const { return m_port; }
    std::string url() const { return fmt::format("http://127.0.0.1:{}", m_port); }

    int connections() const
    {
        std::lock_guard guard(m_lock);
        return m_connections;
    }

    // Each request as read: request line, headers and body.
    std::vector<std::string> requests() const
    {
        std::lock_guard guard(m_lock);
        return m_requests;
    }

private:
    void serve()
    {
        while (true) {
            pollfd watched[] = { { m_listener, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
            if (::poll(watched, 2, -1) < 0)
                continue;
            if (watched[1].revents != 0)
                return;
            int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            {
                std::lock_guard guard(m_lock);
                ++m_connections;
            }
            if (m_mode == Mode::Silent) {
                m_held.push_back(connection);
                continue;
            }
            answer(connection);
            ::close(connection);
        }
    }

    // Reads the head and a body of the announced length; gives up on a client silent for five seconds.
    std::string read_request(int connection)
    {
        std::string request;
        std::size_t wanted = std::string::npos;
        while (request.size() < wanted) {
            pollfd readable { connection, POLLIN, 0 };
            if (::poll(&readable, 1, 5000) <= 0)
                break;
            char buffer[4096];
            auto const count = ::read(connection, buffer, sizeof buffer);
            if (count <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(count));
            auto const head_end = request.find("\r\n\r\n");
            if (head_end == std::string::npos || wanted != std::string::npos)
                continue;
            wanted = head_end + 4 + content_length(request.substr(0, head_end));
        }
        return request;
    }

    static std::size_t content_length(std::string head)
    {
        for (auto& c : head)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto const at = head.find("\r\ncontent-length:");
        if (at == std::string::npos)
            return 0;
        return std::stoul(head.substr(at + 17));
    }

    void answer(int connection)
    {
        auto request = read_request(connection);
        {
            std::lock_guard guard(m_lock);
            m_requests.push_back(std::move(request));
        }
        auto const reply = fmt::format("HTTP/1.1 {} Stub\r\ncontent-length: {}\r\nconnection: close\r\n\r\n{}", m_status, m_body.size(), m_body);
        for (std::size_t written = 0; written < reply.size();) {
            auto const count = ::write(connection, reply.data() + written, reply.size() - written);
            if (count <= 0)
                break;
            written += static_cast<std::size_t>(count);
        }
    }

    Mode m_mode;
    int m_status;
    std::string m_body;
    std::uint16_t m_port { 0 };
    int m_listener { -1 };
    int m_wake[2] { -1, -1 };
    std::thread m_thread;
    std::vector<int> m_held;
    mutable std::mutex m_lock;
    int m_connections { 0 };
    std::vector<std::string> m_requests;
};

}
