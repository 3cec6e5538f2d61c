#pragma once
// The management URL of a profile, parsed strictly and written back in one normal form: where the HTTP
// client sends its requests, and which host and port an SSH tunnel has to reach.

#include "foundation/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// An http or https URL after parsing. User-info, query and fragment are read past and not kept: none of them
// can stand in front of the API paths that are joined to the URL.
struct ManagementUrl {
    // "http" or "https".
    std::string scheme;
    // As the URL is written back: a lower-case domain (Punycode for non-ASCII labels), a dotted IPv4
    // address, or an IPv6 address in brackets.
    std::string host;
    // The port written in the URL, unless it is the scheme's default.
    std::optional<std::uint16_t> port;
    // At least "/", dot segments resolved, percent-encoded.
    std::string path;

    bool operator==(ManagementUrl const&) const = default;

    // "scheme://host[:port]path".
    std::string normal_form() const;
    // The normal form without its trailing slashes, then "/api": the base every API path is joined to.
    std::string api_base_url() const;
    // The host without the brackets of an IPv6 address, for the far end of a tunnel.
    std::string target_host() const;
    // The written port, else 80 for http and 443 for https.
    std::uint16_t target_port() const;
};

// Parses a management URL. Failures are InvalidInput: "invalid management URL: {}" with the parser's reason
// ("empty host", "invalid international domain name", "invalid port number", "invalid IPv4 address",
// "invalid IPv6 address", "invalid domain character", "relative URL without a base", "URLs more than 4 GB
// are not supported"), "the management URL must start with http:// or https://" for another scheme.
Result<ManagementUrl> parse_management_url(std::string_view text);

}
