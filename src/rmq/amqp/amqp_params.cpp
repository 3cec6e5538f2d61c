/*
 * Copies the session's AMQP inputs into a parameter set by value and, when the session has a token
 * source, replaces the copied login with a token fetched at that moment.
 */
#include "rmq/amqp/amqp_params.h"

#include <utility>

namespace velmora {

Task<Result<std::optional<AmqpParams>>> amqp_params(BrokerSession& session)
{
    if (!session.amqp)
        co_return std::optional<AmqpParams>();
    auto const& inputs = *session.amqp;
    AmqpParams params;
    params.host = inputs.host;
    params.port = inputs.port;
    params.user = inputs.user_name;
    params.password = inputs.password;
    params.tls = inputs.tls;
    params.tls_server_name = inputs.tls_server_name;
    params.external_login = inputs.external_login;
    params.ca_certificates = inputs.ca_certificates;
    params.client_identity = inputs.client_identity;
    // The broker's OAuth 2 backend takes the token as the password and ignores the user name.
    if (session.token_source) {
        // Everything needed from `inputs` is already copied, so that reference isn't used after
        // this suspension.
        CO_TRY_ASSIGN(auto token, co_await fetch_token(*session.token_source));
        params.user = "velmora";
        params.password = std::move(token);
    }
    co_return std::optional<AmqpParams>(std::move(params));
}

}
