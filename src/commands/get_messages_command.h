#pragma once
// Reads messages from a queue through the management API's get-messages call, leaving them in the queue or
// taking them out, and names each one by its fingerprint.

#include "app/state.h"
#include "foundation/json/value.h"
#include "foundation/result.h"
#include "foundation/runtime/async.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct GetMessagesInput {
    std::string session_id;
    std::string vhost;
    std::string queue;
    std::uint32_t count { 0 };
    // True leaves the messages in the queue; false removes them.
    bool requeue { true };
    // Longest payload the broker returns, in bytes; none means 50000.
    std::optional<std::uint32_t> truncate;
};

// "queues/{vhost}/{queue}/get", both names percent-encoded byte by byte.
std::string get_messages_path(std::string_view vhost, std::string_view queue);

// The get-messages request body: count, ackmode, encoding "auto", truncate, in that order.
JsonValue get_messages_body(GetMessagesInput const& input);

// Gives every object of an array answer a "fingerprint" as its last key (replacing one it has in place);
// anything else comes back as it is.
JsonValue with_fingerprints(JsonValue answer);

// The broker's answer with fingerprints. An unknown session and an answer that isn't JSON are not logged;
// every failure of the request itself is.
Task<Result<JsonValue>> get_messages(AppState& state, GetMessagesInput input);

}
