/*
 * Builds a one-line description of an endpoint from its host parts. A manual source is formatted
 * directly, while a URI is cut down to its authority, and each comma-separated entry of that must
 * pass the host and port checks before the text is used. A URI that fails gets a fixed phrase, so
 * none of its content reaches the result. An enabled SSH tunnel is appended last, whichever source
 * was described.
 */
#include "profiles/endpoint_description.h"

#include <algorithm>
#include <fmt/format.h>
#include <string_view>

namespace velmora {

namespace {

constexpr std::string_view unparseable_description = "an unparseable connection string";

// Compares directly because std::isdigit has undefined behaviour for negative char values, which
// non-ASCII bytes can be.
bool is_ascii_digit(char character)
{
    return character >= '0' && character <= '9';
}

// The colon is allowed for bracketed IPv6 addresses. An unbracketed host is cut at its first
// colon, so it can't contain one.
bool is_host_character(char character)
{
    bool const is_letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    return is_letter || is_ascii_digit(character) || std::string_view("%-.:_").find(character) != std::string_view::npos;
}

bool is_valid_host(std::string_view host)
{
    return !host.empty() && std::all_of(host.begin(), host.end(), is_host_character);
}

bool is_valid_port(std::string_view port)
{
    return !port.empty() && std::all_of(port.begin(), port.end(), is_ascii_digit);
}

// One comma-separated entry of an authority: "host", "host:port", "[address]" or "[address]:port".
bool is_valid_host_entry(std::string_view entry)
{
    if (entry.empty())
        return false;

    std::string_view host;
    // Stays empty when no colon follows the host, so "host" passes while "host:", whose port is
    // present but blank, is refused.
    std::optional<std::string_view> port;
    // For "[::1]:5672" the bracket closes at index 4, giving host "::1" and port "5672". A bare
    // "::1" takes the other branch, where its host is empty and fails.
    if (entry.front() == '[') {
        auto const close = entry.find(']', 1);
        if (close == std::string_view::npos)
            return false;
        host = entry.substr(1, close - 1);
        // Text after the "]" other than ":port" is ignored.
        auto const after_close = entry.substr(close + 1);
        if (!after_close.empty() && after_close.front() == ':')
            port = after_close.substr(1);
    } else {
        auto const colon = entry.find(':');
        host = entry.substr(0, colon);
        if (colon != std::string_view::npos)
            port = entry.substr(colon + 1);
    }
    return is_valid_host(host) && (!port || is_valid_port(*port));
}

// An empty entry fails the whole authority, so "a,,b", "a," and an empty authority are all
// refused.
bool is_valid_authority(std::string_view authority)
{
    while (true) {
        auto const comma = authority.find(',');
        if (!is_valid_host_entry(authority.substr(0, comma)))
            return false;
        if (comma == std::string_view::npos)
            return true;
        authority.remove_prefix(comma + 1);
    }
}

std::string describe_manual(ManualEndpoint const& source, bool tls_enabled)
{
    return fmt::format("{}://{}:{}", tls_enabled ? "https" : "http", source.host, source.port);
}

// Keeps the scheme and the authority; user-info, path and query are dropped.
std::string describe_uri(UriEndpoint const& source)
{
    std::string_view const uri = source.uri;
    auto const separator = uri.find("://");
    if (separator == std::string_view::npos)
        return std::string(unparseable_description);

    auto const scheme = uri.substr(0, separator);
    auto authority = uri.substr(separator + 3);
    authority = authority.substr(0, authority.find('?'));
    if (auto const at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    authority = authority.substr(0, authority.find('/'));

    if (!is_valid_authority(authority))
        return std::string(unparseable_description);
    return fmt::format("{}://{}", scheme, authority);
}

}

std::string describe_connection(ConnectionEndpoint const& endpoint)
{
    std::string description;
    if (auto const* manual = std::get_if<ManualEndpoint>(&endpoint.source))
        description = describe_manual(*manual, endpoint.tls_enabled);
    else
        description = describe_uri(std::get<UriEndpoint>(endpoint.source));

    if (endpoint.ssh_tunnel && endpoint.ssh_tunnel->enabled)
        return fmt::format("{} via SSH tunnel {}:{}", description, endpoint.ssh_tunnel->host, endpoint.ssh_tunnel->port);
    return description;
}

}
