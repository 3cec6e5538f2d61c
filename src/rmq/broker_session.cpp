/*
 * Closes a session's tunnels one after another.
 */
#include "rmq/broker_session.h"

namespace velmora {

Task<void> close_session(BrokerSession& session)
{
    // Swapped out under the lock, so the mutex is not held across a co_await.
    std::vector<std::shared_ptr<TunnelHandle>> tunnels;
    {
        std::lock_guard guard(session.tunnels_mutex);
        tunnels.swap(session.tunnels);
    }
    for (auto const& tunnel : tunnels)
        co_await close_tunnel(*tunnel);
}

Task<void> close_tunnel(TunnelHandle& tunnel)
{
    co_await tunnel.close();
}

}
