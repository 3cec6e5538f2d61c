// Moving a queue's messages to another queue three ways, connect and close included on every side, in rounds
// whose order rotates: `transfer_messages` through the command dispatcher (session lookup, its own AMQP
// connection, consume channel plus confirm-mode publish channel, source acknowledged after each confirm); the
// broker's own dynamic shovel (ack-mode "on-confirm", src-delete-after "queue-length"), timed from its PUT until
// the destination holds every message and the shovel has removed itself; and a minimal rabbitmq-c loop with a
// prefetch of 500 and at most 500 unconfirmed copies. Before each timed move the source is filled anew and the
// destination emptied (not timed).
//
//   velmora-bench-transfer ENV_FILE [--messages N] [--size BYTES] [--rounds N] [--window N] [--prefetch N]
//                                   [--shovel-uri network|direct]
//
// ENV_FILE is the test peers' env file (scripts/test-peers.sh). Defaults: 20,000 persistent messages of 64 bytes,
// 5 rounds, window and prefetch 500, the shovel connecting over TCP like the other two ("direct" gives it the node's internal
// connection instead). Prints each round, the medians in messages per second and the throughput ratios.

#include "../plain_amqp.h"
#include "../promise_responder.h"
#include "app/state.h"
#include "commands/dispatch.h"
#include "foundation/encoding/percent.h"
#include "foundation/json/writer.h"
#include "platform/headless_app.h"
#include "rmq/broker_session.h"

#include <amqp.h>
#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

using bench::Broker;
using bench::close_plain;
using bench::open_plain;
using bench::reply_ok;

// Ready messages of a queue by a passive declare on channel 1; nothing when the declare fails (which closes
// the channel, so the caller gives up on the connection).
std::optional<std::uint32_t> queue_depth(amqp_connection_state_t connection, std::string const& queue)
{
    auto* declared = amqp_queue_declare(connection, 1, amqp_bytes_view(queue), 1, 0, 0, 0, amqp_empty_table);
    if (!reply_ok(connection, "passive queue.declare") || !declared)
        return std::nullopt;
    return declared->message_count;
}

// Declares both durable classic queues; called once per run.
bool declare_queues(Broker const& broker, std::string const& source, std::string const& destination)
{
    auto connection = open_plain(broker);
    if (!connection)
        return false;
    amqp_table_entry_t type { amqp_bytes_view("x-queue-type"), {} };
    type.value.kind = AMQP_FIELD_KIND_UTF8;
    type.value.value.bytes = amqp_bytes_view("classic");
    amqp_table_t arguments { 1, &type };
    bool ok = true;
    for (auto const* queue : { &source, &destination }) {
        amqp_queue_declare(connection, 1, amqp_bytes_view(*queue), 0, 1, 0, 0, arguments);
        ok = ok && reply_ok(connection, "queue.declare");
    }
    close_plain(connection);
    return ok;
}

void delete_queues(Broker const& broker, std::string const& source, std::string const& destination)
{
    if (auto connection = open_plain(broker)) {
        amqp_queue_delete(connection, 1, amqp_bytes_view(source), 0, 0);
        amqp_queue_delete(connection, 1, amqp_bytes_view(destination), 0, 0);
        close_plain(connection);
    }
}

// Empties both queues, publishes `messages` persistent bodies of `size` bytes into the source with publisher
// confirms and checks the depths the next move starts from.
bool prepare(Broker const& broker, std::string const& source, std::string const& destination, int messages, std::size_t size)
{
    auto connection = open_plain(broker);
    if (!connection)
        return false;
    amqp_queue_purge(connection, 1, amqp_bytes_view(source));
    amqp_queue_purge(connection, 1, amqp_bytes_view(destination));
    amqp_confirm_select(connection, 1);
    bool ok = reply_ok(connection, "queue.purge and confirm.select");
    ok = ok && bench::publish_confirmed(connection, source, messages, size);
    if (ok) {
        auto const filled = queue_depth(connection, source);
        auto const emptied = filled ? queue_depth(connection, destination) : std::nullopt;
        ok = filled && emptied && *filled == static_cast<std::uint32_t>(messages) && *emptied == 0;
        if (!ok)
            std::fprintf(stderr, "after filling, source holds %d and destination %d (wanted %d and 0)\n", filled ? static_cast<int>(*filled) : -1,
                emptied ? static_cast<int>(*emptied) : -1, messages);
    }
    if (!ok)
        std::fprintf(stderr, "filling %s failed\n", source.c_str());
    close_plain(connection);
    return ok;
}

// Where the messages are after a move: source and destination depths.
std::optional<std::pair<std::uint32_t, std::uint32_t>> depths(Broker const& broker, std::string const& source, std::string const& destination)
{
    auto connection = open_plain(broker);
    if (!connection)
        return std::nullopt;
    auto const in_source = queue_depth(connection, source);
    auto const in_destination = in_source ? queue_depth(connection, destination) : std::nullopt;
    close_plain(connection);
    if (!in_source || !in_destination)
        return std::nullopt;
    return std::pair { *in_source, *in_destination };
}

// ---- transfer_messages --------------------------------------------------------------------------------

// As the page calls it; answers the result's `done` (0 when the command failed).
std::uint64_t command_transfer(HeadlessApp& app, StateRegistry const& registry, std::string const& source, std::string const& destination, int round)
{
    auto responder = std::make_shared<bench::PromiseResponder>("transfer_messages");
    auto answer = responder->answer();
    auto target = JsonValue::object({ { "kind", "queue" }, { "queue", destination } });
    auto input = JsonValue::object({ { "vhost", "/" }, { "queue", source }, { "target", std::move(target) } });
    Invocation invocation { "transfer_messages",
        JsonValue::object({ { "sessionId", "bench" }, { "executionId", fmt::format("bench-transfer-{}", round) }, { "input", std::move(input) } }), responder };
    dispatch_command(app, registry, invocation);
    auto const result = answer.get();
    if (!result.is_object())
        return 0;
    auto const& fields = result.as_object();
    auto const* done = fields.find("done");
    auto const* failed = fields.find("failed");
    if (failed && failed->is_number() && failed->as_number().as_unsigned().value_or(0) > 0)
        std::fprintf(stderr, "transfer_messages: %s\n", write_json(result).c_str());
    if (!done || !done->is_number())
        return 0;
    return done->as_number().as_unsigned().value_or(0);
}

// ---- the broker's dynamic shovel ----------------------------------------------------------------------

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One management API call; the HTTP status, or 0 when the request itself failed.
long management(Broker const& broker, char const* method, std::string const& path, std::string const& body = {})
{
    CURL* easy = curl_easy_init();
    if (!easy)
        return 0;
    auto const url = fmt::format("http://{}:{}/api/{}", broker.host, broker.http_port, path);
    std::string answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(easy, CURLOPT_USERNAME, broker.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, broker.password.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &append_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    if (!body.empty())
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    long status = 0;
    if (curl_easy_perform(easy) == CURLE_OK)
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400 && status != 404)
        std::fprintf(stderr, "%s %s: HTTP %ld %s\n", method, path.c_str(), status, answer.c_str());
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return status;
}

// How the shovel reaches the node: over TCP like the other two, or the node's internal connection.
std::string shovel_uri(Broker const& broker, bool direct)
{
    if (direct)
        return "amqp://";
    return fmt::format("amqp://{}:{}@{}:{}/%2F", percent_encode(broker.user), percent_encode(broker.password), broker.host, broker.port);
}

// From the PUT until the destination holds `messages` (a passive declare every `poll`) and the shovel's
// parameter is gone; answers the messages seen at the destination (0 on failure or after `limit`).
std::uint64_t shovel_transfer(Broker const& broker, std::string const& uri, std::string const& name, std::string const& source,
    std::string const& destination, int messages, Clock::time_point& start)
{
    using namespace std::chrono_literals;
    constexpr auto poll = 5ms;
    constexpr auto limit = 120s;
    auto watcher = open_plain(broker);
    if (!watcher)
        return 0;
    auto const path = fmt::format("parameters/shovel/%2F/{}", percent_encode(name));
    auto const value = JsonValue::object({ { "src-protocol", "amqp091" }, { "src-uri", uri }, { "src-queue", source }, { "dest-protocol", "amqp091" },
        { "dest-uri", uri }, { "dest-queue", destination }, { "ack-mode", "on-confirm" }, { "src-delete-after", "queue-length" } });
    auto const body = write_json(JsonValue::object({ { "value", value } }));
    start = Clock::now();
    auto const put = management(broker, "PUT", path, body);
    std::uint64_t arrived = 0;
    bool gone = false;
    if (put == 201 || put == 204) {
        while (Clock::now() - start < limit) {
            if (arrived < static_cast<std::uint64_t>(messages)) {
                auto const depth = queue_depth(watcher, destination);
                if (!depth)
                    break;
                arrived = *depth;
            }
            if (arrived >= static_cast<std::uint64_t>(messages)) {
                gone = management(broker, "GET", path) == 404;
                if (gone)
                    break;
            }
            std::this_thread::sleep_for(poll);
        }
    }
    close_plain(watcher);
    if (!gone) {
        std::fprintf(stderr, "shovel %s did not finish (%llu of %d at the destination)\n", name.c_str(), static_cast<unsigned long long>(arrived), messages);
        management(broker, "DELETE", path);
        return 0;
    }
    return arrived;
}

// ---- the rabbitmq-c reference loop --------------------------------------------------------------------

// One connection: channel 1 consumes the source (manual acknowledgement, prefetch `prefetch`), channel 2
// publishes each delivery with its properties (mandatory) to the destination in confirm mode, at most
// `window` copies unconfirmed; each source message is acknowledged on its own once its copy is confirmed.
// Runs until as many messages as the source held at the start are settled; answers those moved.
std::uint64_t raw_transfer(Broker const& broker, std::string const& source, std::string const& destination, std::uint16_t prefetch, std::size_t window)
{
    auto connection = open_plain(broker);
    if (!connection)
        return 0;
    amqp_channel_open(connection, 2);
    amqp_confirm_select(connection, 2);
    bool ok = reply_ok(connection, "channel.open and confirm.select");
    std::uint32_t depth = 0;
    if (ok) {
        auto const declared = queue_depth(connection, source);
        ok = declared.has_value();
        depth = declared.value_or(0);
    }
    if (ok && depth > 0) {
        amqp_basic_qos(connection, 1, 0, prefetch, 0);
        amqp_basic_consume(connection, 1, amqp_bytes_view(source), amqp_bytes_view("bench-raw"), 0, 0, 0, amqp_empty_table);
        ok = reply_ok(connection, "basic.qos and basic.consume");
    }
    std::uint64_t moved = 0;
    std::uint64_t failed = 0;
    std::uint64_t returned = 0;
    std::uint64_t next_sequence = 1;
    // (publish sequence number, source delivery tag), in publish order.
    std::deque<std::pair<std::uint64_t, std::uint64_t>> pending;
    // Deliveries that came while the window was full.
    std::deque<std::pair<std::uint64_t, amqp_message_t>> held;
    auto publish = [&](std::uint64_t tag, amqp_message_t& message) {
        ok = amqp_basic_publish(connection, 2, amqp_bytes_view(""), amqp_bytes_view(destination), 1, 0, &message.properties, message.body) == AMQP_STATUS_OK;
        amqp_destroy_message(&message);
        pending.emplace_back(next_sequence++, tag);
    };
    auto settle = [&](std::uint64_t tag, bool acked) {
        ok = (acked ? amqp_basic_ack(connection, 1, tag, 0) : amqp_basic_nack(connection, 1, tag, 0, 1)) == AMQP_STATUS_OK;
        ++(acked ? moved : failed);
    };
    auto confirm = [&](std::uint64_t sequence, bool multiple, bool acked) {
        if (multiple) {
            while (ok && !pending.empty() && pending.front().first <= sequence) {
                settle(pending.front().second, acked);
                pending.pop_front();
            }
            return;
        }
        auto found = std::find_if(pending.begin(), pending.end(), [&](auto const& entry) { return entry.first == sequence; });
        if (found != pending.end()) {
            settle(found->second, acked);
            pending.erase(found);
        }
    };
    timeval timeout { 30, 0 };
    while (ok && moved + failed < depth) {
        amqp_maybe_release_buffers(connection);
        amqp_frame_t frame;
        if (amqp_simple_wait_frame_noblock(connection, &frame, &timeout) != AMQP_STATUS_OK) {
            std::fprintf(stderr, "rabbitmq-c loop: no frame for 30 s or the connection failed\n");
            ok = false;
            break;
        }
        if (frame.frame_type != AMQP_FRAME_METHOD)
            continue;
        switch (frame.payload.method.id) {
        case AMQP_BASIC_DELIVER_METHOD: {
            auto const tag = static_cast<amqp_basic_deliver_t const*>(frame.payload.method.decoded)->delivery_tag;
            amqp_message_t message;
            if (amqp_read_message(connection, frame.channel, &message, 0).reply_type != AMQP_RESPONSE_NORMAL) {
                ok = false;
                break;
            }
            if (pending.size() < window)
                publish(tag, message);
            else
                held.emplace_back(tag, message);
            break;
        }
        case AMQP_BASIC_ACK_METHOD: {
            auto const* ack = static_cast<amqp_basic_ack_t const*>(frame.payload.method.decoded);
            confirm(ack->delivery_tag, ack->multiple, true);
            break;
        }
        case AMQP_BASIC_NACK_METHOD: {
            auto const* nack = static_cast<amqp_basic_nack_t const*>(frame.payload.method.decoded);
            confirm(nack->delivery_tag, nack->multiple, false);
            break;
        }
        case AMQP_BASIC_RETURN_METHOD: {
            // The destination always exists here, so a return means the run is broken; it is counted.
            amqp_message_t message;
            if (amqp_read_message(connection, frame.channel, &message, 0).reply_type == AMQP_RESPONSE_NORMAL)
                amqp_destroy_message(&message);
            ++returned;
            break;
        }
        case AMQP_CHANNEL_CLOSE_METHOD:
        case AMQP_CONNECTION_CLOSE_METHOD:
            std::fprintf(stderr, "rabbitmq-c loop: the broker closed channel %u\n", frame.channel);
            ok = false;
            break;
        default:
            break;
        }
        while (ok && !held.empty() && pending.size() < window) {
            auto [tag, message] = held.front();
            held.pop_front();
            publish(tag, message);
        }
    }
    for (auto& [tag, message] : held)
        amqp_destroy_message(&message);
    if (returned > 0 || failed > 0)
        std::fprintf(stderr, "rabbitmq-c loop: %llu returned, %llu refused\n", static_cast<unsigned long long>(returned), static_cast<unsigned long long>(failed));
    if (ok) {
        amqp_basic_cancel(connection, 1, amqp_bytes_view("bench-raw"));
        amqp_channel_close(connection, 2, AMQP_REPLY_SUCCESS);
    }
    close_plain(connection);
    return returned > 0 ? 0 : moved;
}

// ---- rounds -------------------------------------------------------------------------------------------

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Way {
    char const* name;
    // Runs one move and answers the messages moved; sets `start` when its timing begins, if not at the call.
    std::function<std::uint64_t(int round, int count, Clock::time_point& start)> move;
    std::vector<double> rates;
};

int run(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ENV_FILE [--messages N] [--size BYTES] [--rounds N] [--window N] [--prefetch N] [--shovel-uri network|direct]\n",
            argv[0]);
        return 2;
    }
    int messages = 20000;
    std::size_t size = 64;
    int rounds = 5;
    int window = 500;
    int prefetch = 500;
    bool direct_shovel = false;
    for (int index = 2; index + 1 < argc; index += 2) {
        std::string_view option = argv[index];
        std::string_view value = argv[index + 1];
        if (option == "--messages")
            messages = std::stoi(argv[index + 1]);
        else if (option == "--size")
            size = static_cast<std::size_t>(std::stoul(argv[index + 1]));
        else if (option == "--rounds")
            rounds = std::stoi(argv[index + 1]);
        else if (option == "--window")
            window = std::stoi(argv[index + 1]);
        else if (option == "--prefetch")
            prefetch = std::stoi(argv[index + 1]);
        else if (option == "--shovel-uri" && (value == "network" || value == "direct"))
            direct_shovel = value == "direct";
        else {
            std::fprintf(stderr, "unknown option %s %s\n", argv[index], argv[index + 1]);
            return 2;
        }
    }
    if (messages < 1 || rounds < 1 || window < 1 || prefetch < 1 || prefetch > 65535) {
        std::fprintf(stderr, "--messages, --rounds and --window must be at least 1, --prefetch 1 to 65535\n");
        return 2;
    }
    auto broker = bench::read_broker(argv[1]);
    if (!broker) {
        std::fprintf(stderr, "can't read the broker from %s\n", argv[1]);
        return 1;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto const suffix = fmt::format("{:08x}", std::random_device()());
    auto const source = "bench-transfer-src-" + suffix;
    auto const destination = "bench-transfer-dst-" + suffix;
    if (!declare_queues(*broker, source, destination)) {
        delete_queues(*broker, source, destination);
        return 1;
    }

    HeadlessApp app;
    auto state = std::make_shared<AppState>();
    auto session = std::make_shared<BrokerSession>();
    session->profile_name = "bench";
    session->user_name = broker->user;
    session->broker_user = broker->user;
    session->user_tags = { "administrator" };
    AmqpInputs inputs;
    inputs.host = broker->host;
    inputs.port = broker->port;
    inputs.user_name = broker->user;
    inputs.password = broker->password;
    session->amqp = inputs;
    state->session_map.insert("bench", session);
    StateRegistry registry { state, nullptr };

    auto const uri = shovel_uri(*broker, direct_shovel);
    int shovels = 0;
    std::array<Way, 3> ways { {
        { "transfer_messages", [&](int round, int, Clock::time_point&) { return command_transfer(app, registry, source, destination, round); }, {} },
        { "shovel",
            [&](int, int count, Clock::time_point& start) {
                return shovel_transfer(*broker, uri, fmt::format("bench-transfer-{}-{}", suffix, ++shovels), source, destination, count, start);
            },
            {} },
        { "rabbitmq-c",
            [&](int, int, Clock::time_point&) {
                return raw_transfer(*broker, source, destination, static_cast<std::uint16_t>(prefetch), static_cast<std::size_t>(window));
            },
            {} },
    } };

    std::printf("moving %d persistent messages of %zu bytes from %s to %s; rabbitmq-c prefetch %d, window %d; shovel over %s\n", messages, size,
        source.c_str(), destination.c_str(), prefetch, window, direct_shovel ? "the node's direct connection" : "TCP");
    bool complete = true;
    // Returns false when the round could not be set up or its figures don't add up.
    auto measure = [&](Way& way, int round, int count, bool timed) {
        if (!prepare(*broker, source, destination, count, size))
            return false;
        auto start = Clock::now();
        auto const moved = way.move(round, count, start);
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        auto const after = depths(*broker, source, destination);
        bool const whole = moved == static_cast<std::uint64_t>(count) && after && after->first == 0 && after->second == static_cast<std::uint32_t>(count);
        if (!whole) {
            std::fprintf(stderr, "%s moved %llu of %d; afterwards source %d, destination %d\n", way.name, static_cast<unsigned long long>(moved), count,
                after ? static_cast<int>(after->first) : -1, after ? static_cast<int>(after->second) : -1);
            complete = false;
        }
        if (!timed)
            return true;
        double const rate = moved / seconds;
        std::printf("  round %d %-18s %6llu messages in %8.1f ms: %8.0f msg/s\n", round, way.name, static_cast<unsigned long long>(moved), seconds * 1000, rate);
        std::fflush(stdout);
        way.rates.push_back(rate);
        return true;
    };
    bool set_up = true;
    // One untimed whole move each first: a smaller one left the first timed move of the run slower than the rest.
    for (auto& way : ways)
        set_up = set_up && measure(way, 0, messages, false);
    for (int round = 1; set_up && round <= rounds; ++round) {
        for (std::size_t turn = 0; set_up && turn < ways.size(); ++turn)
            set_up = measure(ways[(static_cast<std::size_t>(round) - 1 + turn) % ways.size()], round, messages, true);
    }
    delete_queues(*broker, source, destination);
    curl_global_cleanup();
    if (!set_up) {
        std::fprintf(stderr, "a round could not be set up\n");
        return 1;
    }

    double const command = median(ways[0].rates);
    double const shovel = median(ways[1].rates);
    double const raw = median(ways[2].rates);
    auto const ratio = [](double ours, double reference) { return reference > 0 ? ours / reference : 0; };
    std::printf("median transfer_messages: %8.0f msg/s\n", command);
    std::printf("median shovel:            %8.0f msg/s\n", shovel);
    std::printf("median rabbitmq-c:        %8.0f msg/s\n", raw);
    std::printf("throughput transfer_messages / shovel:     %.2f (goal >= 1.00)\n", ratio(command, shovel));
    std::printf("throughput transfer_messages / rabbitmq-c: %.2f (goal >= 0.90)\n", ratio(command, raw));
    if (!complete) {
        std::fprintf(stderr, "some moves did not move all their messages\n");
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
