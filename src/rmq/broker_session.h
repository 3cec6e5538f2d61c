#pragma once
// One open broker session: what opening it learned and built, shared by every command that uses it.

#include "rmq/management/http_client.h"
#include "rmq/management/token_source.h"
#include "ssh/tunnel_handle.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// What an AMQP operation of the session needs, as read when the session was opened.
struct AmqpInputs {
    std::string host;
    std::uint16_t port { 0 };
    std::string user_name;
    // The empty text when the session has no password.
    std::string password;
    bool tls { false };
    // The broker's own host name when host and port are a tunnel's local end: TLS sends and checks this
    // name instead of the address connected to.
    std::optional<std::string> tls_server_name;
    bool external_login { false };
    std::optional<std::string> ca_certificates;
    // Certificate PEM and key PEM, present only when both files were read.
    std::optional<std::pair<std::string, std::string>> client_identity;
};

struct ServerInfo {
    std::optional<std::string> server_version;
    std::optional<std::string> management_version;
    std::optional<std::string> cluster_name;
    std::optional<std::string> erlang_version;
    std::string user;
    std::vector<std::string> tags;
};

struct BrokerSession {
    std::string profile_name;
    // The normalised management URL ending in "/api"; every management path is joined to it.
    std::string api_base_url;
    std::string user_name;
    std::optional<std::string> password;
    std::shared_ptr<TokenSource> token_source;
    std::optional<AmqpInputs> amqp;
    std::shared_ptr<HttpClient> http;
    bool certificate_login { false };
    bool read_only { false };
    // Who the broker says the login is (whoami), and that user's tags; a transfer needs them to tell which
    // copies the broker would refuse for their user_id.
    std::string broker_user;
    std::vector<std::string> user_tags;

    // Management tunnel first, AMQP tunnel second. Held only while the list is read or taken out.
    std::mutex tunnels_mutex;
    std::vector<std::shared_ptr<TunnelHandle>> tunnels;
};

// Takes the tunnel list out and closes each tunnel in order, waiting for each; a second call finds nothing.
Task<void> close_session(BrokerSession& session);

// Closes one tunnel and waits for its accept loop; how the loop ended is not reported.
Task<void> close_tunnel(TunnelHandle& tunnel);

}
