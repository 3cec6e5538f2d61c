#pragma once
// Turns what the connection form (or an import) sends into the profile to store, handing its secrets to the secret store.

#include "foundation/result.h"
#include "profiles/connection_store.h"
#include "profiles/models/connection_profile.h"
#include "profiles/models/connection_profile_input.h"
#include "secrets/secret_store.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// A management URL with its user-info taken out.
struct UriWithoutCredentials {
    // Trimmed of Unicode white space and without "user:password@".
    std::string uri;
    // Percent-decoded; a part that does not decode to UTF-8 is empty.
    std::optional<std::string> username;
    std::optional<std::string> password;

    bool operator==(UriWithoutCredentials const&) const = default;
};

// The user-info is what stands between "://" and the last "@" before the host, which ends at the first
// "/" or "?": a password may itself hold "@", and splitting at its first one would save the rest of the
// password as the host. Without "://", or without an "@" before the host, the trimmed URI stays whole.
UriWithoutCredentials take_uri_credentials(std::string_view uri);

// Refuses anything but "#" and six hex digits with InvalidInput
// "connection color must be a #RRGGBB hex value, got \"{}\"".
Result<void> check_profile_color(std::string_view color);

// Whole seconds since the Unix epoch in decimal, "0" for a clock set before 1970.
std::string unix_seconds_now();

// In order: checks the colour (a refusal writes nothing), settles the id (the input's, or a new UUID), moves
// URL credentials out of the URI, writes the secrets the input carries under the final id (password, OAuth 2
// client secret, SSH password, key passphrase; the first failing write ends it and earlier writes stay),
// then keeps the saved profile's createdAt and stamps updatedAt. Reads the store, never changes it.
Result<ConnectionProfile> prepare_profile(ConnectionStore const& store, SecretStore& secrets, ConnectionProfileInput input);

}
