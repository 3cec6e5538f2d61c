/*
 * Fills a form record by pairing a table of field names with a switch over InputMember.
 * read_connection_profile_input gives the table to the reader, which calls back with a field's
 * index; cast to the enum, that index picks the case in read_input_member that fills one member.
 * An error from a member's reader ends the reading and passes up through both functions, and the
 * outer one masks URL credentials in it.
 */
#include "profiles/models/connection_profile_input.h"

#include "profiles/models/secret_field.h"

#include <array>

namespace velmora {

JsonResult<void> read_input_member(JsonReader& reader, ConnectionProfileInput& input, InputMember member)
{
    // For the optional texts that aren't secret; the secret ones go through read_optional_secret
    // instead.
    auto read_optional_string = [&] { return reader.read_optional(&JsonReader::read_string); };
    // TRY returns before the assignment, so a refused value leaves its member as it was. There is
    // no default case, which lets the compiler warn about an InputMember without a branch.
    switch (member) {
    case InputMember::Id:
        input.id = TRY(read_optional_string());
        break;
    case InputMember::Name:
        input.name = TRY(reader.read_string());
        break;
    case InputMember::Color:
        input.color = TRY(read_optional_string());
        break;
    case InputMember::Environment:
        input.environment = TRY(read_environment(reader));
        break;
    case InputMember::Source:
        input.source = TRY(read_connection_source(reader));
        break;
    case InputMember::Auth:
        input.auth = TRY(read_auth_kind(reader));
        break;
    case InputMember::OAuth2:
        input.oauth2 = TRY(read_oauth2_options(reader));
        break;
    case InputMember::OAuth2ClientSecret:
        input.oauth2_client_secret = TRY(read_optional_secret(reader));
        break;
    case InputMember::Username:
        input.username = TRY(read_optional_string());
        break;
    case InputMember::Password:
        input.password = TRY(read_optional_secret(reader));
        break;
    case InputMember::Tls:
        input.tls = TRY(read_tls_options(reader));
        break;
    case InputMember::Amqp:
        input.amqp = TRY(read_amqp_options(reader));
        break;
    case InputMember::SshTunnel:
        // read_ssh_tunnel_options is a free function, so a lambda hands it the reader; read_string
        // can be passed as a member pointer.
        input.ssh_tunnel = TRY(reader.read_optional([&] { return read_ssh_tunnel_options(reader); }));
        break;
    case InputMember::SshPassword:
        input.ssh_password = TRY(read_optional_secret(reader));
        break;
    case InputMember::SshKeyPassphrase:
        input.ssh_key_passphrase = TRY(read_optional_secret(reader));
        break;
    case InputMember::Advanced:
        input.advanced = TRY(read_advanced_options(reader));
        break;
    }
    return {};
}

JsonResult<ConnectionProfileInput> read_connection_profile_input(JsonReader& reader)
{
    // One field per member, in the members' order.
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
    // Catches a missing or extra row, but not two swapped rows, which would send values to the
    // wrong members.
    static_assert(fields.size() == input_member_count);
    ConnectionProfileInput input;
    // The index is the row's place in the table: "oauth2ClientSecret" is row 7, and
    // InputMember::OAuth2ClientSecret is 7 counting from Id as 0.
    auto read = reader.read_struct("struct ConnectionProfileInput", fields,
        [&](std::size_t field) { return read_input_member(reader, input, static_cast<InputMember>(field)); });
    // Done once here for the whole record, because read_input_member itself doesn't mask URLs in
    // its errors.
    if (read.is_error())
        return without_url_credentials(read.error());
    return input;
}

}
