/*
 * The map stores one copy of each token and the caller holds another; one mutex guards every
 * access, so a cancel never meets an entry that is half replaced or erased.
 */
#include "rmq/task_map.h"

namespace velmora {

CancelToken TaskMap::register_task(std::string execution_id)
{
    CancelToken token;
    std::lock_guard guard(m_lock);
    m_tasks.insert_or_assign(std::move(execution_id), token);
    return token;
}

void TaskMap::unregister_task(std::string_view execution_id)
{
    std::lock_guard guard(m_lock);
    // Looks up by view without building a string, then erases by iterator; an absent id is left
    // alone.
    if (auto found = m_tasks.find(execution_id); found != m_tasks.end())
        m_tasks.erase(found);
}

void TaskMap::cancel(std::string_view execution_id)
{
    std::lock_guard guard(m_lock);
    if (auto found = m_tasks.find(execution_id); found != m_tasks.end())
        found->second.cancel();
}

bool TaskMap::contains(std::string_view execution_id) const
{
    std::lock_guard guard(m_lock);
    return m_tasks.find(execution_id) != m_tasks.end();
}

std::size_t TaskMap::size() const
{
    std::lock_guard guard(m_lock);
    return m_tasks.size();
}

}
