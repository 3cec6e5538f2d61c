#include "foundation/runtime/exit_owned_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Owners are never destroyed: a thread let go still finds its own when it ends. Threads that stop when asked end
// long before the default bound, even on a busy machine; a short bound is for threads that won't stop.
ExitOwnedThreads& fresh_owner(std::chrono::milliseconds bound = 30s)
{
    return *new ExitOwnedThreads(bound);
}

class Gate {
public:
    void open()
    {
        {
            std::lock_guard guard(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [&] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open { false };
};

TEST(ExitOwnedThreads, ThreadsThatEndAreJoined)
{
    auto& owner = fresh_owner();
    Gate release;
    std::atomic<int> ran { 0 };
    for (int index = 0; index < 3; ++index)
        ASSERT_FALSE(owner.start([&](ExitOwnedThreads::Slot&) {
            release.wait();
            ++ran;
        }).is_error());
    release.open();
    auto const outcome = owner.shut_down();
    EXPECT_EQ(outcome.joined, 3u);
    EXPECT_EQ(outcome.let_go, 0u);
    EXPECT_EQ(ran.load(), 3);
}

TEST(ExitOwnedThreads, ShutDownAsksEachThreadToStop)
{
    auto& owner = fresh_owner();
    std::atomic<int> asked { 0 };
    Gate all_attached;
    std::atomic<int> attached { 0 };
    for (int index = 0; index < 3; ++index) {
        ASSERT_FALSE(owner.start([&](ExitOwnedThreads::Slot& slot) {
            auto stop = std::make_shared<Gate>();
            slot.on_exit([&asked, stop] {
                ++asked;
                stop->open();
            });
            if (++attached == 3)
                all_attached.open();
            stop->wait();
        }).is_error());
    }
    all_attached.wait();
    auto const outcome = owner.shut_down();
    EXPECT_EQ(asked.load(), 3);
    EXPECT_EQ(outcome.joined, 3u);
    EXPECT_EQ(outcome.let_go, 0u);
}

TEST(ExitOwnedThreads, AThreadThatWontStopIsLetGoAndAThreadAttachingLateIsAskedAtOnce)
{
    auto& owner = fresh_owner(50ms);
    // Shared with the threads, which may still be using them as the test ends.
    auto stuck_release = std::make_shared<Gate>();
    auto late_attach = std::make_shared<Gate>();
    auto late_asked = std::make_shared<Gate>();
    auto stuck_done = std::make_shared<Gate>();
    ASSERT_FALSE(owner.start([=](ExitOwnedThreads::Slot& slot) {
        slot.on_exit([] { });
        stuck_release->wait();
        stuck_done->open();
    }).is_error());
    ASSERT_FALSE(owner.start([=](ExitOwnedThreads::Slot& slot) {
        late_attach->wait();
        slot.on_exit([=] { late_asked->open(); });
    }).is_error());

    auto const outcome = owner.shut_down();
    EXPECT_EQ(outcome.joined, 0u);
    EXPECT_EQ(outcome.let_go, 2u);

    // Said how to stop only after the exit began: asked right away.
    late_attach->open();
    late_asked->wait();
    stuck_release->open();
    stuck_done->wait();
}

}
}
