#pragma once
// Turns a connection profile into a live broker session: secrets, management URL, SSH tunnels, the HTTP
// client, the AMQP inputs, and the two calls that prove the session. Nothing stays open when it fails.

#include "foundation/json/value.h"
#include "foundation/result.h"
#include "foundation/runtime/async.h"
#include "profiles/models/connection_profile.h"
#include "rmq/broker_session.h"
#include "secrets/secret_store.h"
#include "ssh/known_hosts.h"

#include <memory>
#include <string_view>

namespace velmora {

struct OpenedSession {
    std::shared_ptr<BrokerSession> session;
    ServerInfo server;
};

Task<Result<OpenedSession>> open_session(ConnectionProfile const& profile, SecretStore& secrets, KnownHosts& known_hosts);

// What the broker's overview and whoami answers say about it: the four versions when they are strings, the
// user's name (else `session_user`) and tags (an array's strings, or a comma-separated string's trimmed names).
ServerInfo build_server_info(JsonValue const& overview, JsonValue const& whoami, std::string_view session_user);

}
