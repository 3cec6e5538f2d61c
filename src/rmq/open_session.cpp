/*
 * Opens a broker session from a connection profile, failing as early and as cheaply as possible.
 * Credentials and the management URL are settled first, then the SSH tunnels are opened, then the
 * HTTP client and the AMQP inputs are built on top of the tunnels' local ports. Two management
 * requests finish the job: their answers prove that the login works and fill in the server
 * details. Open tunnels belong to a local list until the session takes them over, so the clean-up
 * call on a failure depends on how far the opening has come.
 */
#include "rmq/open_session.h"

#include "foundation/encoding/utf8.h"
#include "foundation/encoding/white_space.h"
#include "foundation/file_io.h"
#include "foundation/json/reader.h"
#include "foundation/logging.h"
#include "profiles/connection_summary.h"
#include "rmq/management/http_client.h"
#include "rmq/management/management_request.h"
#include "rmq/management/management_url.h"
#include "rmq/management/token_source.h"
#include "ssh/ssh_tunnel.h"

#include <fmt/format.h>

#include <chrono>
#include <limits>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// The columns are the four fields build_server_info reads from the overview. A new field there
// needs its column here too, or it will stay empty.
constexpr std::string_view overview_path = "overview?columns=rabbitmq_version,management_version,cluster_name,erlang_version";

using TunnelList = std::vector<std::shared_ptr<TunnelHandle>>;

// How the session logs in, as far as it is settled before anything is opened.
struct Login {
    // Empty for OAuth 2, for certificate login and for a profile that has no saved password.
    std::optional<std::string> password;
    // Null unless the profile logs in with OAuth 2.
    std::shared_ptr<TokenSource> token_source;
};

// Where the AMQP connection is to go. It starts as the broker's own address, and open_session
// replaces it with the local end of a tunnel once one is open.
struct AmqpTarget {
    std::string host;
    std::uint16_t port { 0 };
    // Through a tunnel: the broker's own host name, which TLS still sends and checks.
    std::optional<std::string> tls_server_name;
};

bool is_blank(std::string_view text)
{
    return trim_unicode_white_space(text).empty();
}

// Tests for set and non-empty only: unlike is_blank, text made of spaces counts as present.
bool is_present(std::optional<std::string> const& text)
{
    return text && !text->empty();
}

// Keeps two outcomes apart: an error means the store itself failed, an empty optional that it
// holds no such entry. Callers turn the second into a missing-secret error, because the profile
// says one was saved.
Result<std::optional<std::string>> read_secret(SecretStore& secrets, std::string const& profile_id, SecretKind kind)
{
    auto value = secrets.get(profile_id, kind);
    if (value.is_error())
        return AppError::secret(value.release_error().text);
    return value.release_value();
}

// Builds the token source without contacting the issuer; discovery and the first token wait for
// fetch_token.
Result<std::shared_ptr<TokenSource>> oauth_token_source(ConnectionProfile const& profile, SecretStore& secrets)
{
    std::string client_secret;
    // A client without a saved secret is allowed: the secret stays an empty string and the
    // keychain isn't asked.
    if (profile.oauth2.has_secret) {
        auto saved = TRY(read_secret(secrets, profile.id, SecretKind::OAuth2ClientSecret));
        if (!saved)
            return AppError::missing_secret("The saved OAuth 2 client secret is missing from the system keychain. Edit the connection and enter it again.");
        client_secret = std::move(*saved);
    }
    auto issuer = trim_unicode_white_space(profile.oauth2.issuer);
    auto const client_id = trim_unicode_white_space(profile.oauth2.client_id);
    if (issuer.empty() || client_id.empty())
        return AppError::invalid_input("OAuth 2 needs an issuer and a client ID");
    // Discovery appends a path that begins with "/", so a slash left here would be doubled. An
    // issuer ending in "/realm//" is cut to "/realm" in two rounds.
    while (issuer.ends_with('/'))
        issuer.remove_suffix(1);

    // Token requests follow the proxy of the environment, unlike the management client below.
    auto http = TRY(make_oauth_http_client(proxy_settings_from_environment(lookup_process_environment)));
    auto source = std::make_shared<TokenSource>();
    source->issuer = std::string(issuer);
    source->client_id = std::string(client_id);
    source->client_secret = std::move(client_secret);
    // A blank scope counts as none, so the token request leaves the parameter out instead of
    // sending spaces.
    if (profile.oauth2.scope && !is_blank(*profile.oauth2.scope))
        source->scope = profile.oauth2.scope;
    source->http = std::move(http);
    return source;
}

// Settles the login by kind and opens no connection, so a missing secret or certificate path is
// reported before any tunnel exists.
Result<Login> read_login(ConnectionProfile const& profile, SecretStore& secrets)
{
    switch (profile.auth) {
    case AuthKind::OAuth2:
        return Login { std::nullopt, TRY(oauth_token_source(profile, secrets)) };
    case AuthKind::X509:
        if (!is_present(profile.tls.cert_file) || !is_present(profile.tls.key_file))
            return AppError::invalid_input("Certificate login needs a client certificate and key in the TLS section");
        return Login {};
    case AuthKind::Password:
        break;
    }
    // A profile without a saved password isn't an error here; the session then carries no
    // password, and the AMQP inputs get an empty one.
    if (!profile.has_password)
        return Login {};
    auto password = TRY(read_secret(secrets, profile.id, SecretKind::Password));
    if (!password)
        return AppError::missing_secret("The saved password for this connection is missing from the system keychain. Edit the connection and enter it again.");
    return Login { std::move(password), nullptr };
}

// Empty when AMQP is switched off. Without a host of its own, AMQP goes to the management URL's
// host, taken without IPv6 brackets, but always with the profile's AMQP port.
std::optional<AmqpTarget> amqp_target(ConnectionProfile const& profile, ManagementUrl const& url)
{
    if (!profile.amqp.enabled)
        return std::nullopt;
    if (profile.amqp.host && !is_blank(*profile.amqp.host))
        return AmqpTarget { *profile.amqp.host, profile.amqp.port, std::nullopt };
    return AmqpTarget { url.target_host(), profile.amqp.port, std::nullopt };
}

std::chrono::milliseconds request_timeout(ConnectionProfile const& profile)
{
    if (!profile.advanced.request_timeout_ms)
        return std::chrono::seconds(15);
    // The setting is unsigned while the duration counts in a signed type. Unclamped, a 64-bit
    // count of 2^64 - 1 would turn into -1 ms; clamped, it becomes the longest duration the type
    // holds.
    constexpr auto longest = static_cast<std::uint64_t>(std::numeric_limits<std::chrono::milliseconds::rep>::max());
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(std::min(*profile.advanced.request_timeout_ms, longest)));
}

// Both paths must be set, as they are dereferenced unchecked; the caller tests them first.
Result<std::string> read_client_identity(TlsOptions const& tls)
{
    auto certificate = read_file_bytes(*tls.cert_file);
    if (certificate.is_error())
        return AppError::invalid_input(fmt::format("can't read {}: {}", *tls.cert_file, certificate.error().text()));
    auto key = read_file_bytes(*tls.key_file);
    if (key.is_error())
        return AppError::invalid_input(fmt::format("can't read {}: {}", *tls.key_file, key.error().text()));
    // The line break keeps the certificate's last line and the key's first line apart when the
    // certificate file doesn't end in one.
    return certificate.release_value() + "\n" + key.release_value();
}

// With a tunnel port, connections go to the tunnel while the URL stays unchanged; without one they
// go straight to the URL's host.
Result<std::shared_ptr<HttpClient>> management_http_client(ConnectionProfile const& profile, ManagementUrl const& url, std::optional<std::uint16_t> tunnel_port)
{
    HttpClientOptions options;
    options.user_agent = "Velmora/" VELMORA_VERSION;
    options.connect_timeout = std::chrono::seconds(6);
    options.request_timeout = request_timeout(profile);
    options.idle_timeout = std::chrono::seconds(60);
    options.max_idle_connections = 4;
    // The management client never uses a proxy, whatever the environment names.
    options.proxy = ProxySettings {};
    auto const& tls = profile.tls;
    if (is_present(tls.ca_file)) {
        auto bundle = read_file_bytes(*tls.ca_file);
        if (bundle.is_error())
            return AppError::invalid_input(fmt::format("can't read the CA file {}: {}", *tls.ca_file, bundle.error().text()));
        options.extra_root_certificates = bundle.release_value();
    }
    // A certificate without its key, or the reverse, leaves the client without an identity rather
    // than failing.
    if (is_present(tls.cert_file) && is_present(tls.key_file))
        options.client_identity = TRY(read_client_identity(tls));
    options.accept_invalid_certificates = tls.allow_invalid_certificates;
    // The URL keeps the broker's name, so the Host header and the certificate check stay the broker's.
    if (tunnel_port)
        options.connect_to = HttpClientOptions::ConnectTo { url.host, *tunnel_port };

    auto client = HttpClient::create(std::move(options));
    if (!client.is_error())
        return client.release_value();
    auto const failure = client.release_error();
    // Bad certificate files are the user's input and are reported as such; any other failure to
    // build the client becomes a request error.
    switch (failure.part) {
    case HttpBuildFailure::Part::RootCertificates:
        return AppError::invalid_input(fmt::format("the CA file {} isn't PEM: {}", tls.ca_file.value_or(""), failure.text));
    case HttpBuildFailure::Part::ClientIdentity:
        return AppError::invalid_input(fmt::format("the client certificate: {}", failure.text));
    case HttpBuildFailure::Part::Client:
        break;
    }
    return AppError::request(fmt::format("can't set up the HTTP client: {}", failure.text));
}

// A file of the profile for AMQP: read when its path is set and not blank, bytes that are not UTF-8 replaced.
Result<std::optional<std::string>> read_amqp_file(std::optional<std::string> const& path)
{
    if (!path || is_blank(*path))
        return std::optional<std::string>();
    auto bytes = read_file_bytes(*path);
    if (bytes.is_error())
        return AppError::invalid_input(fmt::format("can't read {}: {}", *path, bytes.error().text()));
    return std::optional<std::string>(to_valid_utf8(bytes.value()));
}

// Copies what it needs from the login, so it has to run before open_session moves the password
// into the session.
Result<AmqpInputs> read_amqp_inputs(ConnectionProfile const& profile, AmqpTarget const& target, std::string const& user_name, Login const& login)
{
    AmqpInputs inputs;
    inputs.host = target.host;
    inputs.port = target.port;
    inputs.user_name = user_name;
    inputs.password = login.password.value_or("");
    inputs.tls = profile.amqp.tls;
    inputs.tls_server_name = target.tls_server_name;
    inputs.external_login = profile.auth == AuthKind::X509;
    inputs.ca_certificates = TRY(read_amqp_file(profile.tls.ca_file));
    auto certificate = TRY(read_amqp_file(profile.tls.cert_file));
    auto key = TRY(read_amqp_file(profile.tls.key_file));
    // As for the management client, the identity is set only when both halves were read.
    if (certificate && key)
        inputs.client_identity = std::pair { std::move(*certificate), std::move(*key) };
    return inputs;
}

// Takes the list by reference across suspensions, so the caller must keep it alive and unchanged
// until this has finished.
Task<void> close_tunnels(TunnelList const& tunnels)
{
    for (auto const& tunnel : tunnels)
        co_await close_tunnel(*tunnel);
}

SshTunnelRequest tunnel_request(SshTunnelOptions const& ssh, SshCredentials const& credentials, std::string target_host, std::uint16_t target_port)
{
    return SshTunnelRequest { ssh.host, ssh.port, ssh.username, credentials, std::move(target_host), target_port };
}

// Gives nothing for a document that isn't an object, a missing key or a value of another type, so
// callers needn't check the shape first.
std::optional<std::string> string_member(JsonValue const& document, std::string_view key)
{
    if (!document.is_object())
        return std::nullopt;
    auto const* value = document.as_object().find(key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return value->as_string();
}

// Accepts tags as an array of strings or as one comma-separated string. Array elements that aren't
// strings are skipped, and any other shape gives no tags.
std::vector<std::string> tag_names(JsonValue const& whoami)
{
    std::vector<std::string> tags;
    auto const* value = whoami.is_object() ? whoami.as_object().find("tags") : nullptr;
    if (value == nullptr)
        return tags;
    if (value->is_array()) {
        for (auto const& element : value->as_array()) {
            if (element.is_string())
                tags.push_back(element.as_string());
        }
        return tags;
    }
    if (!value->is_string())
        return tags;
    std::string_view rest = value->as_string();
    // For "administrator, monitoring" the comma is at 13: the first name is added, 14 characters
    // are dropped, and " monitoring" is trimmed and added in the last round. An empty string ends
    // after one round with no tags.
    while (true) {
        auto const comma = rest.find(',');
        auto const name = trim_unicode_white_space(rest.substr(0, comma));
        if (!name.empty())
            tags.emplace_back(name);
        if (comma == std::string_view::npos)
            return tags;
        rest.remove_prefix(comma + 1);
    }
}

}

// Every field tolerates a missing or odd answer; without a name from the broker, the user is the
// one the session logged in with.
ServerInfo build_server_info(JsonValue const& overview, JsonValue const& whoami, std::string_view session_user)
{
    return ServerInfo {
        .server_version = string_member(overview, "rabbitmq_version"),
        .management_version = string_member(overview, "management_version"),
        .cluster_name = string_member(overview, "cluster_name"),
        .erlang_version = string_member(overview, "erlang_version"),
        .user = string_member(whoami, "name").value_or(std::string(session_user)),
        .tags = tag_names(whoami),
    };
}

// The profile, the secret store and the known hosts are held by reference across suspensions, so
// they must outlive the task.
Task<Result<OpenedSession>> open_session(ConnectionProfile const& profile, SecretStore& secrets, KnownHosts& known_hosts)
{
    CO_TRY_ASSIGN(auto login, read_login(profile, secrets));
    auto const user_name = profile.username.value_or("guest");
    CO_TRY_ASSIGN(auto const url, parse_management_url(management_base_url(profile)));
    auto amqp = amqp_target(profile, url);

    TunnelList tunnels;
    std::optional<std::uint16_t> management_tunnel_port;
    if (profile.ssh_tunnel && profile.ssh_tunnel->enabled) {
        auto const& ssh = *profile.ssh_tunnel;
        CO_TRY_ASSIGN(auto const credentials, ssh_credentials(profile, secrets));
        auto management_tunnel_request = tunnel_request(ssh, credentials, url.target_host(), url.target_port());
        // A failure may return directly, since no tunnel is open yet. The management tunnel is
        // essential, unlike the AMQP one below.
        CO_TRY_ASSIGN(auto management_tunnel, co_await open_ssh_tunnel(std::move(management_tunnel_request), known_hosts));
        management_tunnel_port = management_tunnel->local_port();
        tunnels.push_back(std::move(management_tunnel));
        if (amqp) {
            auto amqp_request = tunnel_request(ssh, credentials, amqp->host, amqp->port);
            auto amqp_tunnel = co_await open_ssh_tunnel(std::move(amqp_request), known_hosts);
            // AMQP is optional: without its tunnel the session still opens, with management only,
            // and the failure is just logged.
            if (amqp_tunnel.is_error()) {
                log_warn(log_target::rmq, "no AMQP tunnel for \"{}\": {}", profile.name, amqp_tunnel.error().display());
                amqp.reset();
            } else {
                // The new target is complete before it replaces the old one, so the last field
                // still reads the broker's host name, not the loopback address.
                amqp = AmqpTarget { "127.0.0.1", amqp_tunnel.value()->local_port(), amqp->host };
                tunnels.push_back(amqp_tunnel.release_value());
            }
        }
    }

    auto http = management_http_client(profile, url, management_tunnel_port);
    if (http.is_error()) {
        co_await close_tunnels(tunnels);
        co_return http.release_error();
    }
    std::optional<AmqpInputs> amqp_inputs;
    if (amqp) {
        auto inputs = read_amqp_inputs(profile, *amqp, user_name, login);
        if (inputs.is_error()) {
            co_await close_tunnels(tunnels);
            co_return inputs.release_error();
        }
        amqp_inputs = inputs.release_value();
    }

    auto session = std::make_shared<BrokerSession>();
    session->profile_name = profile.name;
    session->api_base_url = url.api_base_url();
    session->user_name = user_name;
    session->password = std::move(login.password);
    session->token_source = std::move(login.token_source);
    session->amqp = std::move(amqp_inputs);
    session->http = http.release_value();
    // From here on the session owns the tunnels, so later failures call close_session instead of
    // close_tunnels.
    session->tunnels = std::move(tunnels);
    session->certificate_login = profile.auth == AuthKind::X509;
    session->read_only = profile.advanced.read_only;

    // Requests are built as named values: GCC 12 destroys an aggregate built in place inside a co_await expression twice.
    ManagementRequest overview_request { HttpMethod::Get, std::string(overview_path), std::nullopt, session };
    // The first request to the broker through the finished session, so a wrong address or a
    // refused login shows up here and ends the opening.
    auto overview_body = co_await management_request(std::move(overview_request));
    if (overview_body.is_error()) {
        co_await close_session(*session);
        co_return overview_body.release_error();
    }
    auto overview = parse_json(overview_body.value());
    if (overview.is_error()) {
        co_await close_session(*session);
        co_return AppError::request(fmt::format("the server's overview isn't JSON: {}", overview.error().to_string()));
    }
    ManagementRequest whoami_request { HttpMethod::Get, "whoami", std::nullopt, session };
    auto whoami_body = co_await management_request(std::move(whoami_request));
    if (whoami_body.is_error()) {
        co_await close_session(*session);
        co_return whoami_body.release_error();
    }
    auto whoami = parse_json(whoami_body.value());
    // A whoami body that isn't JSON is tolerated, unlike the overview's: the user falls back to
    // the login name and the tags stay empty.
    auto server = build_server_info(overview.value(), whoami.is_error() ? JsonValue() : whoami.value(), user_name);
    // Copied before the return below moves the server details away.
    session->broker_user = server.user;
    session->user_tags = server.tags;
    co_return OpenedSession { std::move(session), std::move(server) };
}

}
