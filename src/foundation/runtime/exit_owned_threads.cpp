#include "foundation/runtime/exit_owned_threads.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <system_error>

namespace velmora {

namespace {

struct ShutDownAtExit {
    ~ShutDownAtExit() { threads.shut_down(); }
    ExitOwnedThreads& threads;
};

}

ExitOwnedThreads::ExitOwnedThreads(std::chrono::milliseconds bound)
    : m_bound(bound)
{
}

ExitOwnedThreads& ExitOwnedThreads::instance()
{
    static ExitOwnedThreads* const threads = [] {
        // The crypto library registers its exit-time clean-up when it starts: starting it first makes that
        // clean-up run after the hook below. (Asking for no option at all would return at once without starting
        // anything.)
        OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
        // Never destroyed: a thread let go at the exit still finds it when it ends.
        return new ExitOwnedThreads(std::chrono::seconds(3));
    }();
    static ShutDownAtExit const shut_down_at_exit { *threads };
    return *threads;
}

ExitOwnedThreads::ShutDownOutcome ExitOwnedThreads::shut_down()
{
    std::unique_lock guard(m_mutex);
    m_exiting = true;
    for (auto& slot : m_slots) {
        if (slot.m_ask_to_stop && !slot.m_finished)
            slot.m_ask_to_stop();
    }
    // A thread inside a call that can't be interrupted is not waited for beyond the bound.
    m_finished.wait_for(guard, m_bound, [this] {
        return std::all_of(m_slots.begin(), m_slots.end(), [](Slot const& slot) { return slot.m_finished || !slot.m_thread.joinable(); });
    });
    ShutDownOutcome outcome;
    m_slots.remove_if([&](Slot& slot) {
        if (!slot.m_thread.joinable())
            return slot.m_finished;
        if (!slot.m_finished) {
            slot.m_thread.detach();
            ++outcome.let_go;
            return false;
        }
        slot.m_thread.join();
        ++outcome.joined;
        return true;
    });
    return outcome;
}

void ExitOwnedThreads::Slot::on_exit(std::function<void()> ask_to_stop)
{
    std::lock_guard guard(m_owner->m_mutex);
    m_ask_to_stop = std::move(ask_to_stop);
    if (m_owner->m_exiting && m_ask_to_stop)
        m_ask_to_stop();
}

Result<void> ExitOwnedThreads::start(std::function<void(Slot&)> body)
{
    std::lock_guard guard(m_mutex);
    // Threads that have ended leave the list here, so it holds only the running ones and a few just ended. An
    // ended thread has nothing left to do but return, so it is let go rather than joined: the caller may be a
    // runtime worker, which must not wait.
    m_slots.remove_if([](Slot& slot) {
        if (!slot.m_finished)
            return false;
        if (slot.m_thread.joinable())
            slot.m_thread.detach();
        return true;
    });
    auto& slot = m_slots.emplace_back();
    slot.m_owner = this;
    try {
        slot.m_thread = std::thread([this, &slot, body = std::move(body)]() mutable {
            {
                // What the body holds goes with it, before the thread counts as ended.
                auto const run = std::move(body);
                run(slot);
            }
            std::lock_guard guard(m_mutex);
            slot.m_ask_to_stop = nullptr;
            slot.m_finished = true;
            m_finished.notify_all();
        });
    } catch (std::system_error const& failure) {
        m_slots.pop_back();
        return AppError::io_from_errno(failure.code().value());
    }
    return {};
}

}
