/*
 * Reads one connection profile from a JSON reader into a ConnectionProfileInput. The field table
 * and the numbered switch work as a pair: read_struct hands the callback a field's index, and the
 * callback stores the value with the reader that suits its type. Secrets go through
 * read_optional_secret and a failed read leaves through without_url_credentials, so an error
 * message repeats neither a mistyped secret nor the user-info of a URL.
 */
#include "models/connection_profile_input.h"

#include "models/secret_field.h"

#include <array>
#include <cstddef>

namespace velmora {

JsonResult<ConnectionProfileInput> read_connection_profile_input(JsonReader& reader)
{
    // An entry's position is its case number below: oauth2ClientSecret is the eighth entry, so it
    // arrives as 7. Inserting or moving a name without renumbering the switch would store values
    // in the wrong members.
    static constexpr std::array fields {
        optional_field("id"),
        required_field("name"),
        optional_field("color"),
        defaulted_field("environment"),
        required_field("source"),
        defaulted_field("auth"),
        defaulted_field("oauth2"),
        optional_field("oauth2ClientSecret"),
        optional_field("username"),
        optional_field("password"),
        defaulted_field("tls"),
        defaulted_field("amqp"),
        optional_field("sshTunnel"),
        optional_field("sshPassword"),
        optional_field("sshKeyPassphrase"),
        defaulted_field("advanced"),
    };
    auto read_optional_string = [&] { return reader.read_optional(&JsonReader::read_string); };
    ConnectionProfileInput input;
    auto read = reader.read_struct("struct ConnectionProfileInput", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case 0:
            input.id = TRY(read_optional_string());
            break;
        case 1:
            input.name = TRY(reader.read_string());
            break;
        case 2:
            input.color = TRY(read_optional_string());
            break;
        case 3:
            input.environment = TRY(read_environment(reader));
            break;
        case 4:
            input.source = TRY(read_connection_source(reader));
            break;
        case 5:
            input.auth = TRY(read_auth_kind(reader));
            break;
        case 6:
            input.oauth2 = TRY(read_oauth2_options(reader));
            break;
        case 7:
            input.oauth2_client_secret = TRY(read_optional_secret(reader));
            break;
        case 8:
            input.username = TRY(read_optional_string());
            break;
        case 9:
            input.password = TRY(read_optional_secret(reader));
            break;
        case 10:
            input.tls = TRY(read_tls_options(reader));
            break;
        case 11:
            input.amqp = TRY(read_amqp_options(reader));
            break;
        case 12:
            input.ssh_tunnel = TRY(reader.read_optional([&] { return read_ssh_tunnel_options(reader); }));
            break;
        case 13:
            input.ssh_password = TRY(read_optional_secret(reader));
            break;
        case 14:
            input.ssh_key_passphrase = TRY(read_optional_secret(reader));
            break;
        // Index 15, advanced, lands here; so would a field appended to the table without a case of
        // its own.
        default:
            input.advanced = TRY(read_advanced_options(reader));
        }
        return {};
    });
    // Masks the message whichever field failed, and keeps the error's position in the input.
    if (read.is_error())
        return without_url_credentials(read.error());
    return input;
}

}
