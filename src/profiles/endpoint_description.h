#pragma once
// A loggable one-line description of a connection's management endpoint that never shows credentials.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace velmora {

// A host and port entered by hand.
struct ManualEndpoint {
    std::string host;
    std::uint16_t port { 0 };
};

// A connection string as entered; it may carry user-info, a path and a query.
struct UriEndpoint {
    std::string uri;
};

struct SshEndpoint {
    std::string host;
    std::uint16_t port { 0 };
    bool enabled { false };
};

// The parts of a connection profile that say where it connects.
struct ConnectionEndpoint {
    std::variant<ManualEndpoint, UriEndpoint> source;
    bool tls_enabled { false };
    std::optional<SshEndpoint> ssh_tunnel;
};

// "scheme://authority", plus " via SSH tunnel host:port" when a tunnel is enabled; a URI that fails the
// host checks is described as "an unparseable connection string". Never fails.
std::string describe_connection(ConnectionEndpoint const& endpoint);

}
