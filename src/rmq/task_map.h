#pragma once
// The running cancellable tasks by the execution id the interface chose for each, so cancel_task can reach them.

#include "rmq/cancel_token.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora {

class TaskMap {
public:
    // A fresh token under `execution_id`; an entry with the same id is replaced (its operation keeps running
    // with its own token but can no longer be cancelled from here).
    CancelToken register_task(std::string execution_id);
    void unregister_task(std::string_view execution_id);
    // Sets the flag and wakes the waits of the token under `execution_id`, both under the map's lock; an id that
    // is not there changes nothing.
    void cancel(std::string_view execution_id);

    bool contains(std::string_view execution_id) const;
    std::size_t size() const;

private:
    mutable std::mutex m_lock;
    std::map<std::string, CancelToken, std::less<>> m_tasks;
};

}
