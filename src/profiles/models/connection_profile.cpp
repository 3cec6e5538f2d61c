/*
 * Converts a connection profile and its nested option groups to JSON and back, and reduces a
 * profile to the endpoint that its description is made from. Reading runs top down:
 * read_connection_profile hands one reader to a function per group, and the first error travels
 * back up through TRY. Each group's reader pairs a table of keys with a switch over positions in
 * that table, so the two must change together. Enums and the source kind are matched by position
 * in the name tables at the top, which the enum writers index as well. The writers build each
 * object key by key and put null where an optional value is absent.
 */
#include "profiles/models/connection_profile.h"

#include <array>
#include <cstddef>

namespace velmora {

namespace {

// A name's position is the numeric value of its enumerator, for reading and writing alike.
// "development" sits at position 2, so it reads as static_cast<Environment>(2), and that value is
// written as "development" again. Reordering a table or inserting into it without the same change
// to the enum would give existing files another meaning.
constexpr std::array<std::string_view, 4> environment_names { "production", "staging", "development", "test" };
constexpr std::array<std::string_view, 3> auth_kind_names { "password", "oauth2", "x509" };
constexpr std::array<std::string_view, 3> ssh_auth_method_names { "password", "private_key", "agent" };
// read_connection_source takes position 0 as the URI form and anything else as the manual one.
// source_value writes the same two words as literals, so a renamed kind has to change in both
// places.
constexpr std::array<std::string_view, 2> source_kind_names { "uri", "manual" };

JsonResult<std::optional<std::string>> read_optional_string(JsonReader& reader)
{
    return reader.read_optional(&JsonReader::read_string);
}

// Keeps absent and empty apart: no value gives null, while "" stays an empty string.
JsonValue optional_string_value(std::optional<std::string> const& text)
{
    if (!text)
        return nullptr;
    return *text;
}

JsonValue optional_number_value(std::optional<std::uint64_t> const& number)
{
    // Tests for presence, not for zero, so a stored 0 is written as 0 and only a missing number
    // becomes null.
    if (!number)
        return nullptr;
    return *number;
}

// Writes "kind" along with the fields of the active alternative, which is what
// read_connection_source needs to pick the matching reader.
JsonValue source_value(ConnectionSource const& source)
{
    JsonObject object;
    if (auto const* uri = std::get_if<UriSource>(&source)) {
        write_str_field(object, "kind", "uri");
        write_str_field(object, "uri", uri->uri);
        return object;
    }
    // std::get throws if the variant holds anything but a ManualSource here, so a further kind of
    // source needs its own branch above this line.
    auto const& manual = std::get<ManualSource>(source);
    write_str_field(object, "kind", "manual");
    write_str_field(object, "host", manual.host);
    write_port_field(object, manual.port);
    return object;
}

JsonValue oauth2_value(OAuth2Options const& oauth2)
{
    JsonObject object;
    write_str_field(object, "issuer", oauth2.issuer);
    write_str_field(object, "clientId", oauth2.client_id);
    object.set("scope", optional_string_value(oauth2.scope));
    // Only the flag is written; the client secret itself has no member in these options and no key
    // here.
    write_bool_field(object, "hasSecret", oauth2.has_secret);
    return object;
}

JsonResult<UriSource> read_uri_source(JsonReader& reader)
{
    static constexpr std::array fields { required_field("uri") };
    UriSource source;
    // The callback ignores its position argument because the table has a single key. A TRY inside
    // the callback leaves only the callback; the outer TRY is what returns that error from the
    // function.
    TRY(reader.read_struct("struct variant ConnectionSource::Uri", fields, [&](std::size_t) -> JsonResult<void> {
        source.uri = TRY(reader.read_string());
        return {};
    }));
    return source;
}

JsonResult<ManualSource> read_manual_source(JsonReader& reader)
{
    static constexpr std::array fields { required_field("host"), required_field("port") };
    ManualSource source;
    TRY(reader.read_struct("struct variant ConnectionSource::Manual", fields, [&](std::size_t field) -> JsonResult<void> {
        // Positions follow the table above: 0 is "host", 1 is "port". The port is read as 16 bits
        // to match the member, so 65535 is the largest it can hold.
        if (field == 0)
            source.host = TRY(reader.read_string());
        else
            source.port = TRY(reader.read_u16());
        return {};
    }));
    return source;
}

}

std::string_view environment_name(Environment environment)
{
    // The index isn't range-checked, so the argument must be one of the named enumerators. The
    // view points at a string literal and stays valid for the whole run.
    return environment_names[static_cast<std::size_t>(environment)];
}

std::string_view auth_kind_name(AuthKind auth)
{
    return auth_kind_names[static_cast<std::size_t>(auth)];
}

std::string_view ssh_auth_method_name(SshAuthMethod method)
{
    return ssh_auth_method_names[static_cast<std::size_t>(method)];
}

JsonResult<Environment> read_environment(JsonReader& reader)
{
    // read_enum answers a position in the table, which the cast turns into the enumerator of that
    // number. The table and the enum therefore need the same order.
    return static_cast<Environment>(TRY(reader.read_enum(environment_names)));
}

JsonResult<AuthKind> read_auth_kind(JsonReader& reader)
{
    return static_cast<AuthKind>(TRY(reader.read_enum(auth_kind_names)));
}

JsonResult<SshAuthMethod> read_ssh_auth_method(JsonReader& reader)
{
    return static_cast<SshAuthMethod>(TRY(reader.read_enum(ssh_auth_method_names)));
}

JsonResult<ConnectionSource> read_connection_source(JsonReader& reader)
{
    // Splits off "kind" first, since it decides which fields are expected. The rest is read from
    // tagged.content, not from `reader`: {"kind":"manual","host":"broker","port":5672} gives
    // variant 1, and read_manual_source then takes host and port from the content.
    auto tagged = TRY(reader.read_tagged("internally tagged enum ConnectionSource", "kind", source_kind_names));
    if (tagged.variant == 0)
        return ConnectionSource(TRY(read_uri_source(tagged.content)));
    return ConnectionSource(TRY(read_manual_source(tagged.content)));
}

JsonResult<OAuth2Options> read_oauth2_options(JsonReader& reader)
{
    // The position in this table is the number the switch receives, so "scope" is case 2 and
    // "hasSecret" falls to default.
    static constexpr std::array fields { required_field("issuer"), required_field("clientId"), optional_field("scope"), defaulted_field("hasSecret") };
    OAuth2Options oauth2;
    TRY(reader.read_struct("struct OAuth2Options", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case 0:
            oauth2.issuer = TRY(reader.read_string());
            break;
        case 1:
            oauth2.client_id = TRY(reader.read_string());
            break;
        case 2:
            oauth2.scope = TRY(read_optional_string(reader));
            break;
        default:
            oauth2.has_secret = TRY(reader.read_bool());
        }
        return {};
    }));
    return oauth2;
}

JsonResult<TlsOptions> read_tls_options(JsonReader& reader)
{
    static constexpr std::array fields {
        defaulted_field("enabled"),
        defaulted_field("caFile"),
        defaulted_field("certFile"),
        defaulted_field("keyFile"),
        defaulted_field("allowInvalidCertificates"),
    };
    // Members are assigned only inside the callback, so one whose key it isn't called for keeps
    // the value the struct starts with.
    TlsOptions tls;
    TRY(reader.read_struct("struct TlsOptions", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case 0:
            tls.enabled = TRY(reader.read_bool());
            break;
        case 1:
            tls.ca_file = TRY(read_optional_string(reader));
            break;
        case 2:
            tls.cert_file = TRY(read_optional_string(reader));
            break;
        case 3:
            tls.key_file = TRY(read_optional_string(reader));
            break;
        // The default branch serves the last key of the table. A key appended later needs a case
        // for the present last one, or both would be read into this member.
        default:
            tls.allow_invalid_certificates = TRY(reader.read_bool());
        }
        return {};
    }));
    return tls;
}

JsonResult<AmqpOptions> read_amqp_options(JsonReader& reader)
{
    // "host" may be absent or null and then stays empty in the options; write_amqp_field writes it
    // back as null.
    static constexpr std::array fields { required_field("enabled"), optional_field("host"), required_field("port"), defaulted_field("tls") };
    AmqpOptions amqp;
    TRY(reader.read_struct("struct AmqpOptions", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case 0:
            amqp.enabled = TRY(reader.read_bool());
            break;
        case 1:
            amqp.host = TRY(read_optional_string(reader));
            break;
        case 2:
            amqp.port = TRY(reader.read_u16());
            break;
        default:
            amqp.tls = TRY(reader.read_bool());
        }
        return {};
    }));
    return amqp;
}

JsonResult<SshTunnelOptions> read_ssh_tunnel_options(JsonReader& reader)
{
    // The key path is the one optional entry, as only one of the three authentication methods is a
    // private key. No check here ties the path or the passphrase flag to the chosen method.
    static constexpr std::array fields {
        required_field("enabled"),
        required_field("host"),
        required_field("port"),
        required_field("username"),
        required_field("authMethod"),
        optional_field("privateKeyPath"),
        required_field("privateKeyHasPassphrase"),
    };
    SshTunnelOptions tunnel;
    TRY(reader.read_struct("struct SshTunnelOptions", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case 0:
            tunnel.enabled = TRY(reader.read_bool());
            break;
        case 1:
            tunnel.host = TRY(reader.read_string());
            break;
        case 2:
            tunnel.port = TRY(reader.read_u16());
            break;
        case 3:
            tunnel.username = TRY(reader.read_string());
            break;
        case 4:
            tunnel.auth_method = TRY(read_ssh_auth_method(reader));
            break;
        case 5:
            tunnel.private_key_path = TRY(read_optional_string(reader));
            break;
        default:
            tunnel.private_key_has_passphrase = TRY(reader.read_bool());
        }
        return {};
    }));
    return tunnel;
}

JsonResult<ConnectionAdvancedOptions> read_advanced_options(JsonReader& reader)
{
    static constexpr std::array fields {
        defaulted_field("requestTimeoutMs"),
        defaulted_field("refreshIntervalMs"),
        defaulted_field("readOnly"),
        defaulted_field("typedConfirmation"),
        defaulted_field("showSystemObjects"),
    };
    ConnectionAdvancedOptions advanced;
    TRY(reader.read_struct("struct ConnectionAdvancedOptions", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case 0:
            // Both intervals are optional numbers, so null and 0 stay distinct on reading just as
            // optional_number_value keeps them distinct on writing.
            advanced.request_timeout_ms = TRY(reader.read_optional(&JsonReader::read_u64));
            break;
        case 1:
            advanced.refresh_interval_ms = TRY(reader.read_optional(&JsonReader::read_u64));
            break;
        case 2:
            advanced.read_only = TRY(reader.read_bool());
            break;
        case 3:
            advanced.typed_confirmation = TRY(reader.read_bool());
            break;
        default:
            advanced.show_system_objects = TRY(reader.read_bool());
        }
        return {};
    }));
    return advanced;
}

JsonResult<ConnectionProfile> read_connection_profile(JsonReader& reader)
{
    // The switch below depends on this order: "environment" is 3, "hasPassword" is 8 and
    // "updatedAt", the last, is 14 and lands in default. Inserting a key after "color" would shift
    // every later case by one.
    static constexpr std::array fields {
        required_field("id"),
        required_field("name"),
        optional_field("color"),
        defaulted_field("environment"),
        required_field("source"),
        defaulted_field("auth"),
        defaulted_field("oauth2"),
        optional_field("username"),
        required_field("hasPassword"),
        defaulted_field("tls"),
        defaulted_field("amqp"),
        defaulted_field("sshTunnel"),
        defaulted_field("advanced"),
        required_field("createdAt"),
        required_field("updatedAt"),
    };
    // Filled in field by field and returned only when the whole object has read, so a caller gets
    // either a complete result or an error, never a half-read profile.
    ConnectionProfile profile;
    TRY(reader.read_struct("struct ConnectionProfile", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case 0:
            profile.id = TRY(reader.read_string());
            break;
        case 1:
            profile.name = TRY(reader.read_string());
            break;
        case 2:
            profile.color = TRY(read_optional_string(reader));
            break;
        case 3:
            profile.environment = TRY(read_environment(reader));
            break;
        case 4:
            profile.source = TRY(read_connection_source(reader));
            break;
        case 5:
            profile.auth = TRY(read_auth_kind(reader));
            break;
        case 6:
            profile.oauth2 = TRY(read_oauth2_options(reader));
            break;
        case 7:
            profile.username = TRY(read_optional_string(reader));
            break;
        case 8:
            profile.has_password = TRY(reader.read_bool());
            break;
        case 9:
            profile.tls = TRY(read_tls_options(reader));
            break;
        case 10:
            profile.amqp = TRY(read_amqp_options(reader));
            break;
        case 11:
            // Wrapped in a lambda because the tunnel reader is a free function that takes the
            // reader, not a JsonReader member like read_string. This is the counterpart of the
            // null that write_ssh_tunnel_field puts for a profile without a tunnel.
            profile.ssh_tunnel = TRY(reader.read_optional([&] { return read_ssh_tunnel_options(reader); }));
            break;
        case 12:
            profile.advanced = TRY(read_advanced_options(reader));
            break;
        case 13:
            // Both timestamps stay plain text: they aren't parsed or compared here and are written
            // back as they were read.
            profile.created_at = TRY(reader.read_string());
            break;
        default:
            profile.updated_at = TRY(reader.read_string());
        }
        return {};
    }));
    return profile;
}

void write_bool_field(JsonObject& object, std::string_view key, bool value)
{
    object.set(std::string(key), value);
}

void write_str_field(JsonObject& object, std::string_view key, std::string_view value)
{
    object.set(std::string(key), value);
}

void write_environment_field(JsonObject& object, Environment environment)
{
    object.set("environment", environment_name(environment));
}

// Shared by the manual source, AMQP and SSH tunnel objects, which all name their port key "port".
// Widening a 16-bit port to unsigned can't lose anything.
void write_port_field(JsonObject& object, std::uint16_t port)
{
    object.set("port", static_cast<unsigned>(port));
}

void write_tls_field(JsonObject& object, TlsOptions const& tls)
{
    JsonObject fields;
    write_bool_field(fields, "enabled", tls.enabled);
    fields.set("caFile", optional_string_value(tls.ca_file));
    fields.set("certFile", optional_string_value(tls.cert_file));
    fields.set("keyFile", optional_string_value(tls.key_file));
    write_bool_field(fields, "allowInvalidCertificates", tls.allow_invalid_certificates);
    // The nested object is complete by now and is moved into its parent, so nothing may be added
    // to `fields` after this line.
    object.set("tls", std::move(fields));
}

void write_amqp_field(JsonObject& object, AmqpOptions const& amqp)
{
    JsonObject fields;
    write_bool_field(fields, "enabled", amqp.enabled);
    fields.set("host", optional_string_value(amqp.host));
    write_port_field(fields, amqp.port);
    write_bool_field(fields, "tls", amqp.tls);
    object.set("amqp", std::move(fields));
}

void write_ssh_tunnel_field(JsonObject& object, std::optional<SshTunnelOptions> const& ssh_tunnel)
{
    if (!ssh_tunnel) {
        // No tunnel gives an explicit null. A tunnel that is configured but switched off takes the
        // path below instead and keeps its settings, with "enabled" false.
        object.set("sshTunnel", nullptr);
        return;
    }
    JsonObject fields;
    write_bool_field(fields, "enabled", ssh_tunnel->enabled);
    write_str_field(fields, "host", ssh_tunnel->host);
    write_port_field(fields, ssh_tunnel->port);
    write_str_field(fields, "username", ssh_tunnel->username);
    write_str_field(fields, "authMethod", ssh_auth_method_name(ssh_tunnel->auth_method));
    fields.set("privateKeyPath", optional_string_value(ssh_tunnel->private_key_path));
    write_bool_field(fields, "privateKeyHasPassphrase", ssh_tunnel->private_key_has_passphrase);
    object.set("sshTunnel", std::move(fields));
}

void write_advanced_field(JsonObject& object, ConnectionAdvancedOptions const& advanced)
{
    JsonObject fields;
    fields.set("requestTimeoutMs", optional_number_value(advanced.request_timeout_ms));
    fields.set("refreshIntervalMs", optional_number_value(advanced.refresh_interval_ms));
    write_bool_field(fields, "readOnly", advanced.read_only);
    write_bool_field(fields, "typedConfirmation", advanced.typed_confirmation);
    write_bool_field(fields, "showSystemObjects", advanced.show_system_objects);
    object.set("advanced", std::move(fields));
}

// Sets the same keys in the same order as the table in read_connection_profile, including those
// the reader accepts as missing. A key added on one side only would be lost on the next save or
// never be written.
JsonValue write_connection_profile(ConnectionProfile const& profile)
{
    JsonObject object;
    write_str_field(object, "id", profile.id);
    write_str_field(object, "name", profile.name);
    object.set("color", optional_string_value(profile.color));
    write_environment_field(object, profile.environment);
    object.set("source", source_value(profile.source));
    write_str_field(object, "auth", auth_kind_name(profile.auth));
    object.set("oauth2", oauth2_value(profile.oauth2));
    object.set("username", optional_string_value(profile.username));
    // Records only that a password exists; no password is part of the profile or of this object.
    write_bool_field(object, "hasPassword", profile.has_password);
    write_tls_field(object, profile.tls);
    write_amqp_field(object, profile.amqp);
    write_ssh_tunnel_field(object, profile.ssh_tunnel);
    write_advanced_field(object, profile.advanced);
    write_str_field(object, "createdAt", profile.created_at);
    write_str_field(object, "updatedAt", profile.updated_at);
    return object;
}

// Picks out what describing a connection takes: the source, whether TLS is on, and the tunnel's
// address. User name, authentication and timeouts are left behind.
ConnectionEndpoint connection_endpoint(ConnectionProfile const& profile)
{
    ConnectionEndpoint endpoint;
    if (auto const* uri = std::get_if<UriSource>(&profile.source))
        endpoint.source = UriEndpoint { uri->uri };
    else
        endpoint.source = ManualEndpoint { std::get<ManualSource>(profile.source).host, std::get<ManualSource>(profile.source).port };
    endpoint.tls_enabled = profile.tls.enabled;
    // A switched-off tunnel is passed on too, together with its enabled flag, so the code that
    // uses the endpoint has to look at the flag and not just at whether a tunnel is there.
    if (profile.ssh_tunnel)
        endpoint.ssh_tunnel = SshEndpoint { profile.ssh_tunnel->host, profile.ssh_tunnel->port, profile.ssh_tunnel->enabled };
    return endpoint;
}

std::string describe_connection(ConnectionProfile const& profile)
{
    // Calls the overload that takes a ConnectionEndpoint, not itself.
    return describe_connection(connection_endpoint(profile));
}

}
