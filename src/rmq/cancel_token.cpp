/*
 * Signals cancellation through a shared atomic flag and a mutex-guarded list of pending waits.
 */
#include "rmq/cancel_token.h"

#include <algorithm>

namespace velmora {

CancelToken::CancelToken()
    : m_state(std::make_shared<detail::CancelState>())
{
}

void CancelToken::cancel()
{
    // Set before the list is taken: a waiter added after the swap then sees the flag and completes
    // itself.
    m_state->flag.store(true, std::memory_order_release);
    std::vector<std::shared_ptr<detail::CancelWaiter>> woken;
    {
        std::lock_guard guard(m_state->lock);
        woken.swap(m_state->waiters);
    }
    // Runs unlocked, so a completion that uses this token again can't deadlock.
    for (auto const& waiter : woken)
        waiter->complete();
}

std::size_t CancelToken::waiter_count() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->waiters.size();
}

void CancelToken::add_waiter(detail::CancelState& state, std::shared_ptr<detail::CancelWaiter> waiter)
{
    std::lock_guard guard(state.lock);
    state.waiters.push_back(std::move(waiter));
}

void CancelToken::remove_waiter(detail::CancelState& state, detail::CancelWaiter const& waiter)
{
    std::lock_guard guard(state.lock);
    // Erases nothing when cancel() has already taken the entry.
    std::erase_if(state.waiters, [&](auto const& entry) { return entry.get() == &waiter; });
}

}
