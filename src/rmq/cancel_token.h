#pragma once
// The stop signal of one running task (a stream read or a transfer): a flag that blocking AMQP threads poll and
// a wake-up that ends every asynchronous cancel wait, so a coroutine can race the cancel against other work.

#include "foundation/runtime/once_completion.h"

#include <asio/associated_cancellation_slot.hpp>
#include <asio/async_result.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

namespace detail {

// One pending cancel wait. Whoever takes it first (the wake-up, or the cancellation of the wait itself)
// completes it; later attempts find nothing.
class CancelWaiter {
public:
    virtual ~CancelWaiter() = default;
    virtual void complete() = 0;
};

struct CancelState {
    std::atomic<bool> flag { false };
    std::mutex lock;
    std::vector<std::shared_ptr<CancelWaiter>> waiters;
};

template<typename Handler, typename Fallback>
class HandlerWaiter final : public CancelWaiter {
public:
    HandlerWaiter(Handler handler, Fallback const& fallback)
        : m_once(std::move(handler), fallback)
    {
    }

    void complete() override { m_once.complete(); }

private:
    OnceCompletion<Handler, Fallback> m_once;
};

}

// Copies share one flag and one wake-up: the task map keeps one copy, the running operation another.
class CancelToken {
public:
    CancelToken();

    // Sets the flag for good, then wakes every cancel wait pending now.
    void cancel();
    bool is_cancelled() const { return m_state->flag.load(std::memory_order_acquire); }

    // Completes (signature void()) once the flag is set; at once when it already is. Interest is registered
    // before the flag is read, so a cancel landing between the two is not lost. Cancelling the wait through
    // its cancellation slot (as a parallel group does with the branch that lost) completes it too; check
    // is_cancelled() afterwards to tell the two apart. A handler without an executor of its own (a parallel group's
    // branch) is completed on `fallback`, which should be the awaiting runtime's: on the system executor the
    // completion could still be touching that runtime after it is gone.
    template<typename CompletionToken, typename Fallback = asio::system_executor>
    auto async_wait(CompletionToken&& token, Fallback fallback = {})
    {
        return asio::async_initiate<CompletionToken, void()>(
            [state = m_state, fallback](auto handler) {
                auto slot = asio::get_associated_cancellation_slot(handler);
                auto waiter = std::make_shared<detail::HandlerWaiter<decltype(handler), Fallback>>(std::move(handler), fallback);
                add_waiter(*state, waiter);
                if (state->flag.load(std::memory_order_acquire)) {
                    remove_waiter(*state, *waiter);
                    waiter->complete();
                    return;
                }
                if (slot.is_connected()) {
                    slot.assign([weak = std::weak_ptr(state), waiter](asio::cancellation_type) {
                        if (auto alive = weak.lock())
                            remove_waiter(*alive, *waiter);
                        waiter->complete();
                    });
                }
            },
            token);
    }

    // Waits pending now; for tests.
    std::size_t waiter_count() const;

private:
    static void add_waiter(detail::CancelState& state, std::shared_ptr<detail::CancelWaiter> waiter);
    static void remove_waiter(detail::CancelState& state, detail::CancelWaiter const& waiter);

    std::shared_ptr<detail::CancelState> m_state;
};

}
