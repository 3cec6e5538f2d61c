/*
 * Finds the run's SSH server through the env file and gives tests raw socket helpers for the local
 * end of a tunnel. ssh_peer resolves the file's location, has read_ssh_peer check its values and
 * keeps the peer or the problem for later callers. A test can open a tunnel with connect_local and
 * hand that socket, with the text http_get_request builds, to exchange_through;
 * amqp_answers_through opens and closes a socket of its own.
 */
#include "support/ssh_peer.h"

#include "support/peers_env.h"

#include "foundation/encoding/base64.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmora::test_support {

namespace {

// Sets `fail`, because a file that was named but can't be used must fail the test even when peers
// are not required.
SshPeerLookup failure(std::string problem)
{
    return SshPeerLookup { std::nullopt, std::move(problem), true };
}

// A trailing comma adds no empty piece, but a leading or doubled one does: "a,b," gives "a" and
// "b", while ",a" gives "" and "a". Empty text gives no pieces.
std::vector<std::string> split_commas(std::string_view text)
{
    std::vector<std::string> pieces;
    while (!text.empty()) {
        auto const comma = text.find(',');
        pieces.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return pieces;
}

}

SshPeerLookup read_ssh_peer(std::filesystem::path const& env_file)
{
    auto read = read_peers_env(env_file);
    if (!read.variables)
        return failure(std::move(read.problem));
    auto const& variables = *read.variables;

    std::string missing;
    // An empty value counts as missing. Only the first missing key is kept, so all the reads can
    // run before the one check below.
    auto const value_of = [&](std::string_view key) -> std::string {
        auto const found = variables.find(std::string(key));
        if (found == variables.end() || found->second.empty()) {
            if (missing.empty())
                missing = key;
            return {};
        }
        return found->second;
    };
    SshPeer peer;
    peer.host = value_of("VELMORA_SSH_HOST");
    auto const port = value_of("VELMORA_SSH_PORT");
    auto const two_factor_port = value_of("VELMORA_SSH_TWO_FACTOR_PORT");
    peer.user = value_of("VELMORA_SSH_USER");
    peer.password = value_of("VELMORA_SSH_PASSWORD");
    peer.authorized_keys = value_of("VELMORA_SSH_AUTHORIZED_KEYS");
    peer.host_key_fingerprint = value_of("VELMORA_SSH_HOST_KEY_FINGERPRINT");
    peer.host_key_fingerprints = split_commas(value_of("VELMORA_SSH_HOST_KEY_FINGERPRINTS"));
    peer.log = value_of("VELMORA_SSH_LOG");
    if (!missing.empty())
        return failure(fmt::format("{}: {} is missing (the SSH server did not start?)", env_file.string(), missing));
    for (auto const& [text, target] : { std::pair { port, &peer.port }, std::pair { two_factor_port, &peer.two_factor_port } }) {
        auto const value = parse_port(text);
        if (!value)
            return failure(fmt::format("{}: not a port: {}", env_file.string(), text));
        *target = *value;
    }
    return SshPeerLookup { std::move(peer), {}, false };
}

SshPeerLookup const& ssh_peer()
{
    // The first caller initialises it while others wait, and it lives until the process ends, so
    // the returned reference stays valid.
    static SshPeerLookup const lookup = [] {
        auto location = locate_peers_env();
        if (!location.file)
            return SshPeerLookup { std::nullopt, std::move(location.problem), location.required };
        return read_ssh_peer(*location.file);
    }();
    return lookup;
}

::testing::AssertionResult authorize_public_key(SshPeer const& peer, std::string_view line)
{
    std::string text(line);
    // Drops the line ending of a .pub file, CRLF too, so that exactly one newline is written; a
    // newline still left inside means more than one line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty() || text.find('\n') != std::string::npos)
        return ::testing::AssertionFailure() << "not one public key line: " << line;
    text.push_back('\n');

    int const file = ::open(peer.authorized_keys.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (file < 0)
        return ::testing::AssertionFailure() << "can't open " << peer.authorized_keys << ": " << std::strerror(errno);
    // O_APPEND puts each write at the end; the lock also keeps other processes' writes whole.
    ::flock(file, LOCK_EX);
    auto const written = ::write(file, text.data(), text.size());
    // Saved before unlocking and closing, since either can overwrite errno.
    int const error = errno;
    ::flock(file, LOCK_UN);
    ::close(file);
    if (written != static_cast<ssize_t>(text.size()))
        return ::testing::AssertionFailure() << "can't append to " << peer.authorized_keys << ": " << std::strerror(error);
    return ::testing::AssertionSuccess();
}

int connect_local(std::uint16_t port)
{
    int const socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    timeval const guard { 60, 0 };
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int const error = errno;
        ::close(socket);
        // close can change errno, from which the caller learns why the connect failed.
        errno = error;
        return -1;
    }
    return socket;
}

bool amqp_answers_through(std::uint16_t port)
{
    int const socket = connect_local(port);
    if (socket < 0)
        return false;
    // The explicit length keeps the two NUL bytes, the first of which would otherwise end the
    // string after "AMQP".
    std::string const header { "AMQP\0\0\x09\x01", 8 };
    std::string reply;
    if (::send(socket, header.data(), header.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(header.size())) {
        char buffer[64];
        // TCP may split the reply, so reading goes on until 11 bytes are there: 7 of frame header
        // (type, channel, size), 2 of class and 2 of method. A close, an error or the receive
        // timeout ends it sooner and gives false.
        for (ssize_t count; reply.size() < 11 && (count = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(socket);
    // A method frame on channel 0 whose method is connection.start (class 10, method 10).
    return reply.size() >= 11 && reply[0] == 1 && reply[1] == 0 && reply[2] == 0 && reply.substr(7, 4) == std::string("\0\x0a\0\x0a", 4);
}

std::string exchange_through(int socket, std::string_view request)
{
    if (!request.empty() && ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return {};
    std::string reply;
    char buffer[4096];
    // A timeout or an error ends the loop just as a close does, and whatever arrived by then is
    // returned. The socket stays open for the caller to close.
    for (ssize_t count; (count = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(count));
    return reply;
}

std::string http_get_request(std::string_view host, std::string_view path, std::string_view user, std::string_view password)
{
    // HTTP/1.0 without keep-alive lets the server close after its answer, which is what ends the
    // reading in exchange_through.
    return fmt::format("GET {} HTTP/1.0\r\nHost: {}\r\nAuthorization: Basic {}\r\n\r\n", path, host, base64_encode(fmt::format("{}:{}", user, password)));
}

}
