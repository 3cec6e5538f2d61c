#pragma once
// The short form of a saved profile that the interface lists: identity, environment, address and safety flags.

#include "foundation/json/value.h"
#include "profiles/models/connection_profile.h"

#include <optional>
#include <string>

namespace velmora {

struct ConnectionSummary {
    std::string id;
    std::string name;
    std::optional<std::string> color;
    Environment environment { Environment::Development };
    // The display form of the management base URL.
    std::string summary;
    bool read_only { false };
    // The stored flag, or true for every production profile.
    bool typed_confirmation { false };

    bool operator==(ConnectionSummary const&) const = default;
};

// The management API's base URL: a URI source without its trailing slashes, or "scheme://host:port" for a
// manual source, https when TLS is on.
std::string management_base_url(ConnectionProfile const& profile);

ConnectionSummary summarize_profile(ConnectionProfile const& profile);

// One object with the keys id, name, color, environment, summary, readOnly, typedConfirmation in this order.
JsonValue write_connection_summary(ConnectionSummary const& summary);

}
