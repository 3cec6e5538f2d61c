// The transfer engine against the real broker when the broker's answers stop coming: a relay between the two
// keeps the connection alive and keeps passing the engine's publishes on, but from a chosen moment drops
// everything the broker sends back. A waiting transfer must give up (at once when cancelled), say how many
// messages may now be at both ends, and lose nothing. A plain cancel, for comparison, settles everything.

#include "platform/headless_app.h"
#include "rmq/transfer/transfer_engine.h"
#include "support/amqp_test_client.h"
#include "support/broker_peer.h"
#include "support/fake_app.h"
#include "support/loopback_relay.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

constexpr std::size_t message_count = 3000;
// A stalled run takes this many: two confirm batches go through, the rest wait for the stall. The relay cuts
// bytes, not frames, so the cut must come when every delivery has arrived whole: with the prefetch at this
// limit, once the last copy is published nothing but confirmations is on its way.
constexpr std::uint64_t stalled_limit = 450;

std::string id_of(std::size_t index)
{
    return fmt::format("stall-{:04}", index);
}

TransferTimings short_timings()
{
    TransferTimings timings;
    timings.idle_deadline = 1s;
    // Every publish reports, so a test can act right after a chosen copy went out.
    timings.progress_interval = 0ms;
    timings.confirm_deadline = 1s;
    timings.cancelled_confirm_deadline = 500ms;
    return timings;
}

// Where each message id was found after a run.
struct Census {
    std::vector<std::string> lost;
    std::vector<std::string> duplicated;
    // Ids found twice in one queue, or found that were never sent.
    std::vector<std::string> strange;
};

class TransferEngineBroker : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_BROKER_PEER(peer);
        m_peer = &peer;
        m_source = unique_name("transfer-engine-source");
        m_destination = unique_name("transfer-engine-destination");
        AmqpTestClient client(peer);
        ASSERT_TRUE(client.connected()) << client.failure();
        ASSERT_TRUE(client.declare_queue(m_source));
        ASSERT_TRUE(client.declare_queue(m_destination));
        std::vector<OutgoingMessage> messages(message_count);
        for (std::size_t index = 0; index < message_count; ++index) {
            messages[index].body = fmt::format(R"({{"n":{}}})", index);
            messages[index].properties.delivery_mode = 2;
            messages[index].properties.message_id = id_of(index);
        }
        ASSERT_TRUE(client.publish_all("", m_source, messages));
        m_relay.emplace(peer.amqp_port);
    }

    void TearDown() override
    {
        m_relay.reset();
        if (!m_peer)
            return;
        EXPECT_TRUE(delete_queue(*m_peer, "/", m_source));
        EXPECT_TRUE(delete_queue(*m_peer, "/", m_destination));
    }

    // Moves the source to the destination through the relay. `on_progress` sees each event's `done` on the
    // engine's own thread, before the engine goes on. A transfer that doesn't end is reported and cut off.
    Result<TransferResult> transfer(
        CancelToken token, TransferTimings timings, std::optional<std::uint64_t> limit, std::function<void(std::uint64_t)> on_progress)
    {
        auto running = std::async(std::launch::async, [&] {
            HeadlessApp app(2, [&](std::string const& event, JsonValue const& payload) {
                if (event != transfer_progress_event)
                    return;
                auto const done = payload.as_object().find("done")->as_number().as_unsigned().value_or(0);
                {
                    std::lock_guard guard(m_lock);
                    m_progress.push_back(done);
                }
                on_progress(done);
            });
            TransferInput input;
            input.vhost = "/";
            input.queue = m_source;
            input.limit = limit;
            input.target.kind = TransferTarget::Kind::Queue;
            input.target.queue = m_destination;
            AmqpParams params;
            params.host = "127.0.0.1";
            params.port = m_relay->port();
            params.user = m_peer->admin_user;
            params.password = m_peer->admin_password;
            TransferIdentity identity { m_peer->admin_user, false };
            return run_task_blocking(app.runtime(), run_transfer(std::move(input), std::move(params), std::move(token), app, "stall", std::move(identity), timings));
        });
        if (running.wait_for(2min) != std::future_status::ready) {
            ADD_FAILURE() << "the transfer does not end; cutting its connection";
            m_relay.reset();
        }
        return running.get();
    }

    std::vector<std::uint64_t> progress()
    {
        std::lock_guard guard(m_lock);
        return m_progress;
    }

    // Once the broker has seen the engine's connection go, its consumer is gone and every delivery it never
    // acknowledged is back in the source; the copies it published are at the destination.
    std::pair<QueueCounts, QueueCounts> settled()
    {
        AmqpTestClient client(*m_peer);
        QueueCounts source;
        QueueCounts destination;
        bool const settled = eventually(
            [&] {
                auto from = client.queue_counts(m_source);
                auto to = client.queue_counts(m_destination);
                if (from.is_error() || to.is_error())
                    return false;
                source = from.value();
                destination = to.value();
                return source.consumers == 0 && source.messages + destination.messages >= message_count;
            },
            60s);
        EXPECT_TRUE(settled) << "source " << source.messages << " (" << source.consumers << " consumers), destination " << destination.messages;
        return { source, destination };
    }

    // Reads both queues empty.
    Census census()
    {
        std::map<std::string, std::vector<std::string>> found;
        AmqpTestClient client(*m_peer);
        EXPECT_TRUE(client.connected()) << client.failure();
        for (auto const& queue : { m_source, m_destination }) {
            auto const counts = client.queue_counts(queue);
            EXPECT_FALSE(counts.is_error()) << counts.error().text;
            if (counts.is_error())
                continue;
            ConsumeOptions options;
            options.wait = 5s;
            auto messages = client.consume(queue, counts.value().messages, options);
            EXPECT_FALSE(messages.is_error()) << messages.error().text;
            if (messages.is_error())
                continue;
            EXPECT_EQ(messages.value().size(), counts.value().messages) << queue;
            for (auto const& message : messages.value()) {
                auto const& id = message.properties().message_id;
                found[std::string(static_cast<char const*>(id.bytes), id.len)].push_back(queue);
            }
        }
        Census result;
        for (std::size_t index = 0; index < message_count; ++index) {
            auto const place = found.find(id_of(index));
            if (place == found.end()) {
                result.lost.push_back(id_of(index));
                continue;
            }
            auto const& queues = place->second;
            if (queues.size() == 2 && queues[0] != queues[1])
                result.duplicated.push_back(place->first);
            else if (queues.size() != 1)
                result.strange.push_back(place->first);
            found.erase(place);
        }
        for (auto const& [id, queues] : found)
            result.strange.push_back(id);
        return result;
    }

    // The stalled runs: the broker's answers stop right after the last copy is published (the relay drops them
    // from the engine's own thread, before it goes on), and `while_stalled` runs once the engine has sent
    // nothing for a while. Checks the failure against `expected` (whose second group is the number of
    // messages that may be at both ends) and that afterwards every message is found once, apart from at most
    // that many in both queues.
    void stalled(CancelToken token, TransferTimings timings, std::function<void()> while_stalled, std::regex const& expected)
    {
        std::atomic<bool> dropped { false };
        auto running = std::async(std::launch::async, [&] {
            return transfer(token, timings, stalled_limit, [&](std::uint64_t done) {
                if (done == stalled_limit && !dropped.exchange(true))
                    m_relay->drop_replies();
            });
        });
        ASSERT_TRUE(eventually([&] { return dropped.load() || running.wait_for(0s) == std::future_status::ready; }, 60s));
        // The engine works through what had reached it, then waits for the broker and sends nothing more.
        auto sent = m_relay->client_bytes().size();
        for (int quiet = 0; quiet < 3 && running.wait_for(100ms) != std::future_status::ready;) {
            auto const now = m_relay->client_bytes().size();
            quiet = now == sent ? quiet + 1 : 0;
            sent = now;
        }
        while_stalled();
        auto const outcome = running.get();
        ASSERT_TRUE(dropped.load());
        ASSERT_TRUE(outcome.is_error()) << "done " << outcome.value().done << ", failed " << outcome.value().failed;
        auto const text = outcome.error().display();
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(text, parts, expected)) << text;
        auto const waiting = std::stoull(parts[1].str());
        auto const doubtful = std::stoull(parts[2].str());
        EXPECT_GE(waiting, 1u) << text;
        EXPECT_LE(waiting, stalled_limit) << text;
        EXPECT_GE(doubtful, waiting) << text;

        settled();
        auto const found = census();
        EXPECT_TRUE(found.lost.empty()) << found.lost.size() << " lost, such as " << found.lost.front();
        EXPECT_TRUE(found.strange.empty()) << found.strange.size() << " found twice in one queue or never sent, such as " << found.strange.front();
        EXPECT_LE(found.duplicated.size(), doubtful) << text;
    }

    BrokerPeer const* m_peer { nullptr };
    std::string m_source;
    std::string m_destination;
    std::optional<LoopbackRelay> m_relay;
    std::mutex m_lock;
    std::vector<std::uint64_t> m_progress;
};

TEST_F(TransferEngineBroker, ConfirmationsThatStopComingFailTheTransferAndLoseNothing)
{
    static std::regex const expected(
        R"(AMQP: the broker confirmed none of the (\d+) copies waiting for its confirmation for 1 s; up to (\d+) messages may now be both in the source queue and at the destination)");
    stalled(CancelToken(), short_timings(), [] {}, expected);
}

// Only the cancel can end this wait early: uncancelled, the engine would wait far longer for confirmations.
TEST_F(TransferEngineBroker, ACancelWhileConfirmationsAreStalledEndsTheWaitAndLosesNothing)
{
    auto timings = short_timings();
    timings.confirm_deadline = 10min;
    timings.idle_deadline = 10min;
    CancelToken token;
    static std::regex const expected(
        R"(AMQP: the transfer was cancelled while (\d+) copies were waiting for the broker's confirmation, and none came for 0\.5 s; up to (\d+) messages may now be both in the source queue and at the destination)");
    stalled(token, timings, [&] { token.cancel(); }, expected);
}

// Cancelled mid-move with the broker answering: the copies published are confirmed and their sources removed,
// everything else goes back, and the last event tells the final count.
TEST_F(TransferEngineBroker, APlainCancelSettlesEveryCopyAndGivesTheRestBack)
{
    CancelToken token;
    auto const outcome = transfer(token, short_timings(), std::nullopt, [&](std::uint64_t done) {
        if (done >= 300)
            token.cancel();
    });
    ASSERT_FALSE(outcome.is_error()) << outcome.error().display();
    auto const& result = outcome.value();
    EXPECT_TRUE(result.cancelled);
    EXPECT_GE(result.done, 300u);
    EXPECT_LT(result.done, message_count);
    EXPECT_EQ(result.skipped, 0u);
    EXPECT_EQ(result.failed, 0u);
    EXPECT_EQ(result.missing, 0u);
    auto const events = progress();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), 0u);
    EXPECT_EQ(events.back(), result.done);

    auto const [source, destination] = settled();
    EXPECT_EQ(source.messages + result.done, message_count);
    EXPECT_EQ(destination.messages, result.done);
    auto const found = census();
    EXPECT_TRUE(found.lost.empty()) << found.lost.size() << " lost, such as " << found.lost.front();
    EXPECT_TRUE(found.strange.empty()) << found.strange.size() << " found twice in one queue or never sent, such as " << found.strange.front();
    EXPECT_TRUE(found.duplicated.empty()) << found.duplicated.size() << " at both ends, such as " << found.duplicated.front();
}

}
}
