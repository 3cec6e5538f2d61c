// Reading a stream: `read_stream` through the command dispatcher (session lookup, AMQP connection on its own
// thread, records with fingerprints, the answer written as JSON) against a minimal rabbitmq-c consumer with the
// same prefetch and manual acknowledgement that only counts deliveries; both read the same stream from "first"
// to its end, connect and close included, in alternating rounds.
//
//   velmora-bench-stream-read ENV_FILE [--messages N] [--size BYTES] [--rounds N]
//
// ENV_FILE is the test peers' env file (scripts/test-peers.sh). Publishes N messages (10,000 by default, 200 bytes
// each) into a stream of its own, prints each round, both medians in messages per second and their ratio.

#include "../plain_amqp.h"
#include "../promise_responder.h"
#include "app/state.h"
#include "commands/dispatch.h"
#include "foundation/json/writer.h"
#include "platform/headless_app.h"
#include "rmq/broker_session.h"

#include <amqp.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

using bench::Broker;
using bench::close_plain;
using bench::open_plain;
using bench::reply_ok;

// Declares the stream and publishes `messages` bodies of `size` bytes with publisher confirms.
bool fill_stream(Broker const& broker, std::string const& stream, int messages, std::size_t size)
{
    auto connection = open_plain(broker);
    if (!connection)
        return false;
    amqp_table_entry_t type { amqp_bytes_view("x-queue-type"), {} };
    type.value.kind = AMQP_FIELD_KIND_UTF8;
    type.value.value.bytes = amqp_bytes_view("stream");
    amqp_table_t arguments { 1, &type };
    amqp_queue_declare(connection, 1, amqp_bytes_view(stream), 0, 1, 0, 0, arguments);
    amqp_confirm_select(connection, 1);
    bool ok = reply_ok(connection, "queue.declare and confirm.select");
    ok = ok && bench::publish_confirmed(connection, stream, messages, size);
    if (!ok)
        std::fprintf(stderr, "publishing into %s failed\n", stream.c_str());
    close_plain(connection);
    return ok;
}

void delete_stream(Broker const& broker, std::string const& stream)
{
    if (auto connection = open_plain(broker)) {
        amqp_queue_delete(connection, 1, amqp_bytes_view(stream), 0, 0);
        close_plain(connection);
    }
}

// The reference: consume from "first" with prefetch = count and manual acknowledgement (never sent, as in the
// command), stopping at `count`; answers the messages seen.
int raw_read(Broker const& broker, std::string const& stream, int count)
{
    auto connection = open_plain(broker);
    if (!connection)
        return 0;
    amqp_basic_qos(connection, 1, 0, static_cast<std::uint16_t>(count), 0);
    amqp_table_entry_t offset { amqp_bytes_view("x-stream-offset"), {} };
    offset.value.kind = AMQP_FIELD_KIND_UTF8;
    offset.value.value.bytes = amqp_bytes_view("first");
    amqp_table_t arguments { 1, &offset };
    amqp_basic_consume(connection, 1, amqp_bytes_view(stream), amqp_bytes_view("bench-raw"), 0, 0, 0, arguments);
    int seen = 0;
    if (reply_ok(connection, "basic.consume")) {
        timeval timeout { 10, 0 };
        while (seen < count) {
            amqp_maybe_release_buffers(connection);
            amqp_envelope_t envelope;
            auto reply = amqp_consume_message(connection, &envelope, &timeout, 0);
            if (reply.reply_type != AMQP_RESPONSE_NORMAL)
                break;
            ++seen;
            amqp_destroy_envelope(&envelope);
        }
    }
    close_plain(connection);
    return seen;
}

struct CommandRead {
    int records { 0 };
    // Of the whole time, how long writing the answer as JSON took.
    double json_seconds { 0 };
};

// Through the dispatcher, as the page calls it; the answer is written as JSON as the bridge does.
CommandRead command_read(HeadlessApp& app, StateRegistry const& registry, std::string const& stream, int count, int round)
{
    auto responder = std::make_shared<bench::PromiseResponder>("read_stream");
    auto answer = responder->answer();
    Invocation invocation { "read_stream",
        JsonValue::object({ { "sessionId", "bench" }, { "executionId", fmt::format("bench-{}", round) }, { "vhost", "/" }, { "queue", stream },
            { "offset", JsonValue::object({ { "kind", "first" } }) }, { "count", count } }),
        responder };
    dispatch_command(app, registry, invocation);
    auto records = answer.get();
    auto const written = Clock::now();
    auto const text = write_json(records);
    CommandRead read;
    read.json_seconds = std::chrono::duration<double>(Clock::now() - written).count();
    if (!text.empty() && records.is_array())
        read.records = static_cast<int>(records.as_array().size());
    return read;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int run(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ENV_FILE [--messages N] [--size BYTES] [--rounds N]\n", argv[0]);
        return 2;
    }
    int messages = 10000;
    std::size_t size = 200;
    int rounds = 5;
    for (int index = 2; index + 1 < argc; index += 2) {
        std::string_view option = argv[index];
        if (option == "--messages")
            messages = std::stoi(argv[index + 1]);
        else if (option == "--size")
            size = static_cast<std::size_t>(std::stoul(argv[index + 1]));
        else if (option == "--rounds")
            rounds = std::stoi(argv[index + 1]);
    }
    if (messages < 1 || messages > 65535) {
        std::fprintf(stderr, "--messages must be 1 to 65535 (read_stream's count is 16-bit)\n");
        return 2;
    }
    auto broker = bench::read_broker(argv[1]);
    if (!broker) {
        std::fprintf(stderr, "can't read the broker from %s\n", argv[1]);
        return 1;
    }
    auto const stream = fmt::format("bench-stream-{:08x}", std::random_device()());
    std::printf("publishing %d messages of %zu bytes into %s ...\n", messages, size, stream.c_str());
    if (!fill_stream(*broker, stream, messages, size)) {
        delete_stream(*broker, stream);
        return 1;
    }

    HeadlessApp app;
    auto state = std::make_shared<AppState>();
    auto session = std::make_shared<BrokerSession>();
    session->profile_name = "bench";
    AmqpInputs inputs;
    inputs.host = broker->host;
    inputs.port = broker->port;
    inputs.user_name = broker->user;
    inputs.password = broker->password;
    session->amqp = inputs;
    state->session_map.insert("bench", session);
    StateRegistry registry { state, nullptr };

    std::vector<double> command_rates;
    std::vector<double> answer_rates;
    std::vector<double> raw_rates;
    bool complete = true;
    auto measure = [&](bool command, int round) {
        auto const start = Clock::now();
        CommandRead read;
        if (command)
            read = command_read(app, registry, stream, messages, round);
        else
            read.records = raw_read(*broker, stream, messages);
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        double const rate = read.records / seconds;
        std::printf("  round %d %-12s %6d messages in %7.1f ms: %9.0f msg/s", round, command ? "read_stream" : "rabbitmq-c", read.records, seconds * 1000, rate);
        if (command) {
            std::printf(" (%.1f ms of it writing the answer as JSON)", read.json_seconds * 1000);
            answer_rates.push_back(read.records / (seconds - read.json_seconds));
        }
        std::printf("\n");
        if (read.records != messages)
            complete = false;
        (command ? command_rates : raw_rates).push_back(rate);
    };
    // One untimed read each warms the broker's stream reader and the page cache.
    raw_read(*broker, stream, messages);
    command_read(app, registry, stream, messages, 0);
    for (int round = 1; round <= rounds; ++round) {
        bool const command_first = round % 2 == 1;
        measure(command_first, round);
        measure(!command_first, round);
    }
    delete_stream(*broker, stream);

    double const command_median = median(command_rates);
    double const answer_median = median(answer_rates);
    double const raw_median = median(raw_rates);
    auto const ratio = [&](double rate) { return raw_median > 0 ? rate / raw_median : 0; };
    std::printf("median read_stream, answer written as JSON: %.0f msg/s\n", command_median);
    std::printf("median read_stream, up to its answer:       %.0f msg/s\n", answer_median);
    std::printf("median rabbitmq-c:                          %.0f msg/s\n", raw_median);
    std::printf("ratio read_stream / rabbitmq-c: %.2f with the JSON text, %.2f up to the answer (goal >= 0.90)\n", ratio(command_median), ratio(answer_median));
    if (!complete) {
        std::fprintf(stderr, "some reads did not see all %d messages\n", messages);
        return 1;
    }
    return 0;
}

}
}

int main(int argc, char** argv)
{
    return velmora::run(argc, argv);
}
