#pragma once
// Threads that outlive whatever started them (a connection finishing or closing politely after its owner let
// go of it) belong to an owner that is never destroyed. At the program's exit it asks each of them to stop and
// joins those that end within a bound; the rest are let go, so the exit never hangs on a peer that doesn't
// answer. The process-wide owner starts the crypto library before it registers its exit hook, so the hook runs
// before that library's own clean-up tears it down under the threads that use it.

#include "foundation/result.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace velmora {

class ExitOwnedThreads {
public:
    // Where a running thread says how it is asked to stop, so an exit can reach it.
    class Slot {
    public:
        // `ask_to_stop` is called from the exiting thread and must not wait; it is called at once when the exit
        // has already begun. Replaces an earlier one.
        void on_exit(std::function<void()> ask_to_stop);

    private:
        friend class ExitOwnedThreads;
        ExitOwnedThreads* m_owner { nullptr };
        std::function<void()> m_ask_to_stop;
        bool m_finished { false };
        std::thread m_thread;
    };

    struct ShutDownOutcome {
        std::size_t joined { 0 };
        std::size_t let_go { 0 };
    };

    // The process-wide owner: shuts its threads down at the program's exit, waiting 3 s at most.
    static ExitOwnedThreads& instance();

    // An owner of its own, without an exit hook. It must outlive every thread it lets go.
    explicit ExitOwnedThreads(std::chrono::milliseconds bound);

    ExitOwnedThreads(ExitOwnedThreads const&) = delete;
    ExitOwnedThreads& operator=(ExitOwnedThreads const&) = delete;

    // Runs `body` on a new thread; Io error when none can be made.
    Result<void> start(std::function<void(Slot&)> body);

    // Asks every running thread to stop, joins those that end within the bound and lets the others go. Threads
    // started afterwards are asked to stop as soon as they say how.
    ShutDownOutcome shut_down();

private:
    std::chrono::milliseconds const m_bound;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_exiting { false };
    std::list<Slot> m_slots;
};

}
