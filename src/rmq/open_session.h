#pragma once
// Turns a connection profile into a live broker session: secrets, management URL, SSH tunnels, the HTTP
// client, the AMQP inputs, and the two calls that prove the session. Nothing stays open when it fails.

#include "models/connection_profile.h"
#include "platform/async.h"
#include "result.h"
#include "rmq/broker_session.h"
#include "secrets/secret_store.h"
#include "ssh/known_hosts.h"

#include <memory>

namespace velmora {

struct OpenedSession {
    std::shared_ptr<BrokerSession> session;
    ServerInfo server;
};

Task<Result<OpenedSession>> open_session(ConnectionProfile const& profile, SecretStore& secrets, KnownHosts& known_hosts);

}
