#include "ssh/ssh_tunnel.h"

#include "foundation/encoding/base64.h"
#include "foundation/runtime/exit_owned_threads.h"
#include "ssh/private_key.h"
#include "ssh/thread_event.h"
#include "ssh/tunnel_forwarding.h"

#include <libssh/libssh.h>

#include <fmt/format.h>

#include <arpa/inet.h>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace velmora {

namespace {

// Neither the TCP connect nor the SSH handshake has a bound of its own; a server that accepts and then stays
// silent would hold the session opening forever. This bounds connect, handshake and login together.
constexpr std::chrono::seconds connect_bound { 15 };

// Pinned, so a server offering several host keys always shows the same one and the remembered fingerprint
// stays valid from one connection to the next.
constexpr char const* host_key_algorithms = "ssh-ed25519,ecdsa-sha2-nistp521,ecdsa-sha2-nistp384,ecdsa-sha2-nistp256,rsa-sha2-512,rsa-sha2-256";

// Public-key logins: an RSA key signs with SHA-256 ("rsa-sha2-256"), every other key with its own algorithm.
constexpr char const* public_key_algorithms = "ssh-ed25519,ecdsa-sha2-nistp521,ecdsa-sha2-nistp384,ecdsa-sha2-nistp256,rsa-sha2-256";

constexpr std::uint64_t rekey_bytes = 1024ull * 1024 * 1024;
constexpr std::uint32_t rekey_seconds = 3600;

using Clock = std::chrono::steady_clock;

std::string os_text(int error_number)
{
    return AppError::io_from_errno(error_number).text();
}

std::string timeout_text()
{
    return fmt::format("the SSH server did not answer within {} s", connect_bound.count());
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(other.release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

struct AddressInfoFree {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

// One attempt, bounded by the deadline: the connected socket, or the error number (ETIMEDOUT at the deadline).
std::variant<FileDescriptor, int> connect_address(addrinfo const& address, Clock::time_point deadline)
{
    FileDescriptor socket(::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol));
    if (socket.get() < 0)
        return errno;
    if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return errno;
        pollfd waiting { socket.get(), POLLOUT, 0 };
        while (true) {
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return ETIMEDOUT;
            int const ready = ::poll(&waiting, 1, static_cast<int>(left));
            if (ready > 0)
                break;
            if (ready < 0 && errno != EINTR)
                return errno;
        }
        int failure = 0;
        socklen_t length = sizeof(failure);
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0)
            return errno;
        if (failure != 0)
            return failure;
    }
    // libssh expects a blocking socket and switches modes itself.
    ::fcntl(socket.get(), F_SETFL, ::fcntl(socket.get(), F_GETFL) & ~O_NONBLOCK);
    return socket;
}

// The system resolver's addresses, tried in order until one connects; the last one's error otherwise.
Result<FileDescriptor> connect_tcp(std::string const& host, std::uint16_t port, Clock::time_point deadline)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    auto const service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr)
        return AppError::ssh_tunnel("could not resolve to any address");
    std::unique_ptr<addrinfo, AddressInfoFree> addresses(found);
    int last_error = 0;
    for (auto const* address = addresses.get(); address != nullptr; address = address->ai_next) {
        auto attempt = connect_address(*address, deadline);
        if (auto* socket = std::get_if<FileDescriptor>(&attempt))
            return std::move(*socket);
        last_error = std::get<int>(attempt);
        if (last_error == ETIMEDOUT && Clock::now() >= deadline)
            return AppError::ssh_tunnel(timeout_text());
    }
    return AppError::ssh_tunnel(os_text(last_error));
}

std::string session_error(ssh_session session)
{
    return ssh_get_error(session);
}

// Sets up a session that reads no ssh_config and no known_hosts file of the user: the remembered host keys are
// ours alone, and the user's settings must not change the algorithms and with them the fingerprint.
Result<SshSession> new_session(SshTunnelRequest const& request, FileDescriptor& socket, long timeout_seconds)
{
    SshSession session(ssh_new());
    if (!session)
        return AppError::ssh_tunnel("could not create an SSH session");
    auto* raw = session.get();
    bool const no = false;
    unsigned int const port = request.ssh_port;
    auto const rekey_data = rekey_bytes;
    auto const rekey_time = rekey_seconds;
    bool const options_set = ssh_options_set(raw, SSH_OPTIONS_PROCESS_CONFIG, &no) == SSH_OK
        && ssh_options_set(raw, SSH_OPTIONS_HOST, request.ssh_host.c_str()) == SSH_OK
        && ssh_options_set(raw, SSH_OPTIONS_PORT, &port) == SSH_OK
        && ssh_options_set(raw, SSH_OPTIONS_USER, request.ssh_user.c_str()) == SSH_OK
        && ssh_options_set(raw, SSH_OPTIONS_KNOWNHOSTS, "/dev/null") == SSH_OK
        && ssh_options_set(raw, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null") == SSH_OK
        && ssh_options_set(raw, SSH_OPTIONS_HOSTKEYS, host_key_algorithms) == SSH_OK
        && ssh_options_set(raw, SSH_OPTIONS_PUBLICKEY_ACCEPTED_TYPES, public_key_algorithms) == SSH_OK
        && ssh_options_set(raw, SSH_OPTIONS_REKEY_DATA, &rekey_data) == SSH_OK
        && ssh_options_set(raw, SSH_OPTIONS_REKEY_TIME, &rekey_time) == SSH_OK
        && ssh_options_set(raw, SSH_OPTIONS_TIMEOUT, &timeout_seconds) == SSH_OK;
    if (!options_set)
        return AppError::ssh_tunnel(session_error(raw));
    int const fd = socket.get();
    if (ssh_options_set(raw, SSH_OPTIONS_FD, &fd) != SSH_OK)
        return AppError::ssh_tunnel(session_error(raw));
    // The session closes the socket from here on.
    socket.release();
    return session;
}

// The server's host key as its SSH wire encoding.
Result<std::string> server_key_blob(ssh_session session)
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK)
        return AppError::ssh_tunnel(session_error(session));
    SshKey owned(key);
    char* text = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &text) != SSH_OK)
        return AppError::ssh_tunnel("could not read the server's host key");
    std::string base64(text);
    ssh_string_free_char(text);
    auto blob = base64_decode(base64);
    if (blob.is_error())
        return AppError::ssh_tunnel("could not read the server's host key");
    return blob.release_value();
}

Result<void> authenticate(ssh_session session, SshCredentials const& credentials, Clock::time_point deadline)
{
    int outcome = SSH_AUTH_ERROR;
    if (std::holds_alternative<SshAgentCredentials>(credentials))
        return AppError::ssh_tunnel("SSH agent authentication is not yet supported");
    if (auto const* password = std::get_if<SshPasswordCredentials>(&credentials)) {
        outcome = ssh_userauth_password(session, nullptr, password->password.c_str());
    } else {
        auto const& key_file = std::get<SshPrivateKeyCredentials>(credentials);
        auto key = TRY(load_private_key(key_file.key_path, key_file.passphrase));
        outcome = ssh_userauth_publickey(session, nullptr, key.get());
    }
    switch (outcome) {
    case SSH_AUTH_SUCCESS:
        return {};
    case SSH_AUTH_DENIED:
    case SSH_AUTH_PARTIAL:
        // A partial success wants a further method the profile can't give: for us it is a refusal.
        return AppError::ssh_tunnel("SSH authentication failed");
    default:
        if (Clock::now() >= deadline)
            return AppError::ssh_tunnel(timeout_text());
        return AppError::ssh_tunnel(session_error(session));
    }
}

Result<FileDescriptor> bind_listener(std::uint16_t& local_port)
{
    FileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.get() < 0)
        return AppError::io_from_errno(errno);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener.get(), reinterpret_cast<sockaddr const*>(&address), sizeof(address)) != 0)
        return AppError::io_from_errno(errno);
    if (::listen(listener.get(), SOMAXCONN) != 0)
        return AppError::io_from_errno(errno);
    socklen_t length = sizeof(address);
    if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return AppError::io_from_errno(errno);
    local_port = ntohs(address.sin_port);
    return listener;
}

struct Established {
    SshSession session;
    FileDescriptor listener;
    std::uint16_t local_port { 0 };
};

std::string mismatch_text(HostKeyVerdict& verdict)
{
    std::lock_guard guard(verdict.mutex);
    return fmt::format("SSH host key mismatch! Expected fingerprint {}, got {}. This could mean the server was reconfigured, or an attacker is "
                       "intercepting the connection. Remove the stale entry from ssh_known_hosts.json only if you're sure the change is legitimate.",
        verdict.expected, verdict.presented);
}

// Everything up to a logged-in session and a bound listener, blocking, on the connection's own thread. The host
// key is checked right after the key exchange, before any credential leaves.
Result<Established> establish(SshTunnelRequest const& request, KnownHosts& known_hosts)
{
    auto const host_key_name = fmt::format("{}:{}", request.ssh_host, request.ssh_port);
    HostKeyVerdict verdict;
    auto const deadline = Clock::now() + connect_bound;

    auto socket = TRY(connect_tcp(request.ssh_host, request.ssh_port, deadline));
    auto const left = std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now()).count();
    auto session = TRY(new_session(request, socket, std::max<long>(1, static_cast<long>(left))));
    if (ssh_connect(session.get()) != SSH_OK) {
        if (Clock::now() >= deadline)
            return AppError::ssh_tunnel(timeout_text());
        return AppError::ssh_tunnel(session_error(session.get()));
    }
    auto const blob = TRY(server_key_blob(session.get()));
    if (!check_host_key(known_hosts, host_key_name, blob, verdict))
        return AppError::ssh_tunnel(mismatch_text(verdict));
    TRY(save_known_hosts(known_hosts));

    TRY(authenticate(session.get(), request.credentials, deadline));
    Established established;
    established.listener = TRY(bind_listener(established.local_port));
    established.session = std::move(session);
    return established;
}

class SshTunnelHandle final : public TunnelHandle {
public:
    SshTunnelHandle(std::uint16_t local_port, std::shared_ptr<TunnelControl> control)
        : m_local_port(local_port)
        , m_control(std::move(control))
    {
    }

    // Dropping the handle ends the accept loop like close(), without waiting for it.
    ~SshTunnelHandle() override { m_control->request_stop(); }

    std::string local_host() const override { return "127.0.0.1"; }
    std::uint16_t local_port() const override { return m_local_port; }

    Task<void> close() override
    {
        m_control->request_stop();
        co_await m_control->accept_loop_ended.wait();
    }

private:
    std::uint16_t m_local_port;
    std::shared_ptr<TunnelControl> m_control;
};

// What the opening coroutine waits for while the connection's thread sets up.
struct Opening {
    Opening(SshTunnelRequest request, KnownHosts& known_hosts)
        : request(std::move(request))
        , known_hosts(known_hosts)
    {
    }

    SshTunnelRequest request;
    KnownHosts& known_hosts;
    ThreadEvent done;
    std::optional<Result<std::shared_ptr<TunnelHandle>>> result;
};

void run_connection(std::shared_ptr<Opening> opening, ExitOwnedThreads::Slot& slot)
{
    auto established = establish(opening->request, opening->known_hosts);
    if (established.is_error()) {
        opening->result.emplace(established.release_error());
        opening->done.fire();
        return;
    }
    auto control = TunnelControl::create();
    if (control.is_error()) {
        opening->result.emplace(control.release_error());
        opening->done.fire();
        return;
    }
    // The thread outlives its tunnel's handle while forwarded connections finish; at the program's exit the
    // whole connection is shut down before the crypto library goes.
    slot.on_exit([control = control.value()] { control->request_shutdown(); });
    auto [session, listener, local_port] = established.release_value();
    ForwardingTarget target { opening->request.target_host, opening->request.target_port };
    opening->result.emplace(std::shared_ptr<TunnelHandle>(std::make_shared<SshTunnelHandle>(local_port, control.value())));
    opening->done.fire();
    opening.reset();
    // From here on this thread is the SSH connection's: every libssh call on the session happens here.
    forward_connections(std::move(session), listener.release(), std::move(target), control.release_value());
}

}

Result<SshCredentials> ssh_credentials(ConnectionProfile const& profile, SecretStore& secrets)
{
    assert(profile.ssh_tunnel);
    auto const& tunnel = *profile.ssh_tunnel;
    auto const& profile_id = profile.id;
    switch (tunnel.auth_method) {
    case SshAuthMethod::Password: {
        auto password = secrets.get(profile_id, SecretKind::SshPassword);
        if (password.is_error())
            return AppError::secret(password.release_error().text);
        if (!password.value())
            return AppError::invalid_input("SSH password not set");
        return SshCredentials(SshPasswordCredentials { std::move(*password.value()) });
    }
    case SshAuthMethod::PrivateKey: {
        if (!tunnel.private_key_path)
            return AppError::invalid_input("SSH private key path not set");
        std::optional<std::string> passphrase;
        if (tunnel.private_key_has_passphrase) {
            auto saved = secrets.get(profile_id, SecretKind::SshKeyPassphrase);
            if (saved.is_error())
                return AppError::secret(saved.release_error().text);
            passphrase = std::move(saved.value());
        }
        return SshCredentials(SshPrivateKeyCredentials { *tunnel.private_key_path, std::move(passphrase) });
    }
    case SshAuthMethod::Agent:
        break;
    }
    return SshCredentials(SshAgentCredentials {});
}

Task<Result<std::shared_ptr<TunnelHandle>>> open_ssh_tunnel(SshTunnelRequest request, KnownHosts& known_hosts)
{
    auto opening = std::make_shared<Opening>(std::move(request), known_hosts);
    // The thread lets go of the request (and its credentials) once the tunnel is open.
    auto started = ExitOwnedThreads::instance().start(
        [for_thread = opening](ExitOwnedThreads::Slot& slot) mutable { run_connection(std::move(for_thread), slot); });
    if (started.is_error())
        co_return started.release_error();
    co_await opening->done.wait();
    co_return std::move(*opening->result);
}

}
