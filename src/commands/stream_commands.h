#pragma once
// The read_stream command: a stream queue read over AMQP from a chosen offset, stopped by its count, by the
// stream falling quiet, or by cancel_task.

#include "app/state.h"
#include "foundation/json/reader.h"
#include "foundation/json/value.h"
#include "foundation/result.h"
#include "foundation/runtime/async.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// Where the read starts, as RabbitMQ's "x-stream-offset" consumer argument says it.
struct StreamOffset {
    enum class Kind { First, Last, Next, Offset, Timestamp };
    Kind kind { Kind::First };
    // The stream offset for Offset.
    std::int64_t offset { 0 };
    // Seconds since the Unix epoch for Timestamp.
    std::uint64_t timestamp { 0 };
};

// The `offset` argument: an object tagged by "kind" (first, last, next, offset, timestamp); "offset" and
// "timestamp" carry a "value".
JsonResult<StreamOffset> read_stream_offset(JsonReader& reader);

struct ReadStreamInput {
    std::string session_id;
    std::string execution_id;
    std::string vhost;
    std::string queue;
    StreamOffset offset;
    std::uint16_t count { 0 };
    std::optional<std::uint32_t> truncate;
};

// The first delivery is awaited this long, each further one this long after the one before.
inline constexpr std::chrono::milliseconds stream_first_window { 4000 };
inline constexpr std::chrono::milliseconds stream_next_window { 700 };

// The records read, in delivery order: as many as `count`, or those read before the stream fell quiet or the read
// was cancelled. Unknown sessions and AMQP refusals fail unlogged; later failures are logged as "read_stream".
Task<Result<JsonValue>> read_stream(AppState& state, ReadStreamInput input);

}
