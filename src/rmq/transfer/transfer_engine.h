#pragma once
// Moves, replays or discards the messages of one queue over its own AMQP connection: a consuming channel that
// acknowledges a source message only once the broker has confirmed its copy on a second, confirm-mode channel.
// Whatever is not moved goes back to the source queue.

#include "foundation/result.h"
#include "foundation/runtime/async.h"
#include "platform/app_handle.h"
#include "rmq/amqp/amqp_params.h"
#include "rmq/cancel_token.h"
#include "rmq/transfer/transfer_records.h"

#include <amqp.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace velmora {

inline constexpr std::size_t transfer_selection_scan_cap = 5000;
inline constexpr std::uint16_t transfer_prefetch_without_selection = 500;
inline constexpr std::size_t transfer_confirm_batch = 200;
inline constexpr std::string_view transfer_consumer_tag = "velmora-transfer";

// The engine's waits. Defaults are the product's; tests shorten them to reach the give-up paths quickly.
struct TransferTimings {
    // The wait for the next delivery; the transfer ends normally after it.
    std::chrono::milliseconds idle_deadline { 3000 };
    // Least time between two intermediate progress events.
    std::chrono::milliseconds progress_interval { 200 };
    // Waiting for confirmations fails the transfer once none has come for this long...
    std::chrono::milliseconds confirm_deadline { 30000 };
    // ...or for this long once the transfer has been cancelled.
    std::chrono::milliseconds cancelled_confirm_deadline { 5000 };
};

// Who the broker knows the transfer's connection as: it refuses a copy whose user_id names someone else unless
// this user has the "impersonator" tag, and closes the publishing channel when it does.
struct TransferIdentity {
    std::string user;
    bool impersonator { false };
};

// The exchange and routing key of a message's first dead-lettering, from the last table of its "x-death"
// header: its "exchange", and the first of its "routing-keys" or else its "queue".
std::optional<std::pair<std::string, std::string>> dead_letter_origin(amqp_basic_properties_t const& properties);

// The whole transfer, from the connect to the close. Progress goes to every page as "transfer-progress" under
// `execution_id`. After a failure the error says how many messages may now be both in the source queue and at
// the destination; its counts are not returned.
Task<Result<TransferResult>> run_transfer(TransferInput input, AmqpParams params, CancelToken token, AppHandle& app, std::string execution_id,
    TransferIdentity identity, TransferTimings timings = {});

}
