#pragma once
// One running SSH tunnel as its session holds it: the local end that traffic is sent to, and the means to stop
// accepting new connections and wait for the accept loop to end.

#include "foundation/runtime/async.h"

#include <cstdint>
#include <string>

namespace velmora {

class TunnelHandle {
public:
    virtual ~TunnelHandle() = default;

    virtual std::string local_host() const = 0;
    virtual std::uint16_t local_port() const = 0;

    // Fires the stop signal when it has not been fired, then waits until the accept loop has ended, however it
    // ended. Forwarders already running finish on their own.
    virtual Task<void> close() = 0;
};

}
