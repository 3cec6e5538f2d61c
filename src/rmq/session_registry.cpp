/*
 * Lookups take the mutex shared and so do not block one another, while insert and remove take it
 * exclusively.
 */
#include "rmq/session_registry.h"

#include <mutex>

namespace velmora {

void SessionMap::insert(std::string session_id, std::shared_ptr<BrokerSession> session)
{
    std::unique_lock guard(m_lock);
    // An id already present gets the new session, and the map's reference to the old one is
    // dropped here.
    m_sessions.insert_or_assign(std::move(session_id), std::move(session));
}

std::shared_ptr<BrokerSession> SessionMap::remove(std::string_view session_id)
{
    std::unique_lock guard(m_lock);
    auto found = m_sessions.find(session_id);
    if (found == m_sessions.end())
        return nullptr;
    // Moved out before the erase destroys the entry, so the map's reference passes to the caller
    // and the session cannot be destroyed under the lock.
    auto session = std::move(found->second);
    m_sessions.erase(found);
    return session;
}

std::shared_ptr<BrokerSession> SessionMap::find(std::string_view session_id) const
{
    std::shared_lock guard(m_lock);
    auto found = m_sessions.find(session_id);
    return found == m_sessions.end() ? nullptr : found->second;
}

Result<std::shared_ptr<BrokerSession>> lookup_session(SessionMap const& sessions, std::string_view session_id)
{
    if (auto session = sessions.find(session_id))
        return session;
    return AppError::not_connected(std::string(session_id));
}

}
