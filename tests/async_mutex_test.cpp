/*
 * Checks that AsyncMutex admits one coroutine at a time, even across a suspension, and that moving
 * a lock hands over its ownership. The first test runs on four threads, so its shared records need
 * an atomic or a lock.
 */
#include "foundation/runtime/async_mutex.h"

#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace velmora {
namespace {

// Suspends only the calling coroutine, leaving the runtime's threads free to run others.
Task<void> pause_for(std::chrono::milliseconds delay)
{
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(asio::use_awaitable);
}

TEST(AsyncMutex, HoldersNeverOverlapAndWaitersGetItInTurn)
{
    AsyncRuntime runtime(4);
    AsyncMutex mutex;
    std::atomic<int> inside { 0 };
    std::atomic<int> most_inside { 0 };
    std::mutex order_lock;
    std::vector<int> order;

    auto holder = [&](int number) -> Task<void> {
        auto lock = co_await mutex.lock();
        int now = ++inside;
        most_inside = std::max(most_inside.load(), now);
        {
            std::lock_guard guard(order_lock);
            order.push_back(number);
        }
        // Suspending while holding the lock must keep everyone else out.
        co_await pause_for(std::chrono::milliseconds(2));
        --inside;
    };
    run_task_blocking(runtime, [&]() -> Task<void> {
        // Holding the lock while the holders are spawned gives them time to queue up behind it.
        auto first = co_await mutex.lock();
        for (int number = 0; number < 20; ++number)
            spawn_task(runtime, holder(number));
        co_await pause_for(std::chrono::milliseconds(20));
        // Releasing here lets the queued holders in, one at a time.
    }());
    // The holders are not joined, so the test polls for up to 500 times 10 ms, about five seconds.
    for (int waited = 0; waited < 500; ++waited) {
        {
            std::lock_guard guard(order_lock);
            if (order.size() == 20)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard guard(order_lock);
    ASSERT_EQ(order.size(), 20u);
    EXPECT_EQ(most_inside.load(), 1);
}

TEST(AsyncMutex, AMovedLockReleasesOnce)
{
    AsyncRuntime runtime(2);
    AsyncMutex mutex;
    bool relocked = run_task_blocking(runtime, [&]() -> Task<bool> {
        auto lock = co_await mutex.lock();
        AsyncLock moved = std::move(lock);
        EXPECT_FALSE(lock.owns_lock());
        // Assigning an empty lock releases the mutex; otherwise the next lock() would wait forever
        // on this same coroutine.
        moved = AsyncLock();
        auto again = co_await mutex.lock();
        co_return again.owns_lock();
    }());
    EXPECT_TRUE(relocked);
}

}
}
