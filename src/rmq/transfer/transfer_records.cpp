/*
 * Turns the JSON of a transfer request into TransferInput and turns the outcome back into JSON and
 * log text. read_transfer_input walks the request's members and hands "target" to
 * read_transfer_target, which picks the kind and lets one small reader fill the strings of that
 * kind. A failed read leaves through TRY at once, so a half-filled record is never returned. The
 * functions share no state beyond the reader passed down to them.
 */
#include "rmq/transfer/transfer_records.h"

#include "foundation/json/error.h"
#include "profiles/models/connection_profile.h"

#include <array>
#include <string_view>
#include <unordered_set>

namespace velmora {

namespace {

// The order in which an unknown kind's message lists them.
constexpr std::array<std::string_view, 4> target_kind_names { "queue", "exchange", "origin", "discard" };

// The value as Rust's Debug writes a string, the form the log line shows: describe_string already escapes
// that way, for the reader's messages, behind the word that names the type.
std::string debug_quoted(std::string_view value)
{
    // The seven characters dropped from describe_string's output: string "q" becomes "q", quotes
    // kept. The two wordings must stay in step, or the cut lands in the wrong place.
    constexpr std::string_view type_word = "string ";
    auto described = describe_string(value);
    return described.substr(type_word.size());
}

JsonResult<void> read_queue_target(JsonReader& reader, TransferTarget& target)
{
    static constexpr std::array fields { required_field("queue") };
    return reader.read_struct("struct variant TransferTarget::Queue", fields, [&](std::size_t) -> JsonResult<void> {
        target.queue = TRY(reader.read_string());
        return {};
    });
}

JsonResult<void> read_exchange_target(JsonReader& reader, TransferTarget& target)
{
    // The callback receives a position in this array: 0 is "exchange" and the else branch takes
    // the rest, so a third field would need a branch of its own.
    static constexpr std::array fields { required_field("exchange"), required_field("routingKey") };
    return reader.read_struct("struct variant TransferTarget::Exchange", fields, [&](std::size_t field) -> JsonResult<void> {
        if (field == 0)
            target.exchange = TRY(reader.read_string());
        else
            target.routing_key = TRY(reader.read_string());
        return {};
    });
}

// Each fingerprint once, where it first stands.
JsonResult<std::vector<std::string>> read_selection(JsonReader& reader)
{
    // An empty array gives an empty vector, which differs from the absent selection that means
    // "take by count".
    std::vector<std::string> selection;
    std::unordered_set<std::string> seen;
    TRY(reader.read_array([&]() -> JsonResult<void> {
        auto fingerprint = TRY(reader.read_string());
        // The insert copies the string into the set, so it is still whole when moved into the
        // vector: ["a", "b", "a"] gives a, b.
        if (seen.insert(fingerprint).second)
            selection.push_back(std::move(fingerprint));
        return {};
    }));
    return selection;
}

}

JsonResult<TransferTarget> read_transfer_target(JsonReader& reader)
{
    auto tagged = TRY(reader.read_tagged("internally tagged enum TransferTarget", "kind", target_kind_names));
    // Strings that the chosen kind doesn't use stay empty.
    TransferTarget target;
    // The variant is an index into target_kind_names, so that array and the Kind enumerators must
    // keep one order: "origin" is 2 in both.
    target.kind = static_cast<TransferTarget::Kind>(tagged.variant);
    switch (target.kind) {
    case TransferTarget::Kind::Queue:
        TRY(read_queue_target(tagged.content, target));
        break;
    case TransferTarget::Kind::Exchange:
        TRY(read_exchange_target(tagged.content, target));
        break;
    case TransferTarget::Kind::Origin:
    case TransferTarget::Kind::Discard:
        // Unit variants take their other keys as they come and ignore them.
        TRY(tagged.content.skip_value());
        break;
    }
    return target;
}

JsonResult<TransferInput> read_transfer_input(JsonReader& reader)
{
    // The enumerators are positions in the array below, from Vhost 0 to Target 4; reordering one
    // without the other would store values in the wrong members.
    enum Field : std::size_t { Vhost, Queue, Select, Limit, Target };
    static constexpr std::array fields {
        required_field("vhost"),
        required_field("queue"),
        optional_field("select"),
        optional_field("limit"),
        required_field("target"),
    };
    // A default target has kind Discard, so if "target" became optional, an input without it would
    // ask for its messages to be discarded.
    TransferInput input;
    TRY(reader.read_struct("struct TransferInput", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case Vhost:
            input.vhost = TRY(reader.read_string());
            break;
        case Queue:
            input.queue = TRY(reader.read_string());
            break;
        case Select:
            input.select = TRY(reader.read_optional([&] { return read_selection(reader); }));
            break;
        case Limit:
            input.limit = TRY(reader.read_optional(&JsonReader::read_u64));
            break;
        case Target:
            input.target = TRY(read_transfer_target(reader));
            break;
        }
        return {};
    }));
    return input;
}

std::string transfer_target_text(TransferTarget const& target)
{
    switch (target.kind) {
    case TransferTarget::Kind::Queue:
        return "Queue { queue: " + debug_quoted(target.queue) + " }";
    case TransferTarget::Kind::Exchange:
        return "Exchange { exchange: " + debug_quoted(target.exchange) + ", routing_key: " + debug_quoted(target.routing_key) + " }";
    case TransferTarget::Kind::Origin:
        return "Origin";
    case TransferTarget::Kind::Discard:
        return "Discard";
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return {};
}

JsonValue transfer_result_json(TransferResult const& result)
{
    JsonObject object;
    object.set("done", JsonValue(result.done));
    object.set("skipped", JsonValue(result.skipped));
    object.set("failed", JsonValue(result.failed));
    object.set("missing", JsonValue(result.missing));
    write_bool_field(object, "cancelled", result.cancelled);
    return object;
}

JsonValue transfer_progress_json(std::string const& execution_id, std::uint64_t done, std::uint64_t total)
{
    JsonObject object;
    write_str_field(object, "executionId", execution_id);
    object.set("done", JsonValue(done));
    object.set("total", JsonValue(total));
    return object;
}

}
