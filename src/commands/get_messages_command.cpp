/*
 * Fetches messages from a queue with one POST to the management API and marks each with a
 * fingerprint. The session is looked up first, then the path and body are built, the request is
 * awaited, and its text is parsed and annotated. Logging sits directly after the request, so
 * failures before and after it are returned unlogged.
 */
#include "commands/get_messages_command.h"

#include "foundation/encoding/percent.h"
#include "foundation/failure_report.h"
#include "foundation/json/reader.h"
#include "rmq/amqp/message_record.h"
#include "rmq/management/management_request.h"
#include "rmq/session_registry.h"

#include <fmt/format.h>

#include <utility>

namespace velmora {

std::string get_messages_path(std::string_view vhost, std::string_view queue)
{
    // Encoding keeps a slash inside a name from splitting the path: virtual host "/" and queue
    // "a/b" give "queues/%2F/a%2Fb/get".
    return fmt::format("queues/{}/{}/get", percent_encode(vhost), percent_encode(queue));
}

JsonValue get_messages_body(GetMessagesInput const& input)
{
    return JsonValue::object({
        { "count", JsonValue(static_cast<std::uint64_t>(input.count)) },
        // The management API's read-only exception is keyed on exactly this text.
        { "ackmode", JsonValue(input.requeue ? "ack_requeue_true" : "ack_requeue_false") },
        { "encoding", JsonValue("auto") },
        { "truncate", JsonValue(static_cast<std::uint64_t>(input.truncate.value_or(default_payload_truncate))) },
    });
}

JsonValue with_fingerprints(JsonValue answer)
{
    if (!answer.is_array())
        return answer;
    // Iterates by reference so the items change in place; elements that aren't objects are skipped
    // and keep their position.
    for (auto& element : answer.as_array()) {
        if (!element.is_object())
            continue;
        auto& item = element.as_object();
        // The fingerprint is computed before set runs, so it never covers its own new value.
        item.set("fingerprint", JsonValue(management_item_fingerprint(item)));
    }
    return answer;
}

Task<Result<JsonValue>> get_messages(AppState& state, GetMessagesInput input)
{
    CO_TRY_ASSIGN(auto session, lookup_session(state.session_map, input.session_id));
    // Built as a named value: GCC 12 destroys an aggregate built in place inside a co_await expression twice.
    ManagementRequest request { HttpMethod::Post, get_messages_path(input.vhost, input.queue), get_messages_body(input), std::move(session) };
    auto answer = co_await management_request(std::move(request));
    answer = log_command_failure("get_messages", std::move(answer));
    if (answer.is_error())
        co_return answer.release_error();
    auto parsed = parse_json(answer.value());
    if (parsed.is_error())
        co_return AppError::request(fmt::format("the messages aren't JSON: {}", parsed.error().to_string()));
    co_return with_fingerprints(parsed.release_value());
}

}
