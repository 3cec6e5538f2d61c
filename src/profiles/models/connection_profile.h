#pragma once
// A saved connection profile: its records, how one is read from JSON and how it is written back in its fixed key order.

#include "foundation/json/reader.h"
#include "foundation/json/value.h"
#include "profiles/endpoint_description.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmora {

// The order is the order of the accepted names in reader messages.
enum class Environment { Production, Staging, Development, Test };
enum class AuthKind { Password, OAuth2, X509 };
enum class SshAuthMethod { Password, PrivateKey, Agent };

std::string_view environment_name(Environment environment);
std::string_view auth_kind_name(AuthKind auth);
std::string_view ssh_auth_method_name(SshAuthMethod method);

// The management API's base URL as entered ("kind": "uri").
struct UriSource {
    std::string uri;

    bool operator==(UriSource const&) const = default;
};

// A host and port; the scheme follows the TLS switch ("kind": "manual").
struct ManualSource {
    std::string host;
    std::uint16_t port { 0 };

    bool operator==(ManualSource const&) const = default;
};

using ConnectionSource = std::variant<UriSource, ManualSource>;

struct OAuth2Options {
    std::string issuer;
    std::string client_id;
    std::optional<std::string> scope;
    bool has_secret { false };

    bool operator==(OAuth2Options const&) const = default;
};

struct TlsOptions {
    bool enabled { false };
    std::optional<std::string> ca_file;
    std::optional<std::string> cert_file;
    std::optional<std::string> key_file;
    bool allow_invalid_certificates { false };

    bool operator==(TlsOptions const&) const = default;
};

// The defaults are those of a profile without an `amqp` key; inside an object `enabled` and `port` are required.
struct AmqpOptions {
    bool enabled { true };
    std::optional<std::string> host;
    std::uint16_t port { 5672 };
    bool tls { false };

    bool operator==(AmqpOptions const&) const = default;
};

struct SshTunnelOptions {
    bool enabled { false };
    std::string host;
    std::uint16_t port { 0 };
    std::string username;
    SshAuthMethod auth_method { SshAuthMethod::Password };
    std::optional<std::string> private_key_path;
    bool private_key_has_passphrase { false };

    bool operator==(SshTunnelOptions const&) const = default;
};

struct ConnectionAdvancedOptions {
    std::optional<std::uint64_t> request_timeout_ms;
    std::optional<std::uint64_t> refresh_interval_ms;
    bool read_only { false };
    bool typed_confirmation { false };
    bool show_system_objects { false };

    bool operator==(ConnectionAdvancedOptions const&) const = default;
};

// Everything stored about one broker connection except its secrets, which only show as flags.
struct ConnectionProfile {
    std::string id;
    std::string name;
    std::optional<std::string> color;
    Environment environment { Environment::Development };
    ConnectionSource source;
    AuthKind auth { AuthKind::Password };
    OAuth2Options oauth2;
    std::optional<std::string> username;
    bool has_password { false };
    TlsOptions tls;
    AmqpOptions amqp;
    std::optional<SshTunnelOptions> ssh_tunnel;
    ConnectionAdvancedOptions advanced;
    // Decimal Unix seconds; any text is kept as read.
    std::string created_at;
    std::string updated_at;

    bool operator==(ConnectionProfile const&) const = default;
};

// Readers of one value each, with the JSON reader's messages. The sub-record readers are shared with the
// input record and the export file, which read the same records by the same rules.
JsonResult<Environment> read_environment(JsonReader& reader);
JsonResult<AuthKind> read_auth_kind(JsonReader& reader);
JsonResult<SshAuthMethod> read_ssh_auth_method(JsonReader& reader);
JsonResult<ConnectionSource> read_connection_source(JsonReader& reader);
JsonResult<OAuth2Options> read_oauth2_options(JsonReader& reader);
JsonResult<TlsOptions> read_tls_options(JsonReader& reader);
JsonResult<AmqpOptions> read_amqp_options(JsonReader& reader);
JsonResult<SshTunnelOptions> read_ssh_tunnel_options(JsonReader& reader);
JsonResult<ConnectionAdvancedOptions> read_advanced_options(JsonReader& reader);
// One element of connections.json.
JsonResult<ConnectionProfile> read_connection_profile(JsonReader& reader);

// Field writers: each adds one member after those written before it. Absent optional values are written
// as null, never left out.
void write_bool_field(JsonObject& object, std::string_view key, bool value);
void write_str_field(JsonObject& object, std::string_view key, std::string_view value);
void write_environment_field(JsonObject& object, Environment environment);
void write_port_field(JsonObject& object, std::uint16_t port);
void write_tls_field(JsonObject& object, TlsOptions const& tls);
void write_amqp_field(JsonObject& object, AmqpOptions const& amqp);
void write_ssh_tunnel_field(JsonObject& object, std::optional<SshTunnelOptions> const& ssh_tunnel);
void write_advanced_field(JsonObject& object, ConnectionAdvancedOptions const& advanced);

// The profile as one object with all fifteen keys in the file's order; `write_json` lays it out compact
// for command results and pretty inside connections.json.
JsonValue write_connection_profile(ConnectionProfile const& profile);

// The parts of the profile that say where it connects, for log lines.
ConnectionEndpoint connection_endpoint(ConnectionProfile const& profile);
std::string describe_connection(ConnectionProfile const& profile);

}
