#include "rmq/cancel_token.h"

#include "foundation/runtime/async.h"

#include <gtest/gtest.h>

#include <asio/experimental/deferred.hpp>
#include <asio/experimental/parallel_group.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Waits until `condition` holds (the waits under test run on other threads); false after ten seconds.
template<typename Condition>
bool eventually(Condition condition)
{
    for (int turn = 0; turn < 1000; ++turn) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

// Races the token's wait against a timer, as the stream read and the transfer race it against a delivery:
// answers which branch finished first (0 the cancel wait, 1 the timer).
Task<std::size_t> race_against_timer(CancelToken token, std::chrono::milliseconds delay)
{
    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer timer(executor, delay);
    // Named values: GCC 12 destroys temporaries built inside a co_await expression twice. The branch has no
    // executor of its own, so it completes on the runtime's.
    auto group = asio::experimental::make_parallel_group(token.async_wait(asio::experimental::deferred, executor), timer.async_wait(asio::experimental::deferred));
    auto race = group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    auto raced = co_await std::move(race);
    co_return std::get<0>(raced)[0];
}

TEST(CancelToken, CancelBeforeTheWaitEndsItAtOnce)
{
    AsyncRuntime runtime(2);
    CancelToken token;
    token.cancel();
    EXPECT_TRUE(token.is_cancelled());
    EXPECT_EQ(run_task_blocking(runtime, race_against_timer(token, 60s)), 0u);
    EXPECT_EQ(token.waiter_count(), 0u);
}

TEST(CancelToken, CancelDuringTheWaitWakesEveryWaiter)
{
    AsyncRuntime runtime(2);
    CancelToken token;
    std::atomic<int> woken { 0 };
    for (int waiter = 0; waiter < 2; ++waiter) {
        spawn_task(runtime, [](CancelToken token, std::atomic<int>& woken) -> Task<void> {
            co_await token.async_wait(asio::use_awaitable);
            ++woken;
        }(token, woken));
    }
    ASSERT_TRUE(eventually([&] { return token.waiter_count() == 2; }));
    EXPECT_EQ(woken.load(), 0);
    // A copy shares the flag and the wake-up, as the task map's copy does with the running operation's.
    CancelToken copy = token;
    copy.cancel();
    EXPECT_TRUE(eventually([&] { return woken.load() == 2; }));
    EXPECT_TRUE(token.is_cancelled());
    EXPECT_EQ(token.waiter_count(), 0u);
}

TEST(CancelToken, AWaitThatLosesItsRaceLeavesNothingBehind)
{
    AsyncRuntime runtime(2);
    CancelToken token;
    EXPECT_EQ(run_task_blocking(runtime, race_against_timer(token, 10ms)), 1u);
    EXPECT_FALSE(token.is_cancelled());
    EXPECT_EQ(token.waiter_count(), 0u);
    // A later cancel still reaches a later wait.
    token.cancel();
    EXPECT_EQ(run_task_blocking(runtime, race_against_timer(token, 60s)), 0u);
}

}
}
