#pragma once
// A connection profile as the connection form sends it: every setting plus the secrets the user typed.

#include "foundation/json/reader.h"
#include "profiles/models/connection_profile.h"

#include <cstddef>
#include <optional>
#include <string>

namespace velmora {

// Never stored: the save path turns it into a `ConnectionProfile` and hands the secrets to the secret store.
// Strings are kept exactly as sent; checks of meaning (colour form, user-info in a URL) come later.
struct ConnectionProfileInput {
    std::optional<std::string> id;
    std::string name;
    std::optional<std::string> color;
    Environment environment { Environment::Development };
    ConnectionSource source;
    AuthKind auth { AuthKind::Password };
    OAuth2Options oauth2;
    std::optional<std::string> oauth2_client_secret;
    std::optional<std::string> username;
    std::optional<std::string> password;
    TlsOptions tls;
    AmqpOptions amqp;
    std::optional<SshTunnelOptions> ssh_tunnel;
    std::optional<std::string> ssh_password;
    std::optional<std::string> ssh_key_passphrase;
    ConnectionAdvancedOptions advanced;

    bool operator==(ConnectionProfileInput const&) const = default;
};

// Reads the record ("struct ConnectionProfileInput"): keys in any order, unknown keys skipped at every level,
// the first value that does not fit ends the reading, then the first missing required field in field order.
JsonResult<ConnectionProfileInput> read_connection_profile_input(JsonReader& reader);

// The members of the input in record order. Other records that carry the same settings (an export file's
// entry) read them through `read_input_member`, so a value is accepted or refused the same way in each.
enum class InputMember {
    Id,
    Name,
    Color,
    Environment,
    Source,
    Auth,
    OAuth2,
    OAuth2ClientSecret,
    Username,
    Password,
    Tls,
    Amqp,
    SshTunnel,
    SshPassword,
    SshKeyPassphrase,
    Advanced,
};
inline constexpr std::size_t input_member_count = static_cast<std::size_t>(InputMember::Advanced) + 1;

// Reads the next value into `member` of `input`; secrets go through the reader that never quotes them.
JsonResult<void> read_input_member(JsonReader& reader, ConnectionProfileInput& input, InputMember member);

}
