// read_stream and cancel_task through velmora-invoke, against the test node's stream queues.
#include "foundation/encoding/base64.h"
#include "foundation/json/writer.h"
#include "support/amqp_test_client.h"
#include "support/loopback_http_stub.h"
#include "support/session_invoke.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace velmora {
namespace {

using namespace test_support;
using namespace std::chrono_literals;

// Each test works with at most one stream at a time, and m_stream is the link between the helpers:
// stream_with sets it, the read helpers send it as the queue, consumer_listed looks for it, and
// TearDown deletes whatever it names at the end. A test that changes m_stream by hand redirects
// all of these.
class ReadStreamTest : public BrokerInvokeTest {
protected:
    void TearDown() override
    {
        // googletest runs TearDown even after a set-up that skipped or failed, so the peer may be
        // null here. An empty name means that there is no stream to delete.
        if (m_peer && !m_stream.empty()) {
            EXPECT_TRUE(delete_queue(peer(), "/", m_stream));
        }
    }

    // A fresh stream holding messages "m0", "m1", ... published one at a time.
    std::string stream_with(std::size_t messages)
    {
        // The name is stored before the broker is asked for anything, so TearDown still deletes
        // the stream if a publish below goes wrong.
        m_stream = unique_name("read-stream");
        AmqpTestClient client(peer());
        // These checks are EXPECT because ASSERT can't be used in a function that returns a value.
        // After a failure the helper carries on and the test body still runs.
        EXPECT_TRUE(client.connected()) << client.failure();
        EXPECT_TRUE(client.declare_queue(m_stream, QueueType::Stream));
        for (std::size_t index = 0; index < messages; ++index)
            EXPECT_TRUE(client.publish("", m_stream, fmt::format("m{}", index)));
        return m_stream;
    }

    // Kept apart from read() for the cancel test, which must choose the execution id itself and
    // send the request without waiting for its answer.
    JsonObject read_arguments(std::string_view session, std::string_view execution, JsonValue offset, std::uint16_t count) const
    {
        return with({}, { { "sessionId", session }, { "executionId", execution }, { "vhost", "/" }, { "queue", m_stream }, { "offset", std::move(offset) },
                            { "count", count } });
    }

    // Every call gets its own execution id, so reads within a test never share a task entry.
    // Without a truncate value the key is left out of the arguments altogether, and that is how
    // the command's default cut gets tested.
    JsonValue read(std::string_view session, JsonValue offset, std::uint16_t count, std::optional<std::uint32_t> truncate = std::nullopt)
    {
        auto arguments = read_arguments(session, unique_name("execution"), std::move(offset), count);
        if (truncate)
            arguments.set("truncate", *truncate);
        return call("read_stream", std::move(arguments));
    }

    // The offset argument is an object tagged by "kind". "first", "last" and "next" stand alone,
    // while "offset" and "timestamp" also carry a "value", which is what the second overload is
    // for.
    static JsonValue kind(std::string_view name) { return JsonValue::object({ { "kind", name } }); }
    static JsonValue kind(std::string_view name, JsonValue value) { return JsonValue::object({ { "kind", name }, { "value", std::move(value) } }); }

    static std::vector<std::string> payloads(JsonValue const& records)
    {
        std::vector<std::string> found;
        for (auto const& record : records.as_array())
            found.push_back(member(record, "payload").as_string());
        return found;
    }

    // Expects every record to carry an integer offset that fits in 64 signed bits, since the
    // converted value is dereferenced straight away.
    static std::vector<std::int64_t> offsets(JsonValue const& records)
    {
        std::vector<std::int64_t> found;
        for (auto const& record : records.as_array())
            found.push_back(*member(record, "offset").as_number().as_signed());
        return found;
    }

    // Waits (up to a minute: the broker's listing lags behind) until the broker lists the read's consumer on the
    // stream; by then the read has registered its task.
    bool consumer_listed() const
    {
        // 1200 turns of 50 ms make the minute; the time taken by the requests themselves comes on
        // top.
        for (int turn = 0; turn < 1200; ++turn) {
            // %2F is the vhost "/" percent-encoded, because it has to travel as a single path
            // segment.
            auto const reply = management_call(peer(), "GET", "/api/consumers/%2F");
            auto parsed = parse_json(reply.body);
            // A reply that doesn't parse, or isn't an array, counts as "not listed yet" and is
            // simply asked for again.
            if (!parsed.is_error() && parsed.value().is_array()) {
                for (auto const& consumer : parsed.value().as_array()) {
                    // The tag is a fixed text, so on its own it would also match a read of some
                    // other stream. The queue's name narrows it down to this test's read.
                    if (member(consumer, "consumer_tag") == JsonValue("velmora-stream") && member(member(consumer, "queue"), "name") == JsonValue(m_stream))
                        return true;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        // A timeout is reported, not asserted, so that the caller can still cancel the read and
        // join its thread before it fails.
        return false;
    }

    std::string m_stream;
};

// The first read supplies the offsets that the later ones are compared with, so the test never
// assumes which number the broker gives the first message.
TEST_F(ReadStreamTest, ReadsFromEachKindOfOffset)
{
    stream_with(5);
    auto const session = connected(save(admin_input("streams")));

    // The count is an upper limit: 50 are asked for, five exist, and the read still answers
    // normally with the five.
    auto const all = ok(read(session, kind("first"), 50));
    ASSERT_EQ(payloads(all), (std::vector<std::string> { "m0", "m1", "m2", "m3", "m4" }));
    auto const all_offsets = offsets(all);
    // Offsets must rise by exactly one per message: if the first were 0, the one at index 3 would
    // have to be 3.
    for (std::size_t index = 1; index < all_offsets.size(); ++index)
        EXPECT_EQ(all_offsets[index], all_offsets[0] + static_cast<std::int64_t>(index));
    // Comparing whole lists fixes the order of the keys as well as their names.
    EXPECT_EQ(keys_of(all.as_array()[0]),
        (std::vector<std::string> { "payload_bytes", "redelivered", "exchange", "routing_key", "properties", "payload", "payload_encoding", "fingerprint", "offset" }));

    auto const first = ok(read(session, kind("first"), 1));
    EXPECT_EQ(offsets(first), std::vector<std::int64_t> { all_offsets[0] });

    // The starting offset is inclusive: beginning at the third message's offset returns "m2"
    // itself and the two after it.
    auto const from_offset = ok(read(session, kind("offset", all_offsets[2]), 10));
    EXPECT_EQ(payloads(from_offset), (std::vector<std::string> { "m2", "m3", "m4" }));
    EXPECT_EQ(offsets(from_offset), (std::vector<std::int64_t> { all_offsets[2], all_offsets[3], all_offsets[4] }));

    // Timestamp 0 is the Unix epoch, earlier than any message here, so this read must match the
    // one from "first".
    auto const from_epoch = ok(read(session, kind("timestamp", 0), 10));
    EXPECT_EQ(offsets(from_epoch), all_offsets);

    // "last" starts at the last chunk; whatever it holds ends with the last message.
    auto const last = ok(read(session, kind("last"), 10));
    // This has to be an ASSERT, because back() on an empty vector is undefined. How many messages
    // come before "m4" depends on how the broker grouped them, so only the end is checked.
    ASSERT_FALSE(last.as_array().empty());
    EXPECT_EQ(payloads(last).back(), "m4");

    // Nobody writes: the first window passes without a delivery.
    EXPECT_EQ(ok(read(session, kind("next"), 10)), JsonValue(JsonArray()));

    // A count of zero is a valid request and gives an empty array, even though the stream holds
    // messages.
    EXPECT_EQ(ok(read(session, kind("first"), 0)), JsonValue(JsonArray()));

    // With truncate at 1, "m0" and "m1" both shrink to "m", while payload_bytes goes on reporting
    // the uncut size of 2.
    auto const cut = ok(read(session, kind("first"), 2, 1));
    EXPECT_EQ(payloads(cut), (std::vector<std::string> { "m", "m" }));
    EXPECT_EQ(member(cut.as_array()[0], "payload_bytes"), JsonValue(2));

    // None of these wrote a line.
    EXPECT_TRUE(starting_with(log_lines(), "WARN  [logging] read_stream").empty());
}

TEST_F(ReadStreamTest, PayloadsAreCutToTheCallsTruncateAndOffsetsPassAsTheyAre)
{
    stream_with(0);
    // Longer than the 50000 bytes kept when the call gives no truncate, so the default cut shows
    // too.
    std::string const long_text(60000, 'a');
    // Nine two-byte UTF-8 characters, 18 bytes in all. A cut at 16 falls between two characters,
    // but a cut at 17 would split the ninth and has to step back to 16.
    std::string const accents = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    std::string binary(20, '\0');
    // Runs from 0xFF down to 0xEC. The byte 0xFF never occurs in UTF-8, so the body can't pass for
    // text, however short it is cut.
    for (std::size_t index = 0; index < binary.size(); ++index)
        binary[index] = static_cast<char>(0xFF - index);
    {
        AmqpTestClient client(peer());
        ASSERT_TRUE(client.connected()) << client.failure();
        // The records come back in this order, and the expected lists of each case are matched to
        // it by position.
        for (auto const& body : { long_text, accents, binary })
            ASSERT_TRUE(client.publish("", m_stream, body));
    }
    auto const session = connected(save(admin_input("truncate")));
    struct Case {
        char const* name;
        std::optional<std::uint32_t> truncate;
        std::vector<std::string> payloads;
        std::vector<std::string> encodings;
    };
    // The limit applies to the raw bytes, before encoding: 16 bytes of the binary body become 24
    // base64 characters, so an encoded payload may be longer than truncate.
    Case const cases[] = {
        { "absent: 50000", std::nullopt, { long_text.substr(0, 50000), accents, base64_encode(binary) }, { "string", "string", "base64" } },
        // 16 bytes: the accents are cut back to a character boundary, the binary body is base64 of its first 16.
        { "16", 16, { long_text.substr(0, 16), accents.substr(0, 16), base64_encode(binary.substr(0, 16)) }, { "string", "string", "base64" } },
        { "17", 17, { long_text.substr(0, 17), accents.substr(0, 16), base64_encode(binary.substr(0, 17)) }, { "string", "string", "base64" } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto const records = ok(read(session, kind("first"), 3, test.truncate));
        ASSERT_EQ(records.as_array().size(), 3u) << write_json(records);
        EXPECT_EQ(payloads(records), test.payloads);
        std::vector<std::string> encodings;
        for (auto const& record : records.as_array())
            encodings.push_back(member(record, "payload_encoding").as_string());
        EXPECT_EQ(encodings, test.encodings);
        // The full length is reported whatever the cut, which lets a caller tell that a payload
        // was shortened.
        EXPECT_EQ(member(records.as_array()[0], "payload_bytes"), JsonValue(60000));
    }

    // What an offset of -1 selects is the broker's affair; the read passes it on and answers normally.
    auto const negative = read(session, kind("offset", -1), 3);
    EXPECT_TRUE(ok(negative).is_array()) << write_json(negative);
    EXPECT_TRUE(problems(log_lines()).empty());
}

TEST_F(ReadStreamTest, CancelEndsTheReadWithWhatItCollected)
{
    stream_with(0);
    auto const session = connected(save(admin_input("cancel")));
    // A steady trickle keeps the read's windows from running out, so only its count (far off) or a cancel ends it.
    std::atomic<bool> trickling { true };
    // Written only by the trickle thread, and raised only after a publish succeeds, so the payload
    // numbers have no gaps. The check on neighbouring records at the end relies on this.
    std::atomic<int> published { 0 };
    // The thread publishes through a client of its own, and its loop also ends at the first failed
    // publish.
    std::thread trickle([&] {
        AmqpTestClient client(peer());
        while (trickling && client.publish("", m_stream, fmt::format("t{}", published.load()))) {
            ++published;
            std::this_thread::sleep_for(50ms);
        }
    });
    auto const execution = unique_name("execution");
    // send() returns before the answer is there, which leaves this thread free to cancel; read()
    // would block until the read ended. At one message per 50 ms, 1000 messages take at least 50
    // seconds.
    auto const reading = invoke().send("read_stream", JsonValue(read_arguments(session, execution, kind("next"), 1000)));
    ASSERT_TRUE(reading);
    // Listed by the broker means registered: the read registers before it connects.
    bool const listed = consumer_listed();
    // Sent even if the consumer was never listed, because the wait for the answer below needs the
    // read to end. Its own answer is null.
    EXPECT_EQ(ok(call("cancel_task", with({}, { { "executionId", execution } }))), JsonValue());
    // A cancelled read succeeds: it answers with its records, not with an error.
    auto const records = ok(invoke().answer(*reading));
    // The thread is stopped and joined before the ASSERTs that follow. A failed ASSERT returns
    // from the test, and destroying a thread that is still joinable terminates the process.
    trickling = false;
    trickle.join();
    ASSERT_TRUE(listed);
    ASSERT_TRUE(records.is_array());
    EXPECT_LT(records.as_array().size(), 1000u);
    // What was collected is the trickle's, in order, without gaps.
    auto const collected = payloads(records);
    // "next" may begin at any number, so neighbours are compared instead of fixed values: "t8" has
    // to follow "t7". With no record or only one, there is nothing to compare.
    for (std::size_t index = 1; index < collected.size(); ++index)
        EXPECT_EQ(std::stoi(collected[index].substr(1)), std::stoi(collected[index - 1].substr(1)) + 1);
    // The entry is gone with the read: cancelling again, or an id never used, changes nothing and fails nothing.
    EXPECT_EQ(ok(call("cancel_task", with({}, { { "executionId", execution } }))), JsonValue());
    EXPECT_EQ(ok(call("cancel_task", with({}, { { "executionId", "never-registered" } }))), JsonValue());
    EXPECT_TRUE(problems(log_lines()).empty());
}

// The first two reads are refused before any AMQP connection and must leave no warning. The third
// gets as far as the broker, and its failure is the one that is logged.
TEST_F(ReadStreamTest, RefusalsAndFailures)
{
    stream_with(1);
    auto off_input = admin_input("amqp off");
    off_input.set("amqp", JsonValue::object({ { "enabled", false }, { "port", peer().amqp_port } }));
    auto const off = connected(save(std::move(off_input)));
    EXPECT_EQ(error(read(off, kind("first"), 1)),
        "invalid input: This needs AMQP access, which is off for this connection. Turn it on in the connection's Advanced settings.");
    EXPECT_EQ(error(read("no-such-session", kind("first"), 1)), "session no-such-session is not connected");

    auto const session = connected(save(admin_input("failures")));
    // read() takes its queue from m_stream, so the next call asks for a queue that was never
    // declared.
    m_stream = unique_name("no-such-stream");
    auto const missing = error(read(session, kind("first"), 1));
    // Only the start is compared, as the rest is the broker's own wording.
    EXPECT_TRUE(missing.starts_with("AMQP: server channel error 404: NOT_FOUND")) << missing;
    m_stream.clear();

    auto const lines = log_lines();
    auto const warnings = problems(lines);
    ASSERT_EQ(warnings.size(), 1u) << fmt::format("{}", fmt::join(lines, "\n"));
    // The log line repeats the returned error text in full after a fixed prefix.
    EXPECT_EQ(warnings[0], "WARN  [logging] read_stream failed: " + missing);
}

TEST_F(ReadStreamTest, OverTlsWithTheProfilesCa)
{
    stream_with(2);
    auto input = admin_input("amqps");
    // TLS for the stream is switched on by the amqp section's own flag. The tls section below
    // stays off, yet it supplies the CA file.
    input.set("amqp", JsonValue::object({ { "enabled", true }, { "host", "localhost" }, { "port", peer().amqps_port }, { "tls", true } }));
    input.set("tls", JsonValue::object({ { "enabled", false }, { "caFile", peer().tls_ca.string() } }));
    auto const session = connected(save(std::move(input)));
    EXPECT_EQ(payloads(ok(read(session, kind("first"), 5))), (std::vector<std::string> { "m0", "m1" }));
}

// The test node's management API has no certificate login, so a stub answers the session's opening calls; the
// stream is read from the real node over AMQPS with EXTERNAL.
TEST_F(ReadStreamTest, WithAClientCertificateOverExternal)
{
    stream_with(1);
    // Created before the profile, which needs its port.
    LoopbackHttpStub management(LoopbackHttpStub::Mode::Answer, 200, "{}");
    auto input = with({}, {
        { "name", "certificate" },
        { "source", JsonValue::object({ { "kind", "manual" }, { "host", "127.0.0.1" }, { "port", management.port() } }) },
        { "username", peer().cert_user },
        { "auth", "x509" },
        { "amqp", JsonValue::object({ { "enabled", true }, { "host", "localhost" }, { "port", peer().amqps_port }, { "tls", true } }) },
        { "tls", JsonValue::object({ { "enabled", false }, { "caFile", peer().tls_ca.string() }, { "certFile", peer().tls_client_cert.string() },
                     { "keyFile", peer().tls_client_key.string() } }) },
    });
    auto const session = connected(save(std::move(input)));
    EXPECT_EQ(payloads(ok(read(session, kind("first"), 5))), std::vector<std::string> { "m0" });
}

// The offset argument's reader: its texts are the argument reader's, and nothing reaches the broker.
TEST_F(SessionInvokeTest, ReadStreamOffsetArgumentTexts)
{
    struct Case {
        JsonValue offset;
        std::string_view text;
    };
    // Covers a wrong tag, a missing tag, a missing value and wrong types. The two numeric kinds
    // differ: "offset" is signed, so -1 gets past this reader, while "timestamp" is unsigned and
    // refuses it.
    Case const cases[] = {
        { JsonValue::object({ { "kind", "middle" } }),
            "invalid args `offset` for command `read_stream`: unknown variant `middle`, expected one of `first`, `last`, `next`, `offset`, `timestamp`" },
        { JsonValue::object({}), "invalid args `offset` for command `read_stream`: missing field `kind`" },
        { JsonValue::object({ { "kind", "offset" } }), "invalid args `offset` for command `read_stream`: missing field `value`" },
        { JsonValue::object({ { "kind", "offset" }, { "value", "7" } }), "invalid args `offset` for command `read_stream`: invalid type: string \"7\", expected i64" },
        { JsonValue::object({ { "kind", "timestamp" }, { "value", -1 } }), "invalid args `offset` for command `read_stream`: invalid value: integer `-1`, expected u64" },
        { JsonValue("first"), "invalid args `offset` for command `read_stream`: invalid type: string \"first\", expected internally tagged enum StreamOffset" },
    };
    // No session "s" exists, yet each answer complains about the offset: arguments are read before
    // the session is looked up.
    for (auto const& entry : cases) {
        auto const answer = call("read_stream",
            with({}, { { "sessionId", "s" }, { "executionId", "e" }, { "vhost", "/" }, { "queue", "q" }, { "offset", entry.offset }, { "count", 1 } }));
        EXPECT_EQ(member(answer, "error"), JsonValue(std::string(entry.text)));
    }
    // 65536 is one more than a u16 can hold. The arguments are written out here because the
    // fixture helper's count parameter is itself 16 bits wide and couldn't carry it.
    EXPECT_EQ(member(call("read_stream",
                         with({}, { { "sessionId", "s" }, { "executionId", "e" }, { "vhost", "/" }, { "queue", "q" }, { "offset", JsonValue::object({ { "kind", "first" } }) },
                                      { "count", 65536 } })),
                  "error"),
        JsonValue("invalid args `count` for command `read_stream`: invalid value: integer `65536`, expected u16"));
    EXPECT_EQ(member(call("cancel_task", {}), "error"), JsonValue("command cancel_task missing required key executionId"));
}

}
}
