#pragma once
// The open broker sessions by session id. The lock is held for one lookup, insert or removal only, never
// across I/O, so it never keeps a worker waiting for long.

#include "foundation/result.h"
#include "rmq/broker_session.h"

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace velmora {

class SessionMap {
public:
    void insert(std::string session_id, std::shared_ptr<BrokerSession> session);
    // The removed session, or null when the id is not open.
    std::shared_ptr<BrokerSession> remove(std::string_view session_id);
    std::shared_ptr<BrokerSession> find(std::string_view session_id) const;

private:
    mutable std::shared_mutex m_lock;
    std::map<std::string, std::shared_ptr<BrokerSession>, std::less<>> m_sessions;
};

// A shared reference to the open session, or NotConnected "session {} is not connected".
Result<std::shared_ptr<BrokerSession>> lookup_session(SessionMap const& sessions, std::string_view session_id);

}
