#pragma once
// What an AMQP operation connects with, derived from its session when the operation starts.

#include "foundation/result.h"
#include "foundation/runtime/async.h"
#include "rmq/broker_session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace velmora {

struct AmqpParams {
    std::string host;
    std::uint16_t port { 0 };
    std::string user;
    std::string password;
    bool tls { false };
    // Set when connecting through a tunnel: the name TLS sends and verifies instead of `host`.
    std::optional<std::string> tls_server_name;
    bool external_login { false };
    std::optional<std::string> ca_certificates;
    std::optional<std::pair<std::string, std::string>> client_identity;
};

// Nothing when the session has no AMQP inputs; for OAuth 2 sessions the user is "velmora" and the password a
// current access token, and a failed token fetch is the failure.
Task<Result<std::optional<AmqpParams>>> amqp_params(BrokerSession& session);

}
