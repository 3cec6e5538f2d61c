#pragma once
// What a transfer takes and gives across the command interface: the input with its target, the result and the
// progress event.

#include "foundation/json/reader.h"
#include "foundation/json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Where each taken message goes.
struct TransferTarget {
    enum class Kind { Queue, Exchange, Origin, Discard };
    Kind kind { Kind::Discard };
    // Queue: the destination queue, reached through the default exchange.
    std::string queue;
    // Exchange: the exchange ("" is the default one) and the routing key.
    std::string exchange;
    std::string routing_key;
};

struct TransferInput {
    std::string vhost;
    std::string queue;
    // Fingerprints of the messages to take, each once; none means "take by count".
    std::optional<std::vector<std::string>> select;
    // At most this many messages; only without a selection.
    std::optional<std::uint64_t> limit;
    TransferTarget target;
};

struct TransferResult {
    std::uint64_t done { 0 };
    std::uint64_t skipped { 0 };
    std::uint64_t failed { 0 };
    std::uint64_t missing { 0 };
    bool cancelled { false };
};

// An object tagged by "kind" (queue, exchange, origin, discard); keys a variant doesn't use are ignored.
JsonResult<TransferTarget> read_transfer_target(JsonReader& reader);
// The `input` argument: vhost, queue, select, limit and target in any order; unknown keys ignored; duplicate
// fingerprints in `select` kept once, in their first place.
JsonResult<TransferInput> read_transfer_input(JsonReader& reader);

// For the log: Queue { queue: "q" }, Exchange { exchange: "x", routing_key: "k" }, Origin, Discard.
std::string transfer_target_text(TransferTarget const& target);

// {done, skipped, failed, missing, cancelled}, in that order.
JsonValue transfer_result_json(TransferResult const& result);
// The "transfer-progress" payload: {executionId, done, total}, in that order.
JsonValue transfer_progress_json(std::string const& execution_id, std::uint64_t done, std::uint64_t total);

inline constexpr char const* transfer_progress_event = "transfer-progress";

}
