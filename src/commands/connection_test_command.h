#pragma once
// The connection form's "Test": opens a real session for an unsaved profile under a temporary id, checks the
// AMQP port, and leaves nothing behind.

#include "json/value.h"
#include "models/connection_profile_input.h"
#include "platform/async.h"
#include "result.h"
#include "state.h"

#include <cstdint>
#include <string>

namespace velmora {

// Answers {success, message, serverVersion, clusterName, amqpReachable}. A session that can't be opened is an
// answer with success false; only failing to copy or write the temporary secrets is the command's error.
Task<Result<JsonValue>> test_connection(AppState& state, ConnectionProfileInput input);

// Whether a TCP connection to the host and port is made within 4 s, name resolution included. The
// connection is closed at once.
Task<bool> probe_amqp_port(std::string host, std::uint16_t port);

}
