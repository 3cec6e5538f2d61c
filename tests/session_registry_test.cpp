// The session map and the closing of a session's tunnels, with stand-in tunnels: the SSH tunnel itself is met
// where it is built.
#include "rmq/session_registry.h"

#include "foundation/runtime/async.h"
#include "foundation/runtime/async_runtime.h"

#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {
namespace {

// What the stand-in tunnels did, in order, from whichever worker they ran on.
class Journal {
public:
    void write(std::string entry)
    {
        std::lock_guard guard(m_lock);
        m_entries.push_back(std::move(entry));
    }

    std::vector<std::string> entries() const
    {
        std::lock_guard guard(m_lock);
        return m_entries;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_entries;
};

// Its close gives the worker up a few times between its first and last step, as a real accept loop that is
// still winding down would, so a caller that did not wait for it would let another close slip in between.
class StandInTunnel final : public TunnelHandle {
public:
    StandInTunnel(std::string name, Journal& journal)
        : m_name(std::move(name))
        , m_journal(journal)
    {
    }

    std::string local_host() const override { return "127.0.0.1"; }
    std::uint16_t local_port() const override { return 1; }

    Task<void> close() override
    {
        m_journal.write("stop " + m_name);
        auto executor = co_await asio::this_coro::executor;
        for (int round = 0; round < 5; ++round)
            co_await asio::post(executor, asio::use_awaitable);
        m_journal.write("ended " + m_name);
    }

private:
    std::string m_name;
    Journal& m_journal;
};

TEST(CloseSession, ClosesTheManagementTunnelFirstAndWaitsForItAndASecondCloseFindsNothing)
{
    AsyncRuntime runtime(4);
    Journal journal;
    BrokerSession session;
    session.tunnels = { std::make_shared<StandInTunnel>("management", journal), std::make_shared<StandInTunnel>("amqp", journal) };

    run_task_blocking(runtime, close_session(session));
    EXPECT_EQ(journal.entries(), (std::vector<std::string> { "stop management", "ended management", "stop amqp", "ended amqp" }));
    EXPECT_TRUE(session.tunnels.empty());

    run_task_blocking(runtime, close_session(session));
    EXPECT_EQ(journal.entries().size(), 4u);
}

TEST(LookupSession, FindsOpenIdsByTheirExactTextOnly)
{
    SessionMap sessions;
    auto session = std::make_shared<BrokerSession>();
    session->profile_name = "prod";
    sessions.insert("8a1f0c52-1111-4a2b-9c3d-000000000001", session);

    auto found = lookup_session(sessions, "8a1f0c52-1111-4a2b-9c3d-000000000001");
    ASSERT_FALSE(found.is_error());
    EXPECT_EQ(found.value(), session);
    for (auto const* other : { "8A1F0C52-1111-4A2B-9C3D-000000000001", " 8a1f0c52-1111-4a2b-9c3d-000000000001", "8a1f0c52", "" }) {
        auto missing = lookup_session(sessions, other);
        ASSERT_TRUE(missing.is_error()) << other;
        EXPECT_EQ(missing.error().kind(), AppError::Kind::NotConnected);
        EXPECT_EQ(missing.error().display(), fmt::format("session {} is not connected", other));
    }

    // A command that looked the session up keeps it after its removal.
    EXPECT_EQ(sessions.remove("8a1f0c52-1111-4a2b-9c3d-000000000001"), session);
    EXPECT_EQ(sessions.remove("8a1f0c52-1111-4a2b-9c3d-000000000001"), nullptr);
    EXPECT_EQ(found.value()->profile_name, "prod");
    EXPECT_TRUE(lookup_session(sessions, "8a1f0c52-1111-4a2b-9c3d-000000000001").is_error());
}

}
}
