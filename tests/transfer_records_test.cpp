// The transfer's records: reading the `input` argument and its target, the target's log form, and the key order
// of the result and of the progress event.
#include "rmq/transfer/transfer_records.h"

#include "foundation/json/writer.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Kind = TransferTarget::Kind;
using Strings = std::vector<std::string>;

// Checks the transfer records in both directions: JSON text is parsed and read into a
// TransferInput, while targets, results and progress are turned back into text. The input tests
// are table driven, with each row going through read_input and then being compared either field by
// field or against an exact error message. The output tests compare whole strings, so a change in
// key order, spacing, escaping or number format fails them. The tests share no mutable state and
// can run in any order.
constexpr auto u64_max = std::numeric_limits<std::uint64_t>::max();

// The command reads `input` out of its already parsed arguments, so messages carry no position.
JsonResult<TransferInput> read_input(std::string_view text)
{
    // The text becomes a JSON value first and the reader walks that value, so by then offsets into
    // the text are gone. That is why the expected messages below can be compared whole, without a
    // line or column suffix.
    auto reader = JsonReader::from_value(test_support::parse(text));
    return read_transfer_input(reader);
}

// Builds the aggregate by position, so the parameters must follow the field order of
// TransferTarget. Strings left out become empty, which is also what the reader must leave in the
// fields a kind does not use.
TransferTarget target(Kind kind, std::string queue = {}, std::string exchange = {}, std::string routing_key = {})
{
    return TransferTarget { kind, std::move(queue), std::move(exchange), std::move(routing_key) };
}

struct AcceptCase {
    char const* name;
    char const* text;
    std::string vhost;
    std::string queue;
    // Absent and empty differ here: nullopt means no selection was given, while an empty list is a
    // selection of nothing. A limit likewise keeps nullopt apart from 0.
    std::optional<Strings> select;
    std::optional<std::uint64_t> limit;
    TransferTarget target;
};

TEST(TransferRecords, ReadsInputsWithKeysInAnyOrderIgnoringUnknownOnes)
{
    // The rows pin down the lenient side of the reader. Null counts as absent for select and
    // limit, and `kind` may come after the fields it governs, so the target can't be decoded
    // strictly in key order. Repeated fingerprints keep their first position: b, a, b, c, a
    // becomes b, a, c.
    AcceptCase const cases[] = {
        { "select and limit absent", R"({"vhost":"/","queue":"q","target":{"kind":"discard"}})", "/", "q", std::nullopt, std::nullopt, target(Kind::Discard) },
        { "select and limit null", R"({"vhost":"/","queue":"q","select":null,"limit":null,"target":{"kind":"origin"}})", "/", "q", std::nullopt, std::nullopt, target(Kind::Origin) },
        { "keys reordered, kind last, unknown keys", R"({"target":{"queue":"dest","extra":[1],"kind":"queue"},"colour":"red","limit":7,"queue":"q","vhost":"v"})", "v", "q", std::nullopt, 7,
            target(Kind::Queue, "dest") },
        { "limit 0", R"({"vhost":"/","queue":"q","limit":0,"target":{"kind":"discard"}})", "/", "q", std::nullopt, 0, target(Kind::Discard) },
        { "largest limit", R"({"vhost":"/","queue":"q","limit":18446744073709551615,"target":{"kind":"discard"}})", "/", "q", std::nullopt, u64_max, target(Kind::Discard) },
        { "duplicate fingerprints once, in first place", R"({"vhost":"/","queue":"q","select":["b","a","b","c","a"],"target":{"kind":"discard"}})", "/", "q", Strings { "b", "a", "c" },
            std::nullopt, target(Kind::Discard) },
        { "empty selection is a selection", R"({"vhost":"/","queue":"q","select":[],"target":{"kind":"discard"}})", "/", "q", Strings {}, std::nullopt, target(Kind::Discard) },
        { "exchange target", R"({"vhost":"/","queue":"q","target":{"routingKey":"k","kind":"exchange","exchange":"x"}})", "/", "q", std::nullopt, std::nullopt,
            target(Kind::Exchange, "", "x", "k") },
        { "default exchange with empty routing key", R"({"vhost":"/","queue":"q","target":{"kind":"exchange","exchange":"","routingKey":""}})", "/", "q", std::nullopt, std::nullopt,
            target(Kind::Exchange, "", "", "") },
        { "keys a variant doesn't use", R"({"vhost":"/","queue":"q","target":{"exchange":5,"kind":"queue","routingKey":null,"queue":"d"}})", "/", "q", std::nullopt, std::nullopt,
            target(Kind::Queue, "d") },
        { "unit variant with other keys", R"({"vhost":"/","queue":"q","target":{"queue":1,"kind":"origin","exchange":{}}})", "/", "q", std::nullopt, std::nullopt, target(Kind::Origin) },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto read = read_input(row.text);
        // Stops the test on an unexpected error, since value() below needs a successful read; the
        // streamed message then says why the row was refused.
        ASSERT_FALSE(read.is_error()) << read.error().to_string();
        auto const& input = read.value();
        EXPECT_EQ(input.vhost, row.vhost);
        EXPECT_EQ(input.queue, row.queue);
        // Comparing the optionals themselves makes nullopt unequal to an empty list, so mixing up
        // the two fails the test.
        EXPECT_EQ(input.select, row.select);
        EXPECT_EQ(input.limit, row.limit);
        // All four fields are compared whatever the kind, so values for unused keys must not leak
        // in. With kind `queue`, an `exchange` of 5 and a null `routingKey` are neither refused
        // nor stored: both strings stay empty.
        EXPECT_EQ(input.target.kind, row.target.kind);
        EXPECT_EQ(input.target.queue, row.target.queue);
        EXPECT_EQ(input.target.exchange, row.target.exchange);
        EXPECT_EQ(input.target.routing_key, row.target.routing_key);
    }
}

struct RefuseCase {
    char const* name;
    char const* text;
    char const* message;
};

TEST(TransferRecords, RefusesMalformedInputs)
{
    // The number rows show that the written form decides, not just the value: 3.0 and 1e3 are
    // whole but are refused as floating point. 18446744073709551616 is one above the largest u64,
    // so it is read as a double and reported in rounded form as 18446744073709552000.0. A negative
    // integer has the right type but is out of range, hence "invalid value" instead of "invalid
    // type".
    RefuseCase const cases[] = {
        { "negative limit", R"({"vhost":"/","queue":"q","limit":-1,"target":{"kind":"discard"}})", "invalid value: integer `-1`, expected u64" },
        { "limit with a fraction", R"({"vhost":"/","queue":"q","limit":2.5,"target":{"kind":"discard"}})", "invalid type: floating point `2.5`, expected u64" },
        { "limit with a decimal point", R"({"vhost":"/","queue":"q","limit":3.0,"target":{"kind":"discard"}})", "invalid type: floating point `3.0`, expected u64" },
        { "limit with an exponent", R"({"vhost":"/","queue":"q","limit":1e3,"target":{"kind":"discard"}})", "invalid type: floating point `1000.0`, expected u64" },
        { "limit beyond u64", R"({"vhost":"/","queue":"q","limit":18446744073709551616,"target":{"kind":"discard"}})",
            "invalid type: floating point `18446744073709552000.0`, expected u64" },
        { "limit as text", R"({"vhost":"/","queue":"q","limit":"5","target":{"kind":"discard"}})", "invalid type: string \"5\", expected u64" },
        { "exchange without routingKey", R"({"vhost":"/","queue":"q","target":{"kind":"exchange","exchange":"x"}})", "missing field `routingKey`" },
        { "exchange without exchange", R"({"vhost":"/","queue":"q","target":{"kind":"exchange","routingKey":"k"}})", "missing field `exchange`" },
        { "queue target without queue", R"({"vhost":"/","queue":"q","target":{"kind":"queue","exchange":"x"}})", "missing field `queue`" },
        { "unknown kind", R"({"vhost":"/","queue":"q","target":{"kind":"dlq"}})", "unknown variant `dlq`, expected one of `queue`, `exchange`, `origin`, `discard`" },
        { "kind in another case", R"({"vhost":"/","queue":"q","target":{"kind":"Queue","queue":"d"}})", "unknown variant `Queue`, expected one of `queue`, `exchange`, `origin`, `discard`" },
        { "target without kind", R"({"vhost":"/","queue":"q","target":{"queue":"d"}})", "missing field `kind`" },
        { "select element not a string", R"({"vhost":"/","queue":"q","select":["a",1],"target":{"kind":"discard"}})", "invalid type: integer `1`, expected a string" },
        { "select not an array", R"({"vhost":"/","queue":"q","select":"a","target":{"kind":"discard"}})", "invalid type: string \"a\", expected a sequence" },
        { "missing vhost", R"({"queue":"q","target":{"kind":"discard"}})", "missing field `vhost`" },
        { "missing target", R"({"vhost":"/","queue":"q"})", "missing field `target`" },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto read = read_input(row.text);
        // error() is read next, so a row that is wrongly accepted must end the test here.
        ASSERT_TRUE(read.is_error());
        EXPECT_EQ(read.error().to_string(), row.message);
    }
}

TEST(TransferRecords, TargetTextQuotesValuesWithEscapes)
{
    struct {
        TransferTarget target;
        char const* text;
    } const cases[] = {
        { target(Kind::Queue, "orders"), R"(Queue { queue: "orders" })" },
        { target(Kind::Exchange, "", "amq.topic", "a.b"), R"(Exchange { exchange: "amq.topic", routing_key: "a.b" })" },
        { target(Kind::Exchange, "", "", ""), R"(Exchange { exchange: "", routing_key: "" })" },
        { target(Kind::Queue, std::string("a\"b\\c\n\r\t") + '\0' + "\x1b\x7f" + "é"), R"(Queue { queue: "a\"b\\c\n\r\t\0\u{1b}\u{7f}é" })" },
        { target(Kind::Exchange, "", "x\"", "\\k"), R"(Exchange { exchange: "x\"", routing_key: "\\k" })" },
        { target(Kind::Origin, "ignored"), "Origin" },
        { target(Kind::Discard), "Discard" },
    };
    for (auto const& row : cases)
        EXPECT_EQ(transfer_target_text(row.target), row.text);
}

TEST(TransferRecords, ResultAndProgressKeepTheirKeyOrder)
{
    // A default result must start at zero and not cancelled, and its zero counts are still written
    // out.
    EXPECT_EQ(write_json(transfer_result_json(TransferResult {})), R"({"done":0,"skipped":0,"failed":0,"missing":0,"cancelled":false})");
    // Different values in each position make swapped fields visible. The largest u64 must keep all
    // its digits, which a detour through a double would round.
    EXPECT_EQ(write_json(transfer_result_json(TransferResult { 1, 2, 3, u64_max, true })),
        R"({"done":1,"skipped":2,"failed":3,"missing":18446744073709551615,"cancelled":true})");
    EXPECT_EQ(write_json(transfer_progress_json("3f1c-e", 5, u64_max)), R"({"executionId":"3f1c-e","done":5,"total":18446744073709551615})");
    // Compares the characters, not the pointers, so renaming the event fails here.
    EXPECT_STREQ(transfer_progress_event, "transfer-progress");
}

}
}
