/*
 * Splits a submitted profile into a record fit for storing and secrets that go to the SecretStore.
 * prepare_profile looks up the saved profile under the settled id, takes credentials out of a URI
 * source, and writes the secrets, so that the record keeps only flags for them. The order matters:
 * the id must be final before a secret is written under it, and most settings leave the input
 * last, after the steps that read or change them. Saving the returned profile is left to the
 * caller.
 */
#include "profiles/prepare_profile.h"

#include "foundation/encoding/hex.h"
#include "foundation/encoding/utf8.h"
#include "foundation/encoding/white_space.h"
#include "foundation/system_random.h"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <variant>

namespace velmora {

namespace {

// "%" and two hex digits become that byte; any other "%" stays as it is. A result that is not UTF-8 is
// dropped whole rather than mended, so no guessed credential is ever stored.
std::string percent_decode_utf8(std::string_view text)
{
    std::string bytes;
    // Decoding never lengthens the text, so one reservation is enough.
    bytes.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Both digits must lie inside the text: in "a%4" the "%" is at 1, and 1 + 2 is not below
        // the size 3, so it is copied unchanged.
        if (text[index] == '%' && index + 2 < text.size()) {
            auto const high = hex_digit_value(static_cast<unsigned char>(text[index + 1]));
            auto const low = hex_digit_value(static_cast<unsigned char>(text[index + 2]));
            if (high && low) {
                // "%3A" gives 3 * 16 + 10 = 58, a colon. The two digits are skipped here and the
                // "%" by the loop's own step.
                bytes.push_back(static_cast<char>(*high * 16 + *low));
                index += 2;
                continue;
            }
        }
        bytes.push_back(text[index]);
    }
    // Checked only once everything is decoded, since one character may span several escapes, as in
    // "%C3%A9".
    if (!is_valid_utf8(bytes))
        return {};
    return bytes;
}

// Turns the store's error into an AppError, so prepare_profile can pass it up with TRY.
Result<void> write_secret(SecretStore& secrets, std::string_view id, SecretKind kind, std::string_view value)
{
    auto written = secrets.set(id, kind, value);
    if (written.is_error())
        return AppError::secret(written.release_error().text);
    return {};
}

bool is_hex_digit(char c)
{
    return hex_digit_value(static_cast<unsigned char>(c)).has_value();
}

}

UriWithoutCredentials take_uri_credentials(std::string_view uri)
{
    auto const trimmed = trim_unicode_white_space(uri);
    UriWithoutCredentials result { std::string(trimmed), std::nullopt, std::nullopt };
    auto const separator = trimmed.find("://");
    if (separator == std::string_view::npos)
        return result;
    auto const rest = trimmed.substr(separator + 3);
    // Without a "/" or "?" the search gives npos and all of rest is taken. The cut keeps an "@" in
    // a path or query from counting as the end of the user-info.
    auto const authority = rest.substr(0, rest.find_first_of("/?"));
    auto const at = authority.rfind('@');
    if (at == std::string_view::npos)
        return result;

    auto const user_info = authority.substr(0, at);
    result.uri = fmt::format("{}{}", trimmed.substr(0, separator + 3), rest.substr(at + 1));
    // Splits at the first colon, so "ann:a:b" gives the password "a:b". Without a colon the
    // password stays unset, while "ann:" gives an empty one.
    auto const colon = user_info.find(':');
    result.username = percent_decode_utf8(user_info.substr(0, colon));
    if (colon != std::string_view::npos)
        result.password = percent_decode_utf8(user_info.substr(colon + 1));
    return result;
}

Result<void> check_profile_color(std::string_view color)
{
    // The size is tested first, so color[0] is never read from an empty string.
    bool const valid = color.size() == 7 && color[0] == '#'
        && std::all_of(color.begin() + 1, color.end(), is_hex_digit);
    if (!valid)
        return AppError::invalid_input(fmt::format("connection color must be a #RRGGBB hex value, got \"{}\"", color));
    return {};
}

std::string unix_seconds_now()
{
    auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return std::to_string(seconds < 0 ? 0 : seconds);
}

Result<ConnectionProfile> prepare_profile(ConnectionStore const& store, SecretStore& secrets, ConnectionProfileInput input)
{
    if (input.color)
        TRY(check_profile_color(*input.color));

    ConnectionProfile profile;
    // An empty id counts as none and gets a new UUID too.
    profile.id = input.id && !input.id->empty() ? std::move(*input.id) : new_uuid_v4();
    // A missing profile only means "new".
    auto saved = store.get_profile(profile.id);
    // Points into saved, which has to stay alive and unmoved for as long as previous is used.
    auto const* previous = saved.is_error() ? nullptr : &saved.value();

    std::optional<std::string> uri_username;
    std::optional<std::string> uri_password;
    if (auto* uri = std::get_if<UriSource>(&input.source)) {
        auto cleaned = take_uri_credentials(uri->uri);
        uri->uri = std::move(cleaned.uri);
        uri_username = std::move(cleaned.username);
        uri_password = std::move(cleaned.password);
    }
    // An empty user name in the form counts as not given, so the one from the URL is used.
    if (input.username && !input.username->empty())
        profile.username = std::move(input.username);
    else
        profile.username = std::move(uri_username);

    // A password typed into the form wins over one written into the URL.
    if (auto const& password = input.password ? input.password : uri_password) {
        TRY(write_secret(secrets, profile.id, SecretKind::Password, *password));
        profile.has_password = true;
    } else {
        // No password came with this input, so the flag follows the saved profile; otherwise an
        // edit of other settings would lose track of the stored password.
        profile.has_password = previous && previous->has_password;
    }

    profile.oauth2 = std::move(input.oauth2);
    // An empty client secret counts as not given and isn't written.
    if (input.oauth2_client_secret && !input.oauth2_client_secret->empty()) {
        TRY(write_secret(secrets, profile.id, SecretKind::OAuth2ClientSecret, *input.oauth2_client_secret));
        profile.oauth2.has_secret = true;
    } else if (previous) {
        // The input's own flag was moved in with oauth2 above; either it or the saved one is
        // enough to keep the flag set.
        profile.oauth2.has_secret = profile.oauth2.has_secret || previous->oauth2.has_secret;
    }

    // Without a tunnel the SSH secrets have nothing to belong to.
    if (input.ssh_tunnel) {
        if (input.ssh_password)
            TRY(write_secret(secrets, profile.id, SecretKind::SshPassword, *input.ssh_password));
        if (input.ssh_key_passphrase) {
            TRY(write_secret(secrets, profile.id, SecretKind::SshKeyPassphrase, *input.ssh_key_passphrase));
            // Has to happen before the tunnel is moved into the profile below, or the flag
            // wouldn't reach the record.
            input.ssh_tunnel->private_key_has_passphrase = true;
        }
    }

    profile.created_at = previous ? previous->created_at : unix_seconds_now();
    profile.updated_at = unix_seconds_now();

    profile.name = std::move(input.name);
    profile.color = std::move(input.color);
    profile.environment = input.environment;
    profile.source = std::move(input.source);
    profile.auth = input.auth;
    profile.tls = std::move(input.tls);
    profile.amqp = std::move(input.amqp);
    profile.ssh_tunnel = std::move(input.ssh_tunnel);
    profile.advanced = input.advanced;
    return profile;
}

}
