#pragma once
// The shared state that setup_app builds once and every command receives: AppState and SidebarLayoutStore.

#include "foundation/json/reader.h"
#include "foundation/result.h"
#include "profiles/connection_store.h"
#include "rmq/session_registry.h"
#include "rmq/task_map.h"
#include "secrets/secret_store.h"
#include "ssh/known_hosts.h"

#include <filesystem>
#include <memory>

namespace velmora {

// Built once by setup_app and never replaced; each field changes only its own contents, under its own lock.
struct AppState {
    std::unique_ptr<ConnectionStore> connection_store;

    // The system's credential store, or the encrypted file when no credential store answers; chosen once.
    std::shared_ptr<SecretStore> secret_store;

    std::shared_ptr<KnownHosts> known_hosts;

    // True when secret_store is the encrypted file; secret_backend_info reports it.
    bool secrets_in_file { false };

    // Open broker sessions by session id.
    SessionMap session_map;

    // Running stream reads and transfers by execution id, for cancel_task.
    TaskMap task_map;
};

// The state of the two sidebar-layout commands: where "sidebar_layout.json" lives. It holds no lock and no
// copy of the document; the file only ever changes by a rename, so readers need none.
struct SidebarLayoutStore {
    std::filesystem::path path;
};

// The shell's registry of shared state: one value per type, filled once by setup_app, in this order.
struct StateRegistry {
    std::shared_ptr<AppState> state;
    std::shared_ptr<SidebarLayoutStore> store;
};

}
