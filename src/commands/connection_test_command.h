#pragma once
// The connection form's "Test": opens a real session for an unsaved profile under a temporary id, checks the
// AMQP port, and leaves nothing behind.

#include "app/state.h"
#include "foundation/json/value.h"
#include "foundation/result.h"
#include "foundation/runtime/async.h"
#include "profiles/models/connection_profile_input.h"

#include <cstdint>
#include <string>

namespace velmora {

// Answers {success, message, serverVersion, clusterName, amqpReachable}. A session that can't be opened is an
// answer with success false; only failing to copy or write the temporary secrets is the command's error.
Task<Result<JsonValue>> test_connection(AppState& state, ConnectionProfileInput input);

// Whether a TCP connection to the host and port is made within 4 s, name resolution included. The
// connection is closed at once.
Task<bool> probe_amqp_port(std::string host, std::uint16_t port);

// For an AMQP target behind an SSH tunnel, whose local end accepts even when the broker can't be reached: whether
// the broker answers the AMQP 0-9-1 protocol header with the start of connection.start within 4 s, after a TLS
// handshake naming `server_name` when `tls` is set. `host` is an IP address (the tunnel's local end).
Task<bool> probe_amqp_protocol(std::string host, std::uint16_t port, bool tls, std::string server_name);

}
